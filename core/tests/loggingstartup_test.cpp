/*
 * Runs the complete logging start-up, including the Qt application object, and reads back the log
 * file it writes. StartupTest first changes into a temporary directory, because the log file is
 * looked up there by relative name; the file has to exist beforehand for any output to be written.
 * start() builds the argument array and calls startLogging(), and TearDown() stops logging before
 * it leaves the directory. The first test needs none of this and checks the name rule alone.
 */
#include "core/log/logcontext.h"
#include "core/log/logoptions.h"
#include "core/log/logsettings.h"
#include "core/qt/loggingstartup.h"
#include "core/tests/loggerfixture.h"
#include "core/util/fileutils.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDebug>

using ::testing::Contains;
using ::testing::Pair;

namespace {

// Runs the start-up in a private working directory with the given
// arguments; the argument storage outlives the application object.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(m_savedDir, sizeof m_savedDir), nullptr);
        ASSERT_EQ(chdir(m_folder.path().c_str()), 0);
    }
    void TearDown() override
    {
        // Also runs after a test that has already stopped logging, so stopLogging() must cope with
        // a second call.
        stopLogging();
        ASSERT_EQ(chdir(m_savedDir), 0);
        // Options, level, program name and folder are global to the process and would leak into
        // the next test.
        setLogOptionLevel(4, "", true);
        clearLogOptions();
        setProgramName("");
        setLoggingFolder("");
    }
    // Builds what main() would receive. The strings, the pointers and the count are members
    // because QCoreApplication keeps referring to argc and argv after its constructor returns.
    void start(std::vector<std::string> arguments, const std::string &name = std::string())
    {
        m_arguments = std::move(arguments);
        m_argv.clear();
        for (auto &a : m_arguments)
            m_argv.push_back(a.data());
        // argv ends with a null pointer, which argc does not count.
        m_argv.push_back(nullptr);
        m_argc = static_cast<int>(m_arguments.size());
        startLogging(m_argc, m_argv.data(), name);
    }

    TempFolder m_folder;
    char m_savedDir[4096];
    std::vector<std::string> m_arguments;
    std::vector<char *> m_argv;
    int m_argc = 0;
};

} // namespace

TEST(LoggingStartup, ProgramNameFromFirstArgument)
{
    // The extension is cut at the last dot behind the last backslash: "x.tar.gz" gives "x.tar",
    // while the dot in "a.b\\c" belongs to the folder and "c" stays whole.
    struct Case
    {
        const char *argument, *name;
    } cases[] = {
        {"C:\\tools\\prog.exe", "prog"},
        {"prog.exe", "prog"},
        {"/opt/tools/prog.exe", "prog.exe"}, // forward slashes keep the extension
        {"/opt/tools/prog", "prog"},
        {"prog", "prog"},
        {"a.b\\c", "c"},
        {"x.tar.gz", "x.tar"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(programNameFromArgument(c.argument), c.name) << c.argument;
}

TEST_F(StartupTest, ExistingLogFileTakesDebugOutput)
{
    // The old content must be gone at the end, because the whole file is compared and starts with
    // the start-up line.
    ASSERT_TRUE(writeFile("prog.log", std::vector<char>{'o', 'l', 'd'}, false));
    // Mixes the kinds of argument: a level for one path, a foreign option, "3" as the top level,
    // and "8", which is no valid level and ends up with the other options.
    start({"/opt/tools/prog.exe", "--log-net-link=6", "--port=5000", "3", "8"});
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(programName(), "prog.exe");
    EXPECT_EQ(loggingFolder(), QCoreApplication::applicationDirPath().toStdString() + "/");
    EXPECT_EQ(loggingFolder(), applicationFolder());
    EXPECT_EQ(crashLogPath(), loggingFolder() + "crash.log");
    int32_t level = 0;
    ASSERT_TRUE(logOptionLevel("net-link", level));
    EXPECT_EQ(level, 6);
    EXPECT_EQ(LogContext::top()->level(), 3);
    const auto names = otherOptionNames();
    const auto values = otherOptionValues();
    // The collected options are never reset between tests, so earlier entries may come first and
    // the checks count from the end.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "--port");
    EXPECT_EQ(values[values.size() - 2], "5000");
    EXPECT_EQ(names.back(), "8");

    qDebug() << "from qt";
    writeLogFileLine(QStringLiteral("direct"));
    processApplicationEvents();
    // Both routes, Qt messages and direct lines, end in the same file in call order, each line
    // closed with CR LF.
    EXPECT_EQ(readText("prog.log"),
              "Starting logging!\r\n"
              "my arguments: (\"/opt/tools/prog.exe\", \"--log-net-link=6\", \"--port=5000\", \"3\", "
              "\"8\")\r\n"
              "from qt\r\ndirect\r\n");

    stopLogging();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // Must neither crash nor reach the file, although the application object is gone.
    qDebug() << "after stop";
    writeLogFileLine(QStringLiteral("after stop"));
    EXPECT_EQ(readText("prog.log").find("after stop"), std::string::npos);
}

TEST_F(StartupTest, NoLogFileMeansNoFile)
{
    // A name passed in wins over the one derived from the first argument.
    start({"C:\\tools\\prog.exe"}, "given");
    EXPECT_EQ(programName(), "given");
    qDebug() << "nowhere";
    writeLogFileLine(QStringLiteral("nowhere"));
    // Neither the given name nor the derived one may cause a file to be created.
    EXPECT_FALSE(canRead("given.log"));
    EXPECT_FALSE(canRead("prog.log"));
}

TEST_F(StartupTest, ExeIsDroppedFromTheLogFileName)
{
    // An empty file is enough to switch file logging on; its existence counts, not its content.
    ASSERT_TRUE(writeFile("tool.log", std::vector<char>{}, false));
    start({"/x/tool.exe"});
    // 17 characters of text plus CR LF make 19. The program name keeps ".exe" with forward
    // slashes, but the log file name does not.
    EXPECT_EQ(readText("tool.log").substr(0, 19), "Starting logging!\r\n");
}
