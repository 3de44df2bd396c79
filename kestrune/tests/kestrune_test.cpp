#include "kestrune/kestrune.h"
#include "testsupport/privatenetwork.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Entered before main() starts any thread; the program tests bind port 7001.
const bool kPrivateNetwork = privateNetworkReady();

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

QStringList g_debugLines;
void collectDebug(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_debugLines.append(msg);
}

class KestruneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        comm = dir.path() + "/comm/";
        QDir().mkpath(comm);
        g_debugLines.clear();
        previous = qInstallMessageHandler(collectDebug);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    void record(const QString &name, const QByteArray &inHex, const QByteArray &outHex)
    {
        writeText(comm + name + ".in", inHex);
        writeText(comm + name + ".out", outHex);
    }

    std::unique_ptr<QTcpSocket> connectTo(const Kestrune &server)
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, server.serverPort());
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->state() == QAbstractSocket::ConnectedState; },
                                    10000));
        return s;
    }

    // Waits until the server has taken the request (its "in:" line).
    bool waitServerRead(const QByteArray &request)
    {
        const QString line = "in: " + QString::fromLatin1(request.toHex());
        return QTest::qWaitFor([&] { return g_debugLines.contains(line); }, 10000);
    }

    QByteArray readExactly(QTcpSocket &s, int n)
    {
        (void)QTest::qWaitFor([&] { return s.bytesAvailable() >= n; }, 10000);
        return s.read(n);
    }

    QTemporaryDir dir;
    QString comm;
    QtMessageHandler previous = nullptr;
};

TEST_F(KestruneTest, RecordedRequestGetsItsAnswer)
{
    record("config", "0102ff\r\n", "a0b1c2");
    Kestrune server(comm, QHostAddress::LocalHost, 0);
    ASSERT_TRUE(server.isListening());
    auto c = connectTo(server);
    c->write(QByteArray::fromHex("0102ff"));
    EXPECT_EQ(readExactly(*c, 3), QByteArray::fromHex("a0b1c2"));
    EXPECT_TRUE(g_debugLines.contains("out: a0b1c2"));
}

TEST_F(KestruneTest, UnknownOrSplitRequestGetsNothing)
{
    record("a", "01020304", "aa");
    Kestrune server(comm, QHostAddress::LocalHost, 0);
    auto c = connectTo(server);
    // Unknown bytes, then the first half of a known request alone: neither
    // matches. Any answer to them would arrive before the answer below.
    c->write(QByteArray::fromHex("09"));
    ASSERT_TRUE(waitServerRead(QByteArray::fromHex("09")));
    c->write(QByteArray::fromHex("0102"));
    ASSERT_TRUE(waitServerRead(QByteArray::fromHex("0102")));
    c->write(QByteArray::fromHex("01020304"));
    EXPECT_EQ(readExactly(*c, 1), QByteArray::fromHex("aa"));
    QCoreApplication::processEvents();
    EXPECT_EQ(c->bytesAvailable(), 0);
}

TEST_F(KestruneTest, RecordingTable)
{
    record("b_first", "0a0b", "01");
    record("c_second", "0a 0b\n", "02");   // same request, later name wins
    record("plain", "ff", "");
    writeText(comm + "notes.txt", "00");
    QDir().mkpath(comm + "dir.in");
    Kestrune server(comm, QHostAddress::LocalHost, 0);
    EXPECT_EQ(server.recordingCount(), 2);
    EXPECT_EQ(server.answerPath(QByteArray::fromHex("0a0b")), comm + "c_second.out");
    EXPECT_EQ(server.answerPath(QByteArray::fromHex("ff")), comm + "plain.out");
    EXPECT_TRUE(server.answerPath(QByteArray::fromHex("00")).isEmpty());
}

TEST(KestruneNames, OnlyTheFinalInBecomesOut)
{
    EXPECT_EQ(Kestrune::answerPathFor("/x/rec.in/a.inner.in"), "/x/rec.in/a.inner.out");
    EXPECT_EQ(Kestrune::answerPathFor("/x/a.in"), "/x/a.out");
    EXPECT_TRUE(Kestrune::answerPathFor("/x/a.txt").isEmpty());
}

TEST_F(KestruneTest, MissingFolderAnswersNothing)
{
    Kestrune server(dir.path() + "/nothing/", QHostAddress::LocalHost, 0);
    EXPECT_EQ(server.recordingCount(), 0);
    EXPECT_TRUE(server.isListening());
}

TEST_F(KestruneTest, AnswerFileIsReadForEveryRequest)
{
    record("r", "10", "01");
    Kestrune server(comm, QHostAddress::LocalHost, 0);
    auto c = connectTo(server);
    c->write(QByteArray::fromHex("10"));
    EXPECT_EQ(readExactly(*c, 1), QByteArray::fromHex("01"));
    writeText(comm + "r.out", "0203");
    c->write(QByteArray::fromHex("10"));
    EXPECT_EQ(readExactly(*c, 2), QByteArray::fromHex("0203"));
}

TEST_F(KestruneTest, DisconnectedClientIsReleased)
{
    Kestrune server(comm, QHostAddress::LocalHost, 0);
    auto c = connectTo(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 1; }, 10000));
    c->disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientCount() == 0; }, 10000));
}

// The program itself, copied into a folder with comm/ beside it, on the fixed
// port inside this test's private network namespace.
class KestruneProgramTest : public KestruneTest
{
protected:
    void SetUp() override
    {
        KestruneTest::SetUp();
        std::string why;
        if (!privateNetworkReady(&why))
            GTEST_SKIP() << why;
        const QString source = QStringLiteral(KESTRUNE_PROGRAM);
        program = dir.path() + "/kestrune";
        ASSERT_TRUE(QFile::copy(source, program));
    }
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
        KestruneTest::TearDown();
    }

    // watchOutput: keep the debug lines for waitStderr(), else drop them so a
    // large answer's hex line cannot fill the pipe.
    void start(bool watchOutput = false, const QStringList &args = QStringList())
    {
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        if (!watchOutput)
            process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Blocking client: the server is another process.
    std::unique_ptr<QTcpSocket> connectClient(const QHostAddress &to = QHostAddress(QHostAddress::LocalHost))
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(to, Kestrune::DefaultPort);
            if (s->waitForConnected(2000))
                return s;
            QTest::qWait(20);
        }
        ADD_FAILURE() << "kestrune does not accept";
        return nullptr;
    }

    bool waitStderr(const QByteArray &line)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            err += process.readAllStandardError();
            if (err.contains(line))
                return true;
            process.waitForReadyRead(200);
        }
        return false;
    }

    // Waits on the socket's data until n bytes came. It gives up only when
    // no byte came for quietMs: a long answer on a busy machine takes as long
    // as it takes, a server that stopped sending still fails the test.
    static QByteArray readBlocking(QTcpSocket &s, int n, int quietMs = 20000)
    {
        QByteArray got;
        QDeadlineTimer quiet(quietMs);
        while (got.size() < n && !quiet.hasExpired()) {
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(int(quiet.remainingTime()))
                && s.state() != QAbstractSocket::ConnectedState)
                break;
            const QByteArray part = s.read(n - got.size());
            if (!part.isEmpty()) {
                got += part;
                quiet.setRemainingTime(quietMs);
            }
        }
        return got;
    }

    QString program;
    QProcess process;
    QByteArray err;
};

TEST_F(KestruneProgramTest, AnswersRecordingAndIgnoresUnknown)
{
    record("dir", "464443", "0000aa55");
    start(true);
    auto c = connectClient();
    ASSERT_TRUE(c);
    c->write(QByteArray::fromHex("77"));
    ASSERT_TRUE(c->waitForBytesWritten(10000));
    process.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(waitStderr("in: 77"));
    c->write(QByteArray::fromHex("464443"));
    EXPECT_EQ(readBlocking(*c, 4), QByteArray::fromHex("0000aa55"));
    c->waitForReadyRead(100);
    EXPECT_EQ(c->bytesAvailable(), 0);
}

TEST_F(KestruneProgramTest, TwoClientsAtOnceWhileOneDoesNotRead)
{
    // A large answer to a client that does not read must not hold up the
    // other client.
#if defined(__SANITIZE_THREAD__)
    // The server's "out:" line of the 24 MB hex text is copied by memcpy a
    // few times, and the thread sanitizer checks every byte of each copy:
    // about 40 s of work that is no race. The AddressSanitizer build runs it.
    GTEST_SKIP() << "too slow under ThreadSanitizer; runs in the AddressSanitizer build";
#endif
    QByteArray big(12 * 1024 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    record("big", "01", big.toHex());
    record("small", "02", "c0de");
    start();
    auto slow = connectClient();
    auto quick = connectClient();
    ASSERT_TRUE(slow && quick);
    slow->setReadBufferSize(1);
    slow->write(QByteArray::fromHex("01"));
    slow->waitForBytesWritten(10000);
    // Before its first byte the server reads the answer and writes its
    // 24 MB debug line: work that a loaded machine stretches far beyond the
    // usual wait. Once a byte came, the rest is queued for a client that
    // does not read, and only then does the other client ask.
    ASSERT_EQ(readBlocking(*slow, 1, 120000), big.left(1));
    quick->write(QByteArray::fromHex("02"));
    quick->waitForBytesWritten(10000);
    EXPECT_EQ(readBlocking(*quick, 2), QByteArray::fromHex("c0de"));
    slow->setReadBufferSize(0);
    EXPECT_EQ(readBlocking(*slow, big.size() - 1), big.mid(1));
}

TEST_F(KestruneProgramTest, ListensOnLoopbackOnly)
{
    start();
    auto c = connectClient();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->peerAddress(), QHostAddress(QHostAddress::LocalHost));
    // IPv6 loopback is another address: not served unless asked for.
    QTcpSocket v6;
    v6.connectToHost(QHostAddress::LocalHostIPv6, Kestrune::DefaultPort);
    EXPECT_FALSE(v6.waitForConnected(2000));
}

// An address of this test's private namespace that is not loopback.
const char kOtherAddress[] = "192.0.2.1";

bool otherAddressReady(std::string *why)
{
    static std::string reason;
    static const bool ready = addNonLoopbackAddress(kOtherAddress, &reason);
    *why = reason;
    return ready;
}

TEST_F(KestruneProgramTest, ListenOptionOptsIntoOtherAddresses)
{
    std::string why;
    if (!otherAddressReady(&why))
        GTEST_SKIP() << why;
    record("r", "05", "06");
    start(false, {"--listen", "any"});
    // Reached through the address that loopback alone would not serve.
    auto c = connectClient(QHostAddress(QString::fromLatin1(kOtherAddress)));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->peerAddress(), QHostAddress(QString::fromLatin1(kOtherAddress)));
    c->write(QByteArray::fromHex("05"));
    EXPECT_EQ(readBlocking(*c, 1), QByteArray::fromHex("06"));
}

TEST_F(KestruneProgramTest, WithoutTheOptionTheOtherAddressIsNotServed)
{
    std::string why;
    if (!otherAddressReady(&why))
        GTEST_SKIP() << why;
    start();
    ASSERT_TRUE(connectClient());
    QTcpSocket other;
    other.connectToHost(QHostAddress(QString::fromLatin1(kOtherAddress)), Kestrune::DefaultPort);
    EXPECT_FALSE(other.waitForConnected(2000));
}

TEST_F(KestruneProgramTest, PortInUseIsAnError)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, Kestrune::DefaultPort));
    start(true);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("kestrune: cannot listen on 127.0.0.1:7001"));
}

TEST_F(KestruneProgramTest, MissingRecordingsFolderIsAnError)
{
    ASSERT_TRUE(QDir(comm).removeRecursively());
    start(true);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("kestrune: no recordings folder"));
}

TEST_F(KestruneProgramTest, HelpAndUnknownArguments)
{
    struct Case { QStringList args; int code; };
    for (const Case &c : {Case{{"--help"}, 0}, Case{{"--bogus"}, 2}, Case{{"extra"}, 2},
                          Case{{"--listen"}, 2}}) {
        QProcess p;
        p.start(program, c.args);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), c.code) << c.args.join(' ').toStdString();
        const QByteArray text = c.code == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        EXPECT_TRUE(text.contains("--listen <address>")) << c.args.join(' ').toStdString();
    }
}

TEST_F(KestruneProgramTest, RejectsAnAddressItCannotRead)
{
    start(false, {"--listen", "not-an-address"});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 2);
}

} // namespace
