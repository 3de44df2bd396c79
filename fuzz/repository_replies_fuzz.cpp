// Fuzzes the repository client's handling of replies, from a scripted
// server on loopback inside the process. The first byte picks the request
// (bit 0: a download, else an act answered with JSON) and how the body
// comes (bits 1-2: whole with its length, cut off before the length it
// announced, up to the closing of the connection, or with status 500);
// the second byte repeats the body 2^(n % 12) times, for oversized bodies.
// Every request completes exactly once; a JSON answer gives the variant
// types the callers expect; a download replaces the target only when it
// succeeded, and then with exactly the body.

#include "apps/repository/networkclient.h"
#include "apps/repository/networkresult.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// The abort ends the process, so libFuzzer reports the input that broke the rule.
void fail(const char *what)
{
    std::fprintf(stderr, "reply handling broke a rule: %s\n", what);
    std::abort();
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// The order matters: two input bits are cast straight to this type, so it must keep exactly the
// values 0 to 3. A first byte of 0x03 gives a download with (3 >> 1) & 3 = 1, which is Cut.
enum Delivery { Whole, Cut, UntilClose, Status500 };

struct Answer
{
    Delivery delivery = Whole;
    QByteArray body;
};

// Set before a request is started and read when the server answers it, on the same thread, so it
// needs no lock. It must stay unchanged until that request completes.
Answer answer;

// Answers each request on a connection once its announced body is in.
class ScriptedServer : public QTcpServer
{
public:
    ScriptedServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Gathers one connection's bytes across reads, since a request may arrive in
                // pieces. The disconnected handler frees it together with the socket.
                auto *pending = new QByteArray;
                connect(socket, &QTcpSocket::disconnected, socket, [socket, pending] {
                    delete pending;
                    socket->deleteLater();
                });
                connect(socket, &QTcpSocket::readyRead, socket, [socket, pending] {
                    pending->append(socket->readAll());
                    serve(*socket, *pending);
                });
            }
        });
    }

private:
    static void serve(QTcpSocket &socket, QByteArray &pending)
    {
        const int headerEnd = pending.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qint64 length = 0;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes before the number is read. The name with its colon is 15 characters long.
        // Without this header the length stays 0.
        for (const QByteArray &line : pending.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // With the blank line found at 100 and a length of 20, the request is whole at 124 bytes;
        // until then the next read tries again.
        if (pending.size() < headerEnd + 4 + length)
            return;
        // Removed before answering, so that bytes of a later request on the same connection start
        // at the front. Nothing touches the buffer after the socket is told to close.
        pending.remove(0, int(headerEnd + 4 + length));
        const QByteArray &body = answer.body;
        switch (answer.delivery) {
        case Whole:
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
            break;
        case Cut:
            // Announces 100 bytes more than it sends, so even an empty body ends too early.
            socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size() + 100) +
                         "\r\n\r\n" + body);
            socket.disconnectFromHost();
            break;
        case UntilClose:
            // No length is given, so here the close is the regular end of the body, unlike in Cut.
            socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
            socket.disconnectFromHost();
            break;
        case Status500:
            socket.write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
            break;
        }
    }
};

// The types a reply's result may hold.
bool plainVariant(const QVariant &v, int depth = 0)
{
    if (depth > 1000)
        return false;
    switch (v.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::Bool:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant &e : v.toList())
            if (!plainVariant(e, depth + 1))
                return false;
        return true;
    case QMetaType::QVariantMap:
        for (const QVariant &e : v.toMap())
            if (!plainVariant(e, depth + 1))
                return false;
        return true;
    default:
        return false;
    }
}



ScriptedServer *server;
NetworkClient *client;
QString targetPath;
const QByteArray oldContents("the file before the download\n");

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    server = new ScriptedServer;
    // No port is given, so the system picks a free one, which the client's address below then
    // uses.
    if (!server->listen(QHostAddress::LocalHost))
        std::abort();
    client = new NetworkClient(QStringLiteral("http://127.0.0.1:") + QString::number(server->serverPort()));
    client->setLogin(QStringLiteral("fuzz@example.org"), QStringLiteral("not-a-secret"));
    const char *tmp = std::getenv("TMPDIR");
    targetPath = QString::fromLocal8Bit(tmp && *tmp ? tmp : "/tmp") + QStringLiteral("/repository_replies_fuzz.") +
                 QString::number(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool download = data[0] & 1;
    answer.delivery = Delivery((data[0] >> 1) & 3);
    const QByteArray piece(reinterpret_cast<const char *>(data + 2), int(size - 2));
    answer.body.clear();
    // A second byte of 14 gives 14 % 12 = 2, so 4 copies; the most is 2048. The loop also stops
    // once the body reaches 4 MiB, which the last copy may overshoot.
    const int copies = 1 << (data[1] % 12);
    for (int i = 0; i < copies && answer.body.size() < (4 << 20); ++i)
        answer.body += piece;

    {
        // Written anew for each input, as an earlier download may have replaced it. The block
        // closes the file before the request starts.
        QFile old(targetPath);
        if (!old.open(QIODevice::WriteOnly | QIODevice::Truncate) || old.write(oldContents) != oldContents.size())
            fail("target not prepared");
    }

    int calls = 0;
    NetworkResult result;
    // Captures locals by reference, so the request must be finished before this function returns.
    auto done = [&calls, &result](const NetworkResult &r) {
        ++calls;
        result = r;
    };
    if (download)
        client->downloadFile(targetPath, 7, done);
    else
        client->request(QStringLiteral("packageListUser"), QVariantMap{{QStringLiteral("list"), 1}}, done);
    QDeadlineTimer deadline(60000);
    // The scripted server runs on this thread, so it can answer only while events are processed
    // here.
    while (calls == 0) {
        if (deadline.hasExpired())
            fail("no completion");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    // One more pass lets a second completion arrive before the count is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (calls != 1)
        fail("completed more than once");
    if (client->pendingCount() != 0)
        fail("request left pending");
    // The other two deliveries may still fail, for instance when the body is not valid JSON, so
    // success is not demanded of them.
    const bool refused = answer.delivery == Cut || answer.delivery == Status500;
    if (refused && (result.ok || result.errorText.isEmpty()))
        fail("a cut or refused reply succeeded or failed without a reason");

    if (download) {
        QFile file(targetPath);
        if (!file.open(QIODevice::ReadOnly))
            fail("target gone");
        const QByteArray now = file.readAll();
        if (result.ok && now != answer.body)
            fail("download written other than it arrived");
        if (!result.ok && now != oldContents)
            fail("failed download changed the target");
    } else {
        if (!plainVariant(result.result))
            fail("result of another type");
    }
    return 0;
}
