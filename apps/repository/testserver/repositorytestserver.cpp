/*
 * Serves an in-memory package repository from a background thread, with faults a test can switch
 * on. The constructor binds a port and starts the thread; each POST is collected into a Request
 * and passed to handle(), which records it, applies the current failure, checks the credentials
 * and then dispatches on "act". State is shared between the server's threads and the test's
 * thread, so both reach it under one mutex, and a condition variable parks held requests until
 * release() or destruction. Streamed bodies are produced after handle() has returned, so they do
 * not run under its lock.
 */
#include "apps/repository/testserver/repositorytestserver.h"

#include "apps/repository/testserver/selfsignedcertificate.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

using nlohmann::json;

// The data here is read and written with mutex held; changed is notified after releases or
// stopping has been altered.
struct RepositoryTestServer::State
{
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string email = "user@example.com";
    std::string password = "secret";
    Failure failure = Failure::None;
    // A count of release() calls instead of a flag, so a waiter can tell a new release from one
    // made before it began to wait.
    unsigned releases = 0;
    int held = 0;
    int seenSinceFailureSet = 0;
    bool stopping = false;
    std::vector<Request> requests;
    // Rows by table name, then by id. The inner map is ordered, so listings come out in ascending
    // id order.
    std::map<std::string, std::map<int, json>> tables;
    std::map<int, std::string> files;
    // Shared by all tables, so an id is not given out twice, even across tables. It starts at 1,
    // which leaves 0 free to mean "no such id".
    int nextId = 1;
};

namespace {

const char kEndpoint[] = "/repo/index.php";
constexpr std::size_t kChunk = 64 * 1024;

// The port in host byte order, or -1 for a socket that is neither IPv4 nor IPv6, which then
// matches no request.
int portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// The connection a request came on, found by its two ports: the library
// does not hand its socket to handlers, and the failure switches need it.
int socketOf(const httplib::Request &request)
{
    int found = -1;
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return -1;
    while (dirent *entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        // Skips the standard streams, and also "." and "..", which atoi turns into 0.
        if (fd <= 2)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Fails for descriptors that are not sockets, and for the listening socket, which has no
        // peer although its local port is the same.
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0
            || ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        // Both ports must match in this direction. With a client in the same process, the server's
        // end might be 8080 to 50000 and the client's own end 50000 to 8080, so the client's
        // socket is passed over.
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            found = fd;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

void answer(httplib::Response &response, const json &document)
{
    response.set_content(document.dump(), "application/json");
}

void answerError(httplib::Response &response, const std::string &text)
{
    answer(response, json{{"code", 0}, {"errorText", text}, {"result", nullptr}});
}

void answerResult(httplib::Response &response, const json &result)
{
    answer(response, json{{"code", 1}, {"errorText", ""}, {"result", result}});
}

// Text that is no number, is empty or overflows gives 0, which is no row's id. Trailing text is
// ignored: "12abc" gives 12.
int toInt(const std::string &text)
{
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

} // namespace

std::string RepositoryTestServer::Request::field(const std::string &name) const
{
    for (const Part &part : parts)
        if (part.name == name)
            return part.body;
    return std::string();
}

// Tells a part that was sent empty from one that was not sent; field() returns an empty string for
// both.
bool RepositoryTestServer::Request::has(const std::string &name) const
{
    return std::any_of(parts.begin(), parts.end(), [&](const Part &part) { return part.name == name; });
}

std::vector<std::string> RepositoryTestServer::Request::names() const
{
    std::vector<std::string> result;
    for (const Part &part : parts)
        result.push_back(part.name);
    return result;
}

RepositoryTestServer::RepositoryTestServer(Transport transport, int port)
    : m_state(std::make_unique<State>())
    , m_https(transport == Transport::Https)
{
    if (m_https) {
        // Needed only while the server is built: the TLS context takes its own references and the
        // PEM text is copied out first.
        SelfSignedCertificate certificate("127.0.0.1");
        m_certificatePem = certificate.pem();
        m_server = std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    m_server->Post(kEndpoint, [this](const httplib::Request &request, httplib::Response &response,
                                     const httplib::ContentReader &reader) {
        Request recorded;
        if (request.is_multipart_form_data()) {
            // The first callback runs once for each part's header, the second for each piece of
            // its content. A large part arrives in several pieces, so they are appended to the
            // part added last.
            reader(
                [&](const httplib::MultipartFormData &header) {
                    recorded.parts.push_back(Part{header.name, header.filename, header.content_type, {}});
                    return true;
                },
                [&](const char *data, std::size_t size) {
                    if (!recorded.parts.empty())
                        recorded.parts.back().body.append(data, size);
                    return true;
                });
        } else {
            // Any other body is still read to its end, and the request goes on with no parts.
            reader([](const char *, std::size_t) { return true; });
        }
        handle(request, response, std::move(recorded));
    });
    // Binding happens here and not in the thread, so m_port is final before the constructor
    // returns and clients can connect.
    if (port > 0)
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : -1;
    else
        m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port > 0) {
        // Shared with the thread, which sets it when listening ends, long after this constructor's
        // locals are gone. It also ends the wait below if listening fails at once.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        m_thread = std::thread([this, ended] {
            m_server->listen_after_bind();
            *ended = true;
        });
        // stop() is lost on a server that has not started listening yet, so
        // the constructor returns only once it has.
        while (!m_server->is_running() && !*ended)
            std::this_thread::yield();
    }
}

RepositoryTestServer::~RepositoryTestServer()
{
    {
        // Set under the mutex so that a waiter cannot miss it between testing its condition and
        // going to sleep. This must come before stop() and join(): a handler still parked in
        // waitForRelease() would keep the server thread from ending.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string RepositoryTestServer::baseUrl() const
{
    return (m_https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port);
}

void RepositoryTestServer::setCredentials(const std::string &email, const std::string &password)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->email = email;
    m_state->password = password;
}

void RepositoryTestServer::setFailure(Failure failure)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->failure = failure;
    // Restarts the count, so ReverseOrder holds the first request that arrives after this call.
    m_state->seenSinceFailureSet = 0;
}

void RepositoryTestServer::release()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->releases;
    }
    m_state->changed.notify_all();
}

int RepositoryTestServer::heldCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->held;
}

// The caller must hold the lock; wait() gives it up while sleeping, so other requests, release()
// and heldCount() can proceed. One release() frees all who are waiting now: whoever entered at
// count 3 leaves at 4, while a later arrival notes 4 and waits for 5.
void RepositoryTestServer::waitForRelease(std::unique_lock<std::mutex> &lock)
{
    const unsigned seen = m_state->releases;
    ++m_state->held;
    m_state->changed.wait(lock, [&] { return m_state->releases != seen || m_state->stopping; });
    --m_state->held;
}

std::vector<RepositoryTestServer::Request> RepositoryTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->requests;
}

int RepositoryTestServer::addRow(const std::string &table, const std::map<std::string, std::string> &fields)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const int id = m_state->nextId++;
    json row = json::object();
    // Values are stored as JSON strings, as a row saved over HTTP has them. The id is set
    // afterwards as a number and replaces any "id" among the fields.
    for (const auto &[key, value] : fields)
        row[key] = value;
    row["id"] = id;
    m_state->tables[table][id] = row;
    return id;
}

int RepositoryTestServer::addFile(int packageId, const std::string &version, const std::string &name,
                                  const std::string &bytes)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const int id = m_state->nextId++;
    // The extension starts after the first dot: "app.tar.gz" gives "tar.gz", and a name without a
    // dot gives an empty one.
    const std::size_t dot = name.find('.');
    // Ids and sizes are numbers and the version is text, the types packageListUser reads back;
    // value() throws on a stored value of another type.
    m_state->tables["files"][id] = json{{"id", id},
                                        {"package_id", packageId},
                                        {"version", version},
                                        {"changelog", ""},
                                        {"name", name},
                                        {"ext", dot == std::string::npos ? "" : name.substr(dot + 1)},
                                        {"size", bytes.size()},
                                        {"filename", name},
                                        {"size_bytes", bytes.size()}};
    m_state->files[id] = bytes;
    return id;
}

// Returns a copy; an unknown id gives the same empty string as an empty file.
std::string RepositoryTestServer::fileBytes(int id) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto it = m_state->files.find(id);
    return it == m_state->files.end() ? std::string() : it->second;
}

void RepositoryTestServer::handle(const httplib::Request &request, httplib::Response &response,
                                  Request recorded)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // Recorded before any waiting or refusal, so held, failed and unauthorised requests show up in
    // requests() too.
    m_state->requests.push_back(recorded);
    // Copied once: a setFailure() made while this request is held does not change how it is
    // answered.
    const Failure failure = m_state->failure;
    // The value before the increment, so the first request since setFailure() sees 0 and the
    // second sees 1.
    const int seen = m_state->seenSinceFailureSet++;
    // Put before whatever the answer turns out to be, as PHP prints a
    // notice before the script's own output.
    struct Notice
    {
        httplib::Response &response;
        bool on;
        // Runs at whichever return leaves handle(), when the answer's body is already in place.
        ~Notice()
        {
            if (on)
                response.body = "<br />\n<b>Notice</b>: Undefined index: sort in <b>index.php</b> on line <b>12</b><br />\n"
                                + response.body;
        }
    } notice{response, failure == Failure::NoticeBeforeJson};
    if (failure == Failure::Hold || (failure == Failure::ReverseOrder && seen == 0))
        waitForRelease(lock);
    // Reached by waiters the destructor woke and by requests that arrive during shutdown; leaving
    // at once lets the server thread be joined.
    if (m_state->stopping)
        return;

    // These failures answer before the credentials are looked at, so they strike whatever was
    // sent.
    switch (failure) {
    case Failure::CloseWithoutAnswer: {
        // Shut down and not closed, because the library still owns the descriptor and closes it
        // itself.
        const int fd = socketOf(request);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        return;
    }
    case Failure::ResetMidBody: {
        const std::string body = R"({"code":1,"errorText":"","result":{"rows":[1,2,3,4,5,6,7,8]}})";
        // Promises four times the length that is sent: 61 bytes of a promised 244. The first call,
        // at offset 0, writes the body; the second resets the connection. The text is captured by
        // value because the provider runs after handle() has returned.
        response.set_content_provider(
            body.size() * 4, "application/json",
            [body, &request](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                if (offset > 0) {
                    // Closing with a zero linger time resets the connection.
                    const int fd = socketOf(request);
                    if (fd >= 0) {
                        const linger reset{1, 0};
                        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    }
                    return false;
                }
                sink.write(body.data(), body.size());
                return true;
            });
        return;
    }
    case Failure::NotJson:
        response.set_content("<html><body>Service unavailable</body></html>", "text/html");
        return;
    case Failure::JsonArray:
        response.set_content(R"([{"code":1}])", "application/json");
        return;
    case Failure::CodeTextZero:
        // Unlike answerError(), "code" is a string here and "result" is not null.
        answer(response, json{{"code", "0"}, {"errorText", "refused"}, {"result", {{"n", 1}}}});
        return;
    case Failure::CodeOneNoResult:
        answer(response, json{{"code", 1}, {"errorText", ""}, {"result", nullptr}});
        return;
    case Failure::Http500:
        response.status = 500;
        response.set_content("internal error", "text/plain");
        return;
    // The remaining failures either took effect above or apply to downloads only.
    default:
        break;
    }

    const std::string act = recorded.field("act");
    if (recorded.field("l") != m_state->email || recorded.field("p") != m_state->password) {
        // Downloads are refused by HTTP status, since their normal answer is raw bytes and not
        // JSON.
        if (act == "fileDownload") {
            response.status = 403;
            response.set_content("forbidden", "text/plain");
        } else {
            answerError(response, "Wrong e-mail or password");
        }
        return;
    }

    if (act == "fileDownload") {
        // Both download failures come before the lookup, so they need no stored file with the
        // given id.
        if (failure == Failure::EmptyDownload) {
            response.set_content("", "application/octet-stream");
            return;
        }
        if (failure == Failure::SlowLargeDownload) {
            // Read once, so a change to largeDownloadSize during the transfer does not alter the
            // promised length.
            const std::size_t size = largeDownloadSize;
            State *state = m_state.get();
            response.set_content_provider(
                size, "application/octet-stream",
                [this, state, size, gate = std::make_shared<bool>(false)](
                    std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                    // Waits once, at the first chunk from the middle on. With 4 MiB and 64 KiB
                    // chunks that is offset 2097152, after 32 chunks, and largeDownloadSent stays
                    // at that value until release(). Without the gate each later chunk would wait
                    // again.
                    if (offset >= size / 2 && !*gate) {
                        // handle() has returned and dropped its lock by now, so the provider takes
                        // its own.
                        std::unique_lock<std::mutex> wait(state->mutex);
                        waitForRelease(wait);
                        *gate = true;
                        if (state->stopping)
                            return false;
                    }
                    const std::string chunk(std::min(length, kChunk), 'x');
                    sink.write(chunk.data(), chunk.size());
                    largeDownloadSent = offset + chunk.size();
                    return true;
                });
            return;
        }
        const auto it = m_state->files.find(toInt(recorded.field("id")));
        if (it == m_state->files.end()) {
            response.status = 404;
            response.set_content("no such file", "text/plain");
            return;
        }
        response.set_content(it->second, "application/octet-stream");
        return;
    }

    if (act == "fileUpload") {
        const Part *file = nullptr;
        // The last part of that name is used, whereas field() takes the first.
        for (const Part &part : recorded.parts)
            if (part.name == "fileToUpload")
                file = &part;
        if (!file) {
            answerError(response, "No file");
            return;
        }
        int packageId = toInt(recorded.field("package_id"));
        // The name is looked up only when "package_id" was not sent at all; one that is sent but
        // empty becomes 0 and is refused below. Among packages of the same name the highest id
        // wins.
        if (!recorded.has("package_id")) {
            packageId = 0;
            for (const auto &[id, row] : m_state->tables["packages"])
                if (row.value("name", "") == recorded.field("package_name"))
                    packageId = id;
        }
        if (packageId == 0 || !m_state->tables["packages"].count(packageId)) {
            answerError(response, "Unknown package");
            return;
        }
        const int id = m_state->nextId++;
        const std::size_t dot = file->fileName.find('.');
        json row{{"id", id},
                 {"package_id", packageId},
                 {"version", recorded.field("version")},
                 {"changelog", recorded.field("changelog")},
                 {"name", file->fileName},
                 {"ext", dot == std::string::npos ? "" : file->fileName.substr(dot + 1)},
                 {"size", file->body.size()},
                 {"filename", file->fileName},
                 {"size_bytes", file->body.size()}};
        m_state->tables["files"][id] = row;
        m_state->files[id] = file->body;
        answerResult(response, row);
        return;
    }

    if (act == "packageListUser") {
        json packages = json::array();
        for (const auto &[id, row] : m_state->tables["packages"]) {
            // A package with no "is_visible" counts as visible; only the text "0" hides it.
            json entry{{"id", id},
                       {"name", row.value("name", "")},
                       {"title", row.value("title", "")},
                       {"is_visible", row.value("is_visible", "1") != "0"},
                       {"dependencies", json::array()}};
            // The administrators enter a dependency as a row of
            // "packages_dependencies": the needing package is "source_id".
            for (const auto &[dependencyId, dependency] : m_state->tables["packages_dependencies"])
                if (toInt(dependency.value("source_id", "")) == id)
                    entry["dependencies"].push_back({{"dependent_id", toInt(dependency.value("dependent_id", ""))}});
            const json *newest = nullptr;
            // Versions are compared as strings, and the strict comparison keeps the lower file id
            // when two are equal. A package without files gets no "file" key.
            for (const auto &[fileId, file] : m_state->tables["files"])
                if (file.value("package_id", 0) == id
                    && (!newest || file.value("version", "") > newest->value("version", "")))
                    newest = &file;
            if (newest)
                entry["file"] = {{"id", newest->value("id", 0)},
                                 {"version", newest->value("version", "")},
                                 {"ext", newest->value("ext", "")}};
            packages.push_back(entry);
        }
        answerResult(response, json{{"packages", packages}});
        return;
    }

    if (act.empty()) {
        answerError(response, "No act");
        return;
    }

    // A table.
    auto &table = m_state->tables[act];
    if (recorded.field("list") == "1") {
        json rows = json::array();
        for (const auto &[id, row] : table)
            rows.push_back(row);
        answerResult(response, rows);
        return;
    }
    const int id = toInt(recorded.field("id"));
    if (recorded.field("delete") == "1") {
        if (!table.erase(id)) {
            answerError(response, "No such row");
            return;
        }
        answerResult(response, json{{"id", id}});
        return;
    }
    // An update starts from the stored row, so fields that are not sent keep their values.
    json row = table.count(id) ? table[id] : json::object();
    // The credentials and the table name are not data, and the id is set below as a number.
    for (const Part &part : recorded.parts)
        if (part.name != "l" && part.name != "p" && part.name != "act" && part.name != "id")
            row[part.name] = part.body;
    // An id that is not in the table is not adopted: saving with "id" 99 when no row 99 exists
    // inserts a row under the next free id.
    const int rowId = table.count(id) ? id : m_state->nextId++;
    row["id"] = rowId;
    table[rowId] = row;
    answerResult(response, saveAnswersId ? json(rowId) : row);
}
