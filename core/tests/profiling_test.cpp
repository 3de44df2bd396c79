/*
 * Exercises the named time and memory counters and the text made from them. The counters are
 * global, so the test class clears them before and after each test. Times enter either through
 * start and stop pairs, which ProfileScope ties to a block, or directly in nanoseconds through
 * addTime(), which gives exact totals to compare. reportText() builds the list and report() sends
 * it through Qt's message handler.
 */
#include "core/qt/profilescope.h"
#include "core/qt/profiling.h"

#include <gmock/gmock.h>

#include <QString>
#include <QStringList>

using ::testing::MatchesRegex;

namespace {

// Global because qInstallMessageHandler() takes a plain function pointer, which cannot carry any
// state.
QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext &, const QString &message) { g_messages << message; }

class ProfilingTest : public ::testing::Test
{
protected:
    void SetUp() override { Profiling::clear(); }
    void TearDown() override { Profiling::clear(); }
    std::string text() const { return Profiling::reportText().toStdString(); }
};

} // namespace

TEST_F(ProfilingTest, NestedScopesCountTwice)
{
    {
        ProfileScope outer(QStringLiteral("paste"));
        // Both scopes use one name, so timers must be kept per start: the inner stop may not end
        // the outer timer, and the count is 2.
        ProfileScope inner(QStringLiteral("paste"));
    }
    EXPECT_THAT(text(), MatchesRegex("\\[paste\\]:[0-9]+ ms \\(2\\)"));
}

TEST_F(ProfilingTest, StopWithoutStartChangesNothing)
{
    // A stop that finds no open timer must not even create an entry with a count of zero.
    Profiling::stop(QStringLiteral("x"));
    EXPECT_EQ(text(), "");
}

TEST_F(ProfilingTest, TotalsTruncateToWholeMilliseconds)
{
    // The sum is 2999999 ns and prints as 2 ms, where rounding would give 3. For the same reason
    // the 999999 ns below print as 0.
    Profiling::addTime(QStringLiteral("b"), 1999999);
    Profiling::addTime(QStringLiteral("b"), 1000000);
    Profiling::addTime(QStringLiteral("A"), 999999);
    Profiling::addTime(QStringLiteral("%2"), 5000000); // a name is never read as a place marker
    Profiling::memoryStart(QStringLiteral("m"));
    Profiling::memoryStop(QStringLiteral("m"));
    // Names sort by character code, so '%' comes before 'A' and 'A' before 'b'. The memory counter
    // follows the times and shows bytes.
    EXPECT_EQ(text(), "[%2]:5 ms (1), [A]:0 ms (1), [b]:2 ms (2), [m]:0 bytes (1)");
}

TEST_F(ProfilingTest, StartWithResetDropsEarlierTotalsAndTimers)
{
    // An earlier total of 10^10 ms (11 digits): the timed pair that follows
    // takes far less however loaded the machine is.
    Profiling::addTime(QStringLiteral("s"), 10000000000000000LL);
    Profiling::start(QStringLiteral("s"));
    // The reset drops the total of 10^10 ms, its count and the timer still open from the line
    // above, then starts a new timer.
    Profiling::start(QStringLiteral("s"), true);
    Profiling::stop(QStringLiteral("s"));
    Profiling::stop(QStringLiteral("s")); // the first timer was dropped
    // At most 7 digits cannot match the old 11-digit total, and the count 1 shows that the second
    // stop added nothing.
    EXPECT_THAT(text(), MatchesRegex("\\[s\\]:[0-9]{1,7} ms \\(1\\)"));
    Profiling::clearSection(QStringLiteral("s"));
    EXPECT_EQ(text(), "");
}

TEST_F(ProfilingTest, ReportIsOneDebugLineAndKeepsCounters)
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // With no counters the line is still sent, with just its heading.
    Profiling::report();
    Profiling::addTime(QStringLiteral("v"), 3000000);
    Profiling::report();
    // Put back before the assertions, because a failing ASSERT leaves the function and would keep
    // collect() installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_messages.size(), 2);
    EXPECT_EQ(g_messages[0].toStdString(), "profiling:  ");
    EXPECT_EQ(g_messages[1].toStdString(), "profiling:  [v]:3 ms (1)");
    // Reporting does not reset anything; the total is still there afterwards.
    EXPECT_EQ(text(), "[v]:3 ms (1)");
}
