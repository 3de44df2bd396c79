/*
 * Runs the signal helper as a child process and checks how it ended and what it left behind, since
 * the signals would otherwise hit the test program itself. runHelper passes the actions on the
 * command line, waits for the end and gathers exit status, both output streams and crash.log into
 * a HelperRun. The tests then compare these with the expected codes and texts. Each run gets a
 * fresh TempFolder, so text from one run cannot satisfy the checks of another.
 */
#include "core/tests/loggerfixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// Handed to posix_spawn, so the helper inherits this program's environment.
extern char **environ;

namespace {

// The doubled backslash leaves one for the regular expression, where it makes the dot literal.
const std::string kStampPattern = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}";

// A helper that could not be started leaves the defaults in place: exit code -1, signal 0, not
// hung.
struct HelperRun
{
    int exitCode = -1; // -1 when it did not exit normally
    int signal = 0;    // the signal that ended it, if one did
    bool hung = false; // still running at the deadline (then killed)
    std::string out, err, crash;
};

HelperRun runHelper(const TempFolder &folder, std::vector<std::string> actions)
{
    std::vector<std::string> args{KORVEX_SIGNAL_HELPER, folder.path()};
    args.insert(args.end(), actions.begin(), actions.end());
    // Points into the strings of args, so args must not change from here until the spawn. The list
    // has to end with a null pointer.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Output goes to files, so the helper cannot block on a full pipe while this side only polls
    // for its end.
    const std::string outPath = folder.file("out.txt"), errPath = folder.file("err.txt");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    HelperRun run;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns the error number itself; on failure there is no child to wait for.
    if (rc != 0)
        return run;
    int status = 0;
    // Generous deadline: only a helper that never ends reaches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // With WNOHANG, waitpid gives 0 as long as the child is still running.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.hung = true;
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After a timeout the ending signal is the SIGKILL sent above. It is not recorded, so only
    // hung tells of it.
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !run.hung)
        run.signal = WTERMSIG(status);
    run.out = readText(outPath);
    run.err = readText(errPath);
    run.crash = readText(folder.file("crash.log"));
    return run;
}

} // namespace

TEST(TerminationSignals, EachSignalEndsOrStopsAsItShould)
{
    // SIGINT and SIGTERM only request a stop, so the helper reaches its end and prints the flags.
    // The others end it with code 1 before that, hence null flags and empty output. SIGFPE is the
    // odd one: code 1, yet no crash log.
    struct Case
    {
        const char *action;
        int exitCode;
        const char *text;
        bool inCrashLog;
        const char *flags; // printed by the helper when it reaches the end
    } cases[] = {
        {"int", 0, "recieved sigint.", false, "terminating=1 stop=1\n"},
        {"term", 0, "recieved sigterm.", false, "terminating=1 stop=1\n"},
        {"segv", 1, "recieved sigsegv.", true, nullptr},
        {"abrt", 1, "recieved sigabrt.", true, nullptr},
        {"ill", 1, "recieved sigill.", true, nullptr},
        {"fpe", 1, "recieved sigfpe.", false, nullptr},
        {"abort", 1, "recieved sigabrt.", true, nullptr},
        {"fault", 1, "recieved sigsegv.", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        TempFolder folder;
        const HelperRun run = runHelper(folder, {c.action});
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The line carries two stamps, one before the program name and one after it.
        const std::string line = kStampPattern + ": helper: " + kStampPattern + ": " + c.text;
        // MatchesRegex must match the whole text, so the optional groups allow for other lines
        // around this one.
        EXPECT_THAT(run.err, MatchesRegex("(.*\n)?" + line + "\n(.*\n)?"));
        // The plugin is not called from a handler.
        EXPECT_THAT(run.out, Not(HasSubstr("plugin")));
        // The crash log must hold exactly two records: a stamp alone, then the line.
        if (c.inCrashLog)
            EXPECT_THAT(run.crash, MatchesRegex(kStampPattern + "\r\n" + line + "\r\n"));
        else
            EXPECT_EQ(run.crash, "");
        EXPECT_EQ(run.out, c.flags ? c.flags : "");
    }
}

TEST(TerminationSignals, ASecondSignalIsIgnored)
{
    TempFolder folder;
    // raise returns once the handler does, so the helper goes on to the next action and finally
    // prints its flags.
    const HelperRun run = runHelper(folder, {"int", "segv", "term", "abrt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "terminating=1 stop=1\n");
    EXPECT_THAT(run.err, HasSubstr("recieved sigint."));
    EXPECT_THAT(run.err, Not(HasSubstr("recieved sigsegv.")));
    EXPECT_THAT(run.err, Not(HasSubstr("recieved sigterm.")));
    EXPECT_EQ(run.crash, "");
}

TEST(TerminationSignals, OrdinaryLinesStillReachThePlugin)
{
    TempFolder folder;
    const HelperRun run = runHelper(folder, {"log1", "segv"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.out, MatchesRegex("plugin 1: " + kStampPattern + ": before\n"));
    const auto records = splitLines(run.crash, "\r\n");
    // The ordinary line is at index 1 and the signal's line at index 3, so the crash log also
    // holds what was logged before the crash. The plugin saw only the first of them.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_THAT(records[1], MatchesRegex(kStampPattern + ": helper: " + kStampPattern + ": before"));
    EXPECT_THAT(records[3], MatchesRegex(kStampPattern + ": helper: " + kStampPattern + ": recieved sigsegv."));
}

TEST(TerminationSignals, HandlerInstalledByTheProgramStillLogs)
{
    struct Case
    {
        const char *action;
        int exitCode;
        const char *text;
    } cases[] = {{"int", 0, "recieved sigint."}, {"segv", 1, "recieved sigsegv."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        TempFolder folder;
        // "own" makes the helper install the handler with std::signal, for SIGINT and SIGSEGV
        // alone, which is why only these two are tried.
        const HelperRun run = runHelper(folder, {"own", c.action});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_THAT(run.err, HasSubstr(std::string(": helper: ")));
        EXPECT_THAT(run.err, HasSubstr(c.text));
    }
}

// A real fault cannot be ignored: the faulting instruction runs again. After
// a first signal the process must end on it rather than spin for ever.
TEST(TerminationSignals, RealFaultAfterAStopRequestEndsTheProcess)
{
    TempFolder folder;
    // The raised "segv" is ignored and returns; the write to the protected page cannot be. Ending
    // by SIGSEGV instead of an exit code shows that the handler did not end the process with its
    // usual code 1.
    const HelperRun run = runHelper(folder, {"int", "segv", "fault"});
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.signal, SIGSEGV);
    EXPECT_THAT(run.err, HasSubstr("recieved sigint."));
    EXPECT_THAT(run.err, Not(HasSubstr("recieved sigsegv.")));
    EXPECT_EQ(run.out, "");
}
