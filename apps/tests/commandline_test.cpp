// The package programs' command lines, run as the user runs them: --help
// and --version print and exit 0, anything unknown prints the usage and
// exits 2, and none of them opens a window or touches a file then.
#include "testsupport/tempfolder.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ProgramCommandLineTest : public ::testing::Test
{
protected:
    void start(QProcess &process, const char *program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // A working folder of its own: nothing may be written there.
        process.setWorkingDirectory(QString::fromStdString(folder.path()));
        process.start(QString::fromLatin1(program), arguments);
    }

    TempFolder folder;
};

TEST_F(ProgramCommandLineTest, HelpVersionAndUnknownOptions)
{
    const struct
    {
        const char *program;
        QStringList arguments;
        int exitCode;
        bool toStandardOutput;
        const char *printed;
    } cases[] = {
        {TARVELIN_PROGRAM, {"--help"}, 0, true, "--version"},
        {TARVELIN_PROGRAM, {"--version"}, 0, true, "tarvelin build 2"},
        {TARVELIN_PROGRAM, {"--bogus"}, 2, false, "Unknown option 'bogus'"},
        {TARVELIN_PROGRAM, {"extra"}, 2, false, "unknown argument 'extra'"},
        {MOSSWICK_PROGRAM, {"--help"}, 0, true, "--version"},
        {MOSSWICK_PROGRAM, {"--version"}, 0, true, "mosswick build 2"},
        {MOSSWICK_PROGRAM, {"--bogus"}, 2, false, "Usage:"},
        {TARVELIN_DEMO_PROGRAM, {"--help"}, 0, true, "--port <port>"},
        {TARVELIN_DEMO_PROGRAM, {"--version"}, 0, true, "tarvelin-demo build 2"},
        {TARVELIN_DEMO_PROGRAM, {"--bogus"}, 2, false, "--port <port>"},
        {TARVELIN_DEMO_PROGRAM, {"--port"}, 2, false, "Missing value after '--port'"},
        {TARVELIN_DEMO_PROGRAM, {"--port", "http"}, 2, false, "not a port: http"},
    };
    // All at once: each start of a program under the sanitizers takes a while.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto &c : cases) {
        processes.push_back(std::make_unique<QProcess>());
        start(*processes.back(), c.program, c.arguments);
    }
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const auto &c = cases[i];
        QProcess &process = *processes[i];
        const std::string what = std::string(c.program) + " " + c.arguments.join(' ').toStdString();
        ASSERT_TRUE(process.waitForFinished(120000)) << what;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(process.exitCode(), c.exitCode) << what;
        const QByteArray printed = c.toStandardOutput ? process.readAllStandardOutput() : process.readAllStandardError();
        EXPECT_TRUE(printed.contains(c.printed)) << what << "\n" << printed.toStdString();
    }
    EXPECT_TRUE(QDir(QString::fromStdString(folder.path())).isEmpty());
}

// The demo serves on the port it is given and says where Mosswick finds it;
// a port in use is an error.
TEST_F(ProgramCommandLineTest, TheDemoServesOnTheGivenPort)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    QProcess busy;
    start(busy, TARVELIN_DEMO_PROGRAM, {QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(busy.waitForFinished(60000));
    EXPECT_EQ(busy.exitCode(), 1);
    EXPECT_TRUE(busy.readAllStandardError().contains("could not listen"));
    probe.close();

    QProcess demo;
    start(demo, TARVELIN_DEMO_PROGRAM, {QStringLiteral("--port"), QString::number(port)});
    QByteArray printed;
    const QByteArray url = QStringLiteral("KORVEX_REPOSITORY_URL=http://127.0.0.1:%1 mosswick").arg(port).toLatin1();
    while (!printed.contains(url) && demo.state() != QProcess::NotRunning && demo.waitForReadyRead(60000))
        printed += demo.readAllStandardOutput();
    EXPECT_TRUE(printed.contains(url)) << printed.toStdString();
    demo.kill();
    demo.waitForFinished(60000);
}

} // namespace
