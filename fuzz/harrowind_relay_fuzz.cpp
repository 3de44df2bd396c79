// The relay chain end to end: DeviceReader and its TcpConnection talk to a
// scripted relay on loopback that answers every request with the next part
// of the input and closes the connection when the script runs out.
//
// Input: one flags byte, then answers, each after a 4-byte big-endian
// length (a length past the end takes the rest; an empty answer closes the
// connection). Flags: bit 0 runs the
// reader in debug mode (two SPA queries first); bit 1 adds a SPA query and a
// Modbus register read on a connection of its own before the run.

#include "harrowind/app/devicereader.h"
#include "harrowind/link/tcpconnection.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Whether the bytes so far make one whole request: a file request ends with
// its zero byte, a SPA query with a carriage return, a Modbus TCP read is
// 12 bytes.
bool wholeRequest(const std::string &r)
{
    if (r.empty())
        return false;
    if (r[0] == 'F')
        return r.back() == '\0';
    if (r[0] == '>')
        return r.back() == '\r';
    return r.size() >= 12;
}

class ScriptedRelay
{
public:
    // Listens on the relay port of a loopback address of its own; the
    // reader always dials that port.
    ScriptedRelay()
    {
        for (int last = 1; last < 250 && m_listener < 0; ++last) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int on = 1;
            ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(TcpConnection::DefaultPort);
            m_host = "127.42.25." + std::to_string(last);
            ::inet_pton(AF_INET, m_host.c_str(), &a.sin_addr);
            if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(s, 4) == 0)
                m_listener = s;
            else
                ::close(s);
        }
        if (m_listener < 0) {
            std::fprintf(stderr, "no loopback address free for the relay port\n");
            std::abort();
        }
        std::thread([this] { serve(); }).detach();
    }

    const std::string &host() const { return m_host; }

    // The answers of the next connection; returns when the connection before
    // is over.
    void setScript(std::vector<std::string> answers)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_serving; });
        m_script = std::move(answers);
    }

    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_serving; });
    }

private:
    void serve()
    {
        for (;;) {
            const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::vector<std::string> script;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_serving = true;
                script.swap(m_script);
            }
            answer(c, script);
            ::close(c);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_serving = false;
            }
            m_idle.notify_all();
        }
    }

    static void answer(int c, const std::vector<std::string> &script)
    {
        std::string request;
        size_t next = 0;
        char buffer[4096];
        while (next < script.size()) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
            if (!wholeRequest(request))
                continue;
            request.clear();
            const std::string &a = script[next++];
            // An empty answer closes the connection: the reader would
            // otherwise wait out its first-byte time-out.
            if (a.empty())
                return;
            for (size_t sent = 0; sent < a.size();) {
                const ssize_t w = ::send(c, a.data() + sent, a.size() - sent, MSG_NOSIGNAL);
                if (w <= 0)
                    return;
                sent += size_t(w);
            }
        }
    }

    int m_listener = -1;
    std::string m_host;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_serving = false;
    std::vector<std::string> m_script;
};

std::vector<std::string> answers(const uint8_t *data, size_t size)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at + 4 <= size) {
        const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 |
                              size_t(data[at + 3]);
        at += 4;
        const size_t take = std::min(length, size - at);
        parts.emplace_back(reinterpret_cast<const char *>(data) + at, take);
        at += take;
    }
    return parts;
}

void clearFolder(const QString &path)
{
    QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    static ScriptedRelay relay;
    static QTemporaryDir output;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    std::vector<std::string> script = answers(data + 1, size - 1);

    if (flags & 2) {
        std::vector<std::string> first;
        for (int i = 0; i < 2 && !script.empty(); ++i) {
            first.push_back(script.front());
            script.erase(script.begin());
        }
        relay.setScript(first);
        TcpConnection link(relay.host(), TcpConnection::DefaultPort, 1);
        link.log()->setLevel(0);
        link.setReadTimeoutMs(50);
        link.setFinalReadTimeoutMs(50);
        if (link.Connect()) {
            link.SpaRequest(2);
            (void)link.lastSpaValues();
            (void)link.ReadInputRegisters(uint16_t(flags << 4), uint16_t(flags >> 2));
            std::string sent;
            std::string received;
            link.HexDump(sent, received);
        }
    }

    relay.setScript(script);
    {
        DeviceReader reader(output.path() + QStringLiteral("/"), QString::fromStdString(relay.host()), 1,
                            QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), flags & 1, 50);
        reader.Process();
    }
    relay.waitIdle();
    clearFolder(output.path());
    return 0;
}
