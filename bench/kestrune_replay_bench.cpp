/*
 * Measures how fast one record of 774,000 bytes, sent behind a 5-byte status, crosses a loopback
 * connection in three ways: through TcpConnection from Kestrune, through a bare socket from
 * Kestrune, and through a bare socket from a minimal server. KestruneThread writes the request and
 * its answer into a temporary folder, then runs the server on its own event loop and hands back
 * the port. The two Kestrune benchmarks share that one server; the third makes its own.
 */
#include "harrowind/link/tcpconnection.h"
#include "kestrune/kestrune.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A record of 1000 analog blocks: about 774 kB behind a status text.
constexpr int kRecordSize = 1000 * 774;
const char kName[] = "RE001.001";

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray answerBytes()
{
    // The length is given because a constructor without it would stop before the zero byte.
    QByteArray a("0 Ok", 5); // status and its zero byte
    // The cast keeps the low eight bits, so i = 9 gives 279 - 256 = 23; as 31 is odd, the pattern
    // repeats only after 256 bytes.
    for (int i = 0; i < kRecordSize; ++i)
        a.append(char(i * 31));
    return a;
}

// Kestrune on its own thread, serving one recording on a free port.
class KestruneThread : public QThread
{
public:
    KestruneThread()
    {
        const std::vector<char> req = TcpConnection::fileRequest(kName);
        QDir().mkpath(dir.path() + "/comm");
        QFile in(dir.path() + "/comm/recordTI_0.in");
        in.open(QIODevice::WriteOnly);
        // Both files hold hex text, two characters a byte. The QFile destructors flush and close
        // them when the constructor ends, before the thread can start.
        in.write(QByteArray(req.data(), int(req.size())).toHex());
        QFile out(dir.path() + "/comm/recordTI_0.out");
        out.open(QIODevice::WriteOnly);
        out.write(answerBytes().toHex());
    }
    ~KestruneThread() override
    {
        // Ends exec() and waits for run() to return, since a QThread must not be destroyed while
        // it runs; the folder goes only after that.
        quit();
        wait();
    }
    quint16 startServing()
    {
        start();
        // Blocks until run() has stored the port. Call this once: a second call would wait for a
        // release that never comes.
        ready.acquire();
        return port;
    }

protected:
    void run() override
    {
        // Made here, not in the constructor, so that it lives on the thread whose event loop
        // serves it. Port 0 lets the system choose.
        Kestrune server(dir.path() + "/comm/", QHostAddress(QHostAddress::LocalHost), 0);
        port = server.serverPort();
        ready.release();
        exec();
    }

private:
    QTemporaryDir dir;
    QSemaphore ready;
    quint16 port = 0;
};

// Kestrune and the application object, made once for all benchmarks.
quint16 kestrunePort()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "kestrune_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static KestruneThread thread;
    static const quint16 port = [] {
        qInstallMessageHandler(quiet);
        return thread.startServing();
    }();
    return port;
}

int connectTo(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Returns the bytes read, fewer than expected if the connection ends or fails. The content is not
// compared. With a 64 kB buffer, 774,005 bytes take at least 12 reads.
size_t pull(int s, const std::vector<char> &request, size_t expected)
{
    if (!request.empty() && ::write(s, request.data(), request.size()) < 0)
        return 0;
    std::vector<char> buf(65536);
    size_t got = 0;
    while (got < expected) {
        const ssize_t n = ::read(s, buf.data(), buf.size());
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

// A plain server that sends the answer to every request.
class RawServer
{
public:
    RawServer() : answer(answerBytes())
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(listener, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        thread = std::thread([this] {
            const int s = ::accept(listener, nullptr, nullptr);
            char req[256];
            // Whatever one read returns counts as one request, so a client must take the whole
            // answer before it asks again.
            while (::read(s, req, sizeof req) > 0) {
                size_t done = 0;
                while (done < size_t(answer.size())) {
                    const ssize_t n = ::write(s, answer.constData() + done, size_t(answer.size()) - done);
                    if (n <= 0)
                        break;
                    done += size_t(n);
                }
            }
            ::close(s);
        });
    }
    ~RawServer()
    {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        // The thread ends when its client hangs up, so the client's socket must be closed before
        // this.
        thread.join();
    }
    QByteArray answer;
    int listener = -1;
    uint16_t port = 0;
    std::thread thread;
};

// The relay link's file transfer, as Harrowind fetches a record.
void BM_KestruneRelayLink(benchmark::State &state)
{
    TcpConnection link("127.0.0.1", kestrunePort(), 1);
    link.setFinalReadTimeoutMs(20);
    if (!link.Connect()) {
        state.SkipWithError("cannot connect to Kestrune");
        return;
    }
    std::vector<char> out;
    for (auto _ : state) {
        if (!link.GetFile(kName, out, true) || out.size() != size_t(kRecordSize)) {
            state.SkipWithError("short transfer");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecordSize);
}
BENCHMARK(BM_KestruneRelayLink)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sends request and reads the whole answer (the record and its 5-byte
// status) once per iteration over one raw connection.
void pullRepeatedly(benchmark::State &state, uint16_t port, const std::vector<char> &request)
{
    const int s = connectTo(port);
    const size_t answer = size_t(kRecordSize) + 5;
    for (auto _ : state) {
        if (pull(s, request, answer) != answer) {
            state.SkipWithError("short pull");
            break;
        }
    }
    ::close(s);
    // Counts the record without its status, as the relay link's benchmark does, so that the rates
    // compare.
    state.SetBytesProcessed(int64_t(state.iterations()) * kRecordSize);
}

// The same request pulled from Kestrune with a raw socket.
void BM_KestruneRawPull(benchmark::State &state)
{
    pullRepeatedly(state, kestrunePort(), TcpConnection::fileRequest(kName));
}
BENCHMARK(BM_KestruneRawPull)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes from a plain socket server: the floor.
void BM_RawSocketPull(benchmark::State &state)
{
    RawServer server;
    pullRepeatedly(state, server.port, {'x'});
}
BENCHMARK(BM_RawSocketPull)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
