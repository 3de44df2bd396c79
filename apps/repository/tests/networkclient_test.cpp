/*
 * Runs NetworkClient against a RepositoryTestServer, for the most part from a fixture that builds
 * both anew for each test. A test starts a request, upload or download, waits on a Completion
 * until the callback has run, then checks the result, the requests that the server recorded and
 * the files in the temporary folder. Failures and pauses are chosen beforehand with setFailure;
 * for a paused answer the test waits for heldCount, looks at the halfway state and calls release.
 * Where a second callback or a late message must not happen, barrier() sends one more ordinary
 * request before the counts are read. The last two suites do without the fixture: one connects to
 * a closed port, the other changes the process-wide TLS defaults for its second half.
 */
#include <algorithm>
#include "apps/repository/jsonreply.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/repositorylocation.h"
#include "apps/repository/tests/clienttestsupport.h"
#include "apps/repository/testserver/repositorytestserver.h"
#include "core/util/filereplacer.h"
#include "testsupport/closedport.h"
#include "testsupport/tempfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace {

using Failure = RepositoryTestServer::Failure;

// Binary mode keeps line ends as they are. A file that can't be opened gives an empty string, so
// comparing with non-empty bytes also catches a missing file.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller goes on. A file that exists already is truncated first.
void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// gtest makes a new fixture object for each test, so recorded requests, the failure mode and the
// folder's files don't carry over from one test to the next.
class NetworkClientTest : public ::testing::Test
{
protected:
    // The client adds this login to its requests as the parts l and p. If the server can't listen,
    // the fatal ASSERT makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        client = std::make_unique<NetworkClient>(QString::fromStdString(server.baseUrl()));
        client->setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    }

    // Sends a plain request and waits for it: everything the server sent
    // before has reached the client by then.
    void barrier()
    {
        // Puts the failure mode back to None and leaves it there, so a loop over failures has to
        // set its own again on each pass. The request made here also adds one entry to
        // server.requests() and one trace message, which counts taken afterwards must include.
        server.setFailure(Failure::None);
        Completion done;
        client->request(QStringLiteral("barrier"), {{QStringLiteral("list"), 1}}, done.callback());
        // An ASSERT in a helper returns from the helper only; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(done.wait());
    }

    // Declared before the client and therefore destroyed after it, so the client never outlives
    // the server it talks to.
    RepositoryTestServer server;
    // Held by pointer so that a test can destroy the client in the middle of a request with
    // reset() and build another for the same server.
    std::unique_ptr<NetworkClient> client;
    TempFolder folder;
};

TEST_F(NetworkClientTest, ListRequestSendsPartsInKeyOrderWithCredentials)
{
    // The spy must exist before request() is called, as it records only signals emitted after it
    // was made.
    QSignalSpy messages(client.get(), &NetworkClient::Message);
    Completion done;
    client->request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.result.ok);
    // No rows were added, so the list is empty; the type check makes sure that it still arrives as
    // a list and not as an invalid variant.
    EXPECT_EQ(done.result.result.userType(), QMetaType::QVariantList);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The caller gave only list; act comes from the first argument, l and p from the login. All
    // four are sorted together, with l before list because it is a prefix of it.
    EXPECT_EQ(requests[0].names(), (std::vector<std::string>{"act", "l", "list", "p"}));
    EXPECT_EQ(requests[0].field("act"), "packages");
    EXPECT_EQ(requests[0].field("l"), "user@example.com");
    EXPECT_EQ(requests[0].field("p"), "secret");
    EXPECT_EQ(requests[0].field("list"), "1");
    // Plain values go out as bare form parts. A content type and a file name belong to the file
    // part alone, which the upload test checks.
    for (const auto &part : requests[0].parts) {
        EXPECT_TRUE(part.contentType.empty()) << part.name;
        EXPECT_TRUE(part.fileName.empty()) << part.name;
    }

    ASSERT_EQ(messages.size(), 1);
    // The text is compared whole and holds nothing but the address and act, so the form fields,
    // password included, stay out of the trace.
    EXPECT_EQ(messages[0][0].toString(),
              QStringLiteral("GET %1/repo/index.php?act=packages").arg(QString::fromStdString(server.baseUrl())));
    EXPECT_EQ(messages[0][1].toString(), QString());
    // The third argument tells the kinds of message apart: 6 for the trace of a request, 3 for a
    // failure in the tests below.
    EXPECT_EQ(messages[0][2].toInt(), 6);
}

// The caller passes its own act, l and p. The list of names is compared whole, so these three must
// reach the server once each, with the client's values and not beside the caller's.
TEST_F(NetworkClientTest, CallerValuesUnderReservedKeysAreReplacedAndValuesConverted)
{
    Completion done;
    client->request(QStringLiteral("things"),
                    {{QStringLiteral("act"), QStringLiteral("other")},
                     {QStringLiteral("l"), QStringLiteral("intruder")},
                     {QStringLiteral("p"), QStringLiteral("guess")},
                     {QStringLiteral("yes"), true},
                     {QStringLiteral("no"), false},
                     {QStringLiteral("one"), 1},
                     {QStringLiteral("Title"), QStringLiteral("Ёлка ✓")},
                     {QStringLiteral("half"), 0.5}},
                    done.callback());
    ASSERT_TRUE(done.wait());
    const auto request = server.requests().at(0);
    // Upper case sorts before lower case: UTF-16 code units.
    EXPECT_EQ(request.names(),
              (std::vector<std::string>{"Title", "act", "half", "l", "no", "one", "p", "yes"}));
    EXPECT_EQ(request.field("act"), "things");
    EXPECT_EQ(request.field("l"), "user@example.com");
    EXPECT_EQ(request.field("p"), "secret");
    // Booleans travel as 1 and 0 and not as words, so {list, true} and {list, 1}, both used in
    // these tests, look the same to the server.
    EXPECT_EQ(request.field("yes"), "1");
    EXPECT_EQ(request.field("no"), "0");
    EXPECT_EQ(request.field("one"), "1");
    EXPECT_EQ(request.field("half"), "0.5");
    EXPECT_EQ(request.field("Title"), "Ёлка ✓");
}

// Inserts, lists and deletes one row through the same act. The other parameters select the
// operation: list, id with delete, or plain columns for an insert.
TEST_F(NetworkClientTest, TableRowsTravelAsVariantMaps)
{
    Completion insert;
    client->request(QStringLiteral("packages"),
                    {{QStringLiteral("name"), QStringLiteral("tools")}, {QStringLiteral("title"), QStringLiteral("Tools")}},
                    insert.callback());
    ASSERT_TRUE(insert.wait());
    ASSERT_TRUE(insert.result.ok) << insert.result.errorText.toStdString();
    const double id = insert.result.result.toMap().value(QStringLiteral("id")).toDouble();
    EXPECT_GT(id, 0);

    Completion list;
    client->request(QStringLiteral("packages"), {{QStringLiteral("list"), true}}, list.callback());
    ASSERT_TRUE(list.wait());
    const QVariantList rows = list.result.result.toList();
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap row = rows[0].toMap();
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("tools"));
    // JSON has a single number type, so the id arrives as a double and code that needs an int has
    // to convert it.
    EXPECT_EQ(row.value(QStringLiteral("id")).userType(), QMetaType::Double);

    Completion remove;
    client->request(QStringLiteral("packages"), {{QStringLiteral("id"), id}, {QStringLiteral("delete"), 1}},
                    remove.callback());
    ASSERT_TRUE(remove.wait());
    EXPECT_TRUE(remove.result.ok);
    // The id went in as a double and must come out as plain digits, 1 and not 1.000000. Without
    // the cast std::to_string would produce the latter form for the expected text.
    EXPECT_EQ(server.requests().back().field("id"), std::to_string(static_cast<int>(id)));
}

// The server's text is passed on unchanged, to the callback and in a Message signal, and each gets
// it once.
TEST_F(NetworkClientTest, WrongPasswordFailsWithTheServersTextOnce)
{
    client->setLogin(QStringLiteral("user@example.com"), QStringLiteral("wrong"));
    QSignalSpy messages(client.get(), &NetworkClient::Message);
    Completion done;
    client->request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(done.result.ok);
    EXPECT_EQ(done.result.errorText, QStringLiteral("Wrong e-mail or password"));
    ASSERT_EQ(messages.size(), 2); // the trace, then the failure
    EXPECT_EQ(messages[1][0].toString(), QStringLiteral("Wrong e-mail or password"));
    EXPECT_EQ(messages[1][2].toInt(), 3);
}

TEST_F(NetworkClientTest, UploadListAndDownloadTheSameBytes)
{
    // Two packages are set up, the second one hidden, and a row in packages_dependencies ties
    // their ids together. The user's listing further down has to return both, with the link nested
    // in the first.
    const int package = server.addRow("packages", {{"name", "tools"}, {"title", "Tools"}});
    const int dependency = server.addRow("packages", {{"name", "base"}, {"title", "Base"}, {"is_visible", "0"}});
    server.addRow("packages_dependencies", {{"source_id", std::to_string(package)}, {"dependent_id", std::to_string(dependency)}});

    // The length is given because the literal holds a NUL, at which the constructor without a
    // length would stop after three bytes. The line that resembles a multipart boundary has to
    // pass through as content.
    std::string bytes("pkg\0\x01\xff-data\r\n--boundary-like\r\n", 30);
    // Steps of 7 modulo 256 go through all 256 byte values before they repeat, as 7 and 256 have
    // no common factor; 2000 bytes are nearly eight rounds.
    for (int i = 0; i < 2000; ++i)
        bytes += static_cast<char>(i * 7);
    const std::string path = folder.file("my-pkg-1.tar.xz");
    writeFile(path, bytes);

    QSignalSpy progress(client.get(), &NetworkClient::fileProgress);
    Completion upload;
    client->uploadFile(QString::fromStdString(path),
                       {{QStringLiteral("package_name"), QStringLiteral("tools")},
                        {QStringLiteral("version"), QStringLiteral("2024-01-02 03:04:05")},
                        {QStringLiteral("changelog"), QStringLiteral("first")}},
                       upload.callback());
    ASSERT_TRUE(upload.wait());
    ASSERT_TRUE(upload.result.ok) << upload.result.errorText.toStdString();
    EXPECT_FALSE(progress.isEmpty());

    const auto request = server.requests().back();
    // The form fields are sorted and the file part follows them all. Sorted by name, fileToUpload
    // would stand between changelog and l.
    EXPECT_EQ(request.names(),
              (std::vector<std::string>{"act", "changelog", "l", "p", "package_name", "version", "fileToUpload"}));
    EXPECT_EQ(request.field("act"), "fileUpload");
    const auto &file = request.parts.back();
    // The hyphens of my-pkg-1 are dropped from the name that is sent, while both parts of the
    // ending stay. The local file keeps its name.
    EXPECT_EQ(file.fileName, "mypkg1.tar.xz");
    EXPECT_EQ(file.contentType, "application/octet-stream");
    EXPECT_EQ(file.body, bytes);

    Completion list;
    client->request(QStringLiteral("packageListUser"), {}, list.callback());
    ASSERT_TRUE(list.wait());
    ASSERT_TRUE(list.result.ok);
    const QVariantList packages = list.result.result.toMap().value(QStringLiteral("packages")).toList();
    ASSERT_EQ(packages.size(), 2);
    const QVariantMap tools = packages[0].toMap();
    EXPECT_EQ(tools.value(QStringLiteral("name")).toString(), QStringLiteral("tools"));
    // tools was added without is_visible and counts as visible; base was added with "0" and does
    // not.
    EXPECT_EQ(tools.value(QStringLiteral("is_visible")).toBool(), true);
    EXPECT_EQ(packages[1].toMap().value(QStringLiteral("is_visible")).toBool(), false);
    // QList::value returns an empty variant when the list is too short, so a missing dependency
    // shows up as 0 against the expected id and not as an access out of range.
    EXPECT_EQ(tools.value(QStringLiteral("dependencies")).toList().value(0).toMap().value(QStringLiteral("dependent_id")).toInt(),
              dependency);
    const QVariantMap fileEntry = tools.value(QStringLiteral("file")).toMap();
    EXPECT_EQ(fileEntry.value(QStringLiteral("version")).toString(), QStringLiteral("2024-01-02 03:04:05"));
    // The ending is kept as the two parts tar.xz, not just the last suffix.
    EXPECT_EQ(fileEntry.value(QStringLiteral("ext")).toString(), QStringLiteral("tar.xz"));

    const std::string target = folder.file("downloaded.tar.xz");
    Completion download;
    client->downloadFile(QString::fromStdString(target), fileEntry.value(QStringLiteral("id")).toInt(),
                         download.callback());
    ASSERT_TRUE(download.wait());
    ASSERT_TRUE(download.result.ok) << download.result.errorText.toStdString();
    // A download hands no value to its callback: success is told by ok alone and the bytes are in
    // the target file.
    EXPECT_FALSE(download.result.result.isValid());
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(server.requests().back().names(), (std::vector<std::string>{"act", "id", "l", "p"}));
    // Nothing but the upload's source and the download itself.
    EXPECT_EQ(folder.entries().size(), 2u);
}

TEST_F(NetworkClientTest, UploadOfAnUnreadableFileFailsOnceAndPostsNothing)
{
    QSignalSpy messages(client.get(), &NetworkClient::Message);
    Completion done;
    client->uploadFile(QString::fromStdString(folder.file("missing-file.bin")), {}, done.callback());
    EXPECT_EQ(done.calls, 0); // never from inside the call
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(done.result.ok);
    EXPECT_TRUE(done.result.errorText.contains(QStringLiteral("missing-file.bin")));
    // The counts below are read only after the barrier, by which time a late post or a second
    // callback would have shown itself.
    barrier();
    EXPECT_EQ(done.calls, 1);
    ASSERT_EQ(server.requests().size(), 1u); // the barrier only
    EXPECT_EQ(messages.size(), 2);           // the failure, then the barrier's trace
    // A failure at index 0 also means that no trace came before it: nothing went out, so there was
    // no request to trace.
    EXPECT_EQ(messages[0][2].toInt(), 3);
    // A failure found before sending must not leave an entry behind in the count of pending
    // requests.
    EXPECT_EQ(client->pendingCount(), 0);
}

// One way for the server to fail, with what the callback must receive. errorTextEmpty false
// together with an empty errorText asks for some text without fixing its wording.
struct FailureCase
{
    Failure failure;
    bool errorTextEmpty;
    const char *errorText; // when not empty, the exact text
    // Whether the result variant is set although ok is false, as happens when an answer was
    // received and read but reports a refusal.
    bool hasResult;
};

class NetworkClientFailureTest : public NetworkClientTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(NetworkClientFailureTest, CompletesExactlyOnceWithFailure)
{
    const FailureCase &c = GetParam();
    // This must come after SetUp and before the request, as the mode decides how the server treats
    // what it receives next.
    server.setFailure(c.failure);
    QSignalSpy messages(client.get(), &NetworkClient::Message);
    Completion done;
    client->request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(done.result.ok);
    EXPECT_EQ(done.result.errorText.isEmpty(), c.errorTextEmpty) << done.result.errorText.toStdString();
    if (*c.errorText) {
        EXPECT_EQ(done.result.errorText, QString::fromUtf8(c.errorText));
    }
    EXPECT_EQ(done.result.result.isValid(), c.hasResult);
    barrier();
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(client->pendingCount(), 0);
    // The trace and one failure message, then the barrier's trace.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[1][2].toInt(), 3);
    // The failure message is sent even when there is no text: for JsonArray both sides are empty
    // strings, and the count above is still three.
    EXPECT_EQ(messages[1][0].toString(), done.result.errorText);
}

// JsonArray is the one row that expects an empty error text, CodeTextZero the one with an exact
// text and a result. The other four ask only that some text is there.
INSTANTIATE_TEST_SUITE_P(Failures, NetworkClientFailureTest,
                         ::testing::Values(FailureCase{Failure::CloseWithoutAnswer, false, "", false},
                                           FailureCase{Failure::ResetMidBody, false, "", false},
                                           FailureCase{Failure::NotJson, false, "", false},
                                           FailureCase{Failure::JsonArray, true, "", false},
                                           FailureCase{Failure::CodeTextZero, false, "refused", true},
                                           FailureCase{Failure::Http500, false, "", false}));

TEST_F(NetworkClientTest, FailedDownloadsLeaveTheTargetAsItWas)
{
    // A file belongs to a package, so the inner call adds the package row first and its id goes
    // straight into addFile.
    const int id = server.addFile(server.addRow("packages", {{"name", "tools"}}), "2024-01-01 00:00:00",
                                  "tools.tar.xz", "new bytes");
    const std::string target = folder.file("tools.tar.xz");
    for (Failure failure : {Failure::EmptyDownload, Failure::Http500, Failure::ResetMidBody, Failure::CloseWithoutAnswer}) {
        // Written again on each pass, so each failure starts from the same old bytes whatever the
        // pass before did to the file.
        writeFile(target, "old bytes");
        server.setFailure(failure);
        Completion done;
        client->downloadFile(QString::fromStdString(target), id, done.callback());
        ASSERT_TRUE(done.wait());
        EXPECT_FALSE(done.result.ok) << static_cast<int>(failure);
        // An empty body counts as a failed download but carries no text, so a caller can't use the
        // error text to tell whether it worked; ok is the only sign.
        if (failure == Failure::EmptyDownload) {
            EXPECT_TRUE(done.result.errorText.isEmpty());
        }
        barrier();
        EXPECT_EQ(done.calls, 1);
        EXPECT_EQ(readFile(target), "old bytes") << static_cast<int>(failure);
        // The folder must hold the target alone. A temporary file left beside it would show here
        // even though the target's bytes are right.
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"tools.tar.xz"}) << static_cast<int>(failure);
    }

    // An unknown id is an HTTP error; a folder that does not exist cannot
    // take the file.
    Completion unknown;
    // The last barrier has set the server back to None, so this failure is due to the id alone:
    // only one file was added, and id + 100 is not it.
    client->downloadFile(QString::fromStdString(target), id + 100, unknown.callback());
    ASSERT_TRUE(unknown.wait());
    EXPECT_FALSE(unknown.result.ok);

    const QString nowhere = QString::fromStdString(folder.file("no/such/folder/file.bin"));
    Completion unwritable;
    client->downloadFile(nowhere, id, unwritable.callback());
    ASSERT_TRUE(unwritable.wait());
    EXPECT_FALSE(unwritable.result.ok);
    EXPECT_EQ(unwritable.result.errorText, QStringLiteral("Failed to write out file ") + nowhere);

    Completion good;
    // The same client and the same target work again as soon as the server answers normally, so
    // the failures above leave nothing behind that blocks a later download.
    client->downloadFile(QString::fromStdString(target), id, good.callback());
    ASSERT_TRUE(good.wait());
    EXPECT_TRUE(good.result.ok);
    EXPECT_EQ(readFile(target), "new bytes");
}

TEST_F(NetworkClientTest, LargeDownloadReportsProgressWhileItRuns)
{
    server.largeDownloadSize = 2 * 1024 * 1024;
    server.setFailure(Failure::SlowLargeDownload);
    const qint64 size = static_cast<qint64>(server.largeDownloadSize);
    std::vector<std::pair<qint64, qint64>> reports;
    // The lambda refers to locals and has no context object, so it stays connected until the
    // client is destroyed, which is after those locals are gone. No transfer may therefore be
    // running when the test body returns.
    QObject::connect(client.get(), &NetworkClient::fileProgress,
                     [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    const std::string target = folder.file("large.bin");
    Completion done;
    // No file was added. In this mode the server sends largeDownloadSize bytes without one, so the
    // id 1 refers to no row.
    client->downloadFile(QString::fromStdString(target), 1, done.callback());
    // Halfway the server stops until released: nothing is complete or
    // written meanwhile.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(done.calls, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    server.release();
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.result.ok);
    // Qt spaces progress reports at least 100 ms apart, so whether one
    // falls inside the pause depends on speed; the download's own reports
    // (beside the request's upload progress, which uses the same signal)
    // are relayed, up to the whole size.
    const bool whole = std::any_of(reports.begin(), reports.end(), [&](const std::pair<qint64, qint64> &r) {
        return r.first == size && r.second == size;
    });
    EXPECT_TRUE(whole);
    EXPECT_EQ(QFileInfo(QString::fromStdString(target)).size(), size);
}

TEST_F(NetworkClientTest, RepliesInReverseOrderReachTheirOwnCallbacks)
{
    server.addRow("first", {{"name", "a"}});
    server.addRow("second", {{"name", "b"}});
    server.addRow("second", {{"name", "c"}});
    server.setFailure(Failure::ReverseOrder);
    std::vector<std::string> order;
    Completion first, second;
    // The wrapper notes the order of arrival and then passes the result on to the Completion,
    // which the waits below depend on.
    client->request(QStringLiteral("first"), {{QStringLiteral("list"), 1}}, [&](const NetworkResult &r) {
        order.push_back("first");
        first.callback()(r);
    });
    // The second request starts only once the server holds the first. Sent together they could
    // arrive in either order, and the wrong one might be held.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    client->request(QStringLiteral("second"), {{QStringLiteral("list"), 1}}, [&](const NetworkResult &r) {
        order.push_back("second");
        second.callback()(r);
    });
    // The second answer has to get through while the first is still held, so the client may not
    // queue one request behind the other.
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(first.calls, 0);
    server.release();
    ASSERT_TRUE(first.wait());
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    // One row against two tells the answers apart, so results handed to the wrong callback are
    // noticed even if the order is right.
    EXPECT_EQ(first.result.result.toList().size(), 1);
    EXPECT_EQ(second.result.result.toList().size(), 2);
}

TEST_F(NetworkClientTest, DestroyingTheClientDropsRequestsInFlight)
{
    server.setFailure(Failure::Hold);
    Completion dropped;
    client->request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, dropped.callback());
    // Both requests share one Completion, since its count has to stay at zero whichever of them
    // might call.
    client->downloadFile(QString::fromStdString(folder.file("x.bin")), 1, dropped.callback());
    // Both must have reached the server before the client goes; otherwise the test would cover
    // requests that were never sent.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
    client.reset();
    server.release();
    // barrier() needs a client, so a new one is made for the same server. Its round trip runs the
    // event loop long enough for a stray callback of the old client to show.
    client = std::make_unique<NetworkClient>(QString::fromStdString(server.baseUrl()));
    client->setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    barrier();
    EXPECT_EQ(dropped.calls, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.file("x.bin"))));
}

TEST_F(NetworkClientTest, RefusedConnectionFailsOnce)
{
    int port;
    {
        // This server ends with the block, so when the client connects no listener of this test
        // has the port any more.
        RepositoryTestServer gone;
        port = gone.port();
    }
    NetworkClient nowhere(QStringLiteral("http://127.0.0.1:%1").arg(port));
    Completion done;
    nowhere.request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(done.result.ok);
    EXPECT_FALSE(done.result.errorText.isEmpty());
    EXPECT_EQ(nowhere.pendingCount(), 0);
}

TEST_F(NetworkClientTest, AnswersThatAreNoJsonObjectAreLoggedBySizeAndKindNeverByTheirBytes)
{
    // The password is part of the rows that the server lists, so a log line or error text that
    // quoted the answer would contain it.
    server.addRow("users", {{"email", "a@example.com"}, {"password", "pw-of-a-user"}});
    LogLines log;
    for (Failure failure : {Failure::NoticeBeforeJson, Failure::NotJson}) {
        server.setFailure(failure);
        Completion done;
        client->request(QStringLiteral("users"), {{QStringLiteral("list"), 1}}, done.callback());
        ASSERT_TRUE(done.wait());
        EXPECT_FALSE(done.result.ok);
        EXPECT_FALSE(done.result.errorText.contains(QStringLiteral("pw-of-a-user")));
    }
    barrier();
    const QStringList lines = log.lines();
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("pw-of-a-user"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Notice"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("unavailable"))) << line.toStdString();
    }
    const QStringList invalid = lines.filter(QStringLiteral("invalid body:"));
    ASSERT_EQ(invalid.size(), 2) << lines.join('\n').toStdString();
    // The size of the first body depends on the rows and is checked only as three digits. The
    // second body is fixed, so its 45 bytes are compared exactly.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^invalid body: [0-9]{3} bytes of application/json$"))
                    .match(invalid[0])
                    .hasMatch())
        << invalid[0].toStdString();
    EXPECT_EQ(invalid[1].toStdString(), "invalid body: 45 bytes of text/html");
}

TEST_F(NetworkClientTest, JsonAnswersAreParsedOffTheGuiThread)
{
    // Written on the thread that parses and read on the GUI thread, hence atomic.
    std::atomic<QThread *> parsedOn{nullptr};
    // Starts with no permits, so the parser stops at tryAcquire until release() is called. The
    // limit of 10 seconds there lets a parse on the GUI thread end in a failed check instead of a
    // hang.
    QSemaphore go;
    client->setReplyParser([&](const QByteArray &body, const QString &contentType) {
        parsedOn = QThread::currentThread();
        // Held until the test has seen the GUI thread run meanwhile; on the
        // GUI thread itself this would stall it for the whole wait.
        go.tryAcquire(1, 10000);
        return JsonReply::parse(body, contentType);
    });
    Completion done;
    client->request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
    ASSERT_TRUE(waitUntil([&] { return parsedOn.load() != nullptr; }));
    bool ticked = false;
    // A zero timer fires only when this thread's event loop turns, so ticked proves that the loop
    // runs while the parser is held.
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_NE(parsedOn.load(), QThread::currentThread());
    EXPECT_EQ(done.calls, 0);
    // A request stays pending until its parse is over, not just until its bytes have arrived.
    EXPECT_EQ(client->pendingCount(), 1);
    go.release();
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.result.ok);
    EXPECT_EQ(client->pendingCount(), 0);

    // A client destroyed during a parse never hears of its result.
    Completion dropped;
    client->request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, dropped.callback());
    // Still set from the first request, so it is cleared before the next wait. The new parse can't
    // have begun, as the client handles the answer only once waitUntil turns this thread's event
    // loop.
    parsedOn = nullptr;
    ASSERT_TRUE(waitUntil([&] { return parsedOn.load() != nullptr; }));
    client.reset();
    go.release();
    // The parser refers to parsedOn and go, so it has to be finished before these locals go out of
    // scope.
    QThreadPool::globalInstance()->waitForDone(30000);
    // A result posted by the worker would sit in this thread's event queue. Without this turn the
    // count could be zero merely because nothing had been delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped.calls, 0);
}

TEST_F(NetworkClientTest, DownloadsAreWrittenBesideTheTargetAsTheyArrive)
{
    server.largeDownloadSize = 8 * 1024 * 1024;
    server.setFailure(Failure::SlowLargeDownload);
    const qint64 size = static_cast<qint64>(server.largeDownloadSize);
    const std::string target = folder.file("large.bin");
    writeFile(target, "old bytes");
    Completion done;
    client->downloadFile(QString::fromStdString(target), 1, done.callback());
    // The server sends half and stops: that half is on disk already, in a
    // temporary file, while the target keeps its old bytes.
    std::string temporary;
    ASSERT_TRUE(waitUntil([&] {
        for (const std::string &name : folder.entries())
            if (FileReplacer::isTemporaryName(name))
                temporary = folder.file(name);
        // Half of 8 MiB is 4194304 bytes. The name alone is not enough, since the file exists
        // before all the bytes sent so far are in it.
        return !temporary.empty() && QFileInfo(QString::fromStdString(temporary)).size() == size / 2;
    })) << "no temporary file of half the size beside the target";
    EXPECT_EQ(readFile(target), "old bytes");
    EXPECT_EQ(done.calls, 0);
    server.release();
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.result.ok) << done.result.errorText.toStdString();
    EXPECT_EQ(QFileInfo(QString::fromStdString(target)).size(), size);
    // The temporary file has gone and only the target is left, now with the new bytes.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"large.bin"});
}

TEST_F(NetworkClientTest, ABacklogIsTakenInStepsOneTurnOfTheEventLoopEach)
{
    server.largeDownloadSize = 16 * 1024 * 1024;
    server.setFailure(Failure::SlowLargeDownload);
    const std::size_t size = server.largeDownloadSize;
    const std::string target = folder.file("large.bin");
    Completion done;
    client->downloadFile(QString::fromStdString(target), 1, done.callback());
    std::string temporary;
    // Looks for the temporary file and gives its size, or 0 before there is one. Once the download
    // is over the name no longer exists and QFileInfo reports 0 again, so the timer below stops
    // sampling when the callback has run.
    const auto written = [&]() -> qint64 {
        for (const std::string &name : folder.entries())
            if (FileReplacer::isTemporaryName(name))
                temporary = folder.file(name);
        return temporary.empty() ? 0 : QFileInfo(QString::fromStdString(temporary)).size();
    };
    ASSERT_TRUE(waitUntil([&] { return written() == static_cast<qint64>(size / 2); }));
    // The GUI thread stands still while the second half comes: Qt holds
    // what it has read and hands it over in one batch when the loop runs
    // again.
    server.release();
    QDeadlineTimer deadline(30000);
    // Yielding runs no events, so the client takes nothing on this thread while the server sends
    // the rest. waitUntil would turn the loop here and the backlog would never build up.
    while (server.largeDownloadSent < size && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_EQ(server.largeDownloadSent.load(), size);
    // Starts at the 8 MiB already on disk, so that the first tick measures only what was taken
    // from the backlog.
    qint64 last = written();
    qint64 largest = 0;
    int turns = 0;
    QTimer turn;
    // An interval of 0 makes the timer fire each time the loop has dealt with its pending events,
    // which gives about one sample a turn.
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (done.calls > 0)
            return;
        const qint64 now = written();
        largest = std::max(largest, now - last);
        last = now;
        ++turns;
    });
    turn.start();
    ASSERT_TRUE(done.wait());
    turn.stop();
    EXPECT_TRUE(done.result.ok) << done.result.errorText.toStdString();
    EXPECT_EQ(QFileInfo(QString::fromStdString(target)).size(), static_cast<qint64>(size));
    // Between two ticks the loop may dispatch posted events twice and a
    // readiness signal besides, a few steps at most; taken whole, the
    // backlog is megabytes.
    EXPECT_LE(largest, 4 * NetworkClient::kStepBytes) << "in " << turns << " turns";
}

TEST_F(NetworkClientTest, ALargeListAnswerLeavesTheGuiThreadFree)
{
    // About 2 MB of rows; the parse is held 4 seconds more, longer than a
    // 40 MB answer takes to parse and than the stalls a loaded host gives
    // the GUI thread (about a second seen under sanitizers on two starved
    // cores). The figures of the real sizes are the benchmark's.
    const std::string note(350, 'n');
    // A row is roughly 400 bytes, 350 of them the note and the rest the address and the JSON
    // around it; 5000 rows make the 2 MB.
    for (int i = 0; i < 5000; ++i)
        server.addRow("users", {{"email", "user" + std::to_string(i) + "@example.com"}, {"note", note}});
    client->setReplyParser([](const QByteArray &body, const QString &contentType) {
        QThread::msleep(4000);
        return JsonReply::parse(body, contentType);
    });
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // Measures the time since the tick before. While the loop is free the gaps stay near 10 ms; a
    // stall shows as one long gap as soon as the loop runs again.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    int rows = 0;
    Completion done;
    // Clock and ticker start together right before the request: last is 0, so time spent earlier
    // would be counted into the first gap.
    clock.start();
    ticker.start();
    client->request(QStringLiteral("users"), {{QStringLiteral("list"), 1}}, [&](const NetworkResult &result) {
        // Runs on the GUI thread, so turning the result into a list counts towards the gap that is
        // being measured.
        rows = result.result.toList().size();
        done.callback()(result);
    });
    ASSERT_TRUE(done.wait());
    // A tick after the callback: the answer's release counts too.
    const qint64 answered = clock.elapsed();
    ASSERT_TRUE(waitUntil([&] { return last > answered; }));
    ticker.stop();
    EXPECT_EQ(rows, 5000);
    // Generous for sanitizers on two busy cores; on the GUI thread the
    // parse alone would stand it still for over 4 seconds.
    EXPECT_LT(longestGap, 3000) << "the GUI thread stood still for " << longestGap << " ms";
}

TEST(NetworkClientUnreachableTest, TheMessageNamesTheAddressAndWhereItCameFrom)
{
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.port());
    TempFolder folder;
    // An INI file in the temporary folder keeps the user's own settings out of the test, and its
    // name is one of the texts expected in the message.
    QSettings settings(QString::fromStdString(folder.file("Mosswick.ini")), QSettings::IniFormat);
    // The setting is there in both cases. The first therefore also shows that the environment
    // variable takes precedence, as the message has to name the variable.
    settings.setValue(RepositoryLocation::settingsKey, base);
    const struct
    {
        bool fromEnvironment;
        QStringList origin;
    } cases[] = {
        {true, {QStringLiteral("KORVEX_REPOSITORY_URL")}},
        {false, {QStringLiteral("repositoryUrl"), QStringLiteral("Mosswick.ini")}},
    };
    for (const auto &c : cases) {
        if (c.fromEnvironment)
            qputenv(RepositoryLocation::environmentVariable, base.toUtf8());
        NetworkClient client(RepositoryLocation::choose(&settings));
        // Unset as soon as the address is chosen, because the second case needs the variable to be
        // absent. The origin must already be stored with the client by now, as the error text is
        // made later.
        qunsetenv(RepositoryLocation::environmentVariable);
        Completion done;
        client.request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
        ASSERT_TRUE(done.wait());
        EXPECT_FALSE(done.result.ok);
        const QString text = done.result.errorText;
        EXPECT_TRUE(text.contains(base + QStringLiteral("/repo/index.php"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Connection refused"))) << text.toStdString();
        for (const QString &origin : c.origin)
            EXPECT_TRUE(text.contains(origin)) << text.toStdString();
    }
}

TEST(NetworkClientHttpsTest, CertificatesAreChecked)
{
    RepositoryTestServer server(RepositoryTestServer::Transport::Https);
    ASSERT_TRUE(server.isListening());
    const QString url = QString::fromStdString(server.baseUrl());
    ASSERT_TRUE(url.startsWith(QStringLiteral("https://")));
    {
        // The server's certificate has not been made known to Qt yet, so the connection has to
        // fail while it is being set up.
        NetworkClient untrusting(url);
        untrusting.setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
        Completion done;
        untrusting.request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
        ASSERT_TRUE(done.wait());
        EXPECT_FALSE(done.result.ok);
        EXPECT_FALSE(done.result.errorText.isEmpty());
        // The form, password included, never reached an unverified peer.
        EXPECT_TRUE(server.requests().empty());
    }

    // The default configuration belongs to the whole process, so a copy is kept to put back at the
    // end.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // Only the server's own certificate is added and verification stays on, so success below means
    // that the certificate passed the check, not that the check was switched off.
    trusting.addCaCertificates(QSslCertificate::fromData(QByteArray::fromStdString(server.certificatePem())));
    QSslConfiguration::setDefaultConfiguration(trusting);
    {
        NetworkClient trusted(url);
        trusted.setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
        Completion done;
        trusted.request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
        ASSERT_TRUE(done.wait());
        EXPECT_TRUE(done.result.ok) << done.result.errorText.toStdString();
        // One request in all: the attempt of the first client left nothing in the record.
        EXPECT_EQ(server.requests().size(), 1u);
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

} // namespace
