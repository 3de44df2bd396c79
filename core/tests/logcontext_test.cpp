/*
 * Drives contexts, options, plugins and LogMessage together and checks the text that reaches
 * standard error, crash.log and a plugin. The top context is shared by the whole process, so the
 * fixture resets it around each test, while the tests hang their own short-lived contexts below
 * it. A context hands its level, prefix and plugin down to its children, and a LogMessage asks its
 * context whether and where a line goes. Messages are mostly temporaries, so a line is complete
 * when its statement ends, and the captured files can be read right after.
 */
#include "core/log/logmessage.h"
#include "core/tests/loggerfixture.h"

#include <gmock/gmock.h>

#include <thread>

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace {

// Matches 23 characters: 10 for the date, a space and 12 for the time with milliseconds. With the
// ": " behind it the rest of a line starts at offset 25, which is why tests cut with substr(25).
// The dot is escaped so that it matches just a dot.
const char kStamp[] = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}";

} // namespace

using LogContextTest = LoggerFixture;

TEST_F(LogContextTest, TopContextDefaults)
{
    LogContext *top = LogContext::top();
    EXPECT_EQ(top, LogContext::top());
    EXPECT_TRUE(top->isTop());
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(top->path(), "");
    EXPECT_EQ(top->prefix(), "");
    // 4 is the level in force when no option is stored, the state the fixture sets up.
    EXPECT_EQ(top->level(), 4);
    // A message passes when its level is not above the context's level: 4 passes at 4, and 5 does
    // not.
    EXPECT_TRUE(top->isEnabled(4));
    EXPECT_FALSE(top->isEnabled(5));
    EXPECT_TRUE(top->isLevel2Enabled(4));
    EXPECT_FALSE(top->isLevel2Enabled(5));
    // The limit for crash.log is separate from the context level: 2 passes and 3 does not,
    // although the context itself is at 4.
    EXPECT_TRUE(top->isCrashEnabled(2));
    EXPECT_FALSE(top->isCrashEnabled(3));
    // A null context turns off even level 0, so callers may pass one without a check of their own.
    EXPECT_FALSE(isLogEnabled(nullptr, 0));
}

TEST_F(LogContextTest, PrefixesFollowTheChainFlag)
{
    LogContext a(LogContext::top(), "A");
    LogContext b(&a, "B");
    LogContext c(&b, "C");
    EXPECT_EQ(a.prefix(), "A: ");
    EXPECT_EQ(b.prefix(), "A B: ");
    // Without the chain flag a context hands down just its own name, so "A" is lost here, one
    // level below b. The path still holds the full chain.
    EXPECT_EQ(c.prefix(), "B C: ");
    EXPECT_EQ(c.path(), "A-B-C");

    // The chain flag makes this context hand its whole prefix on, so its child d shows "A B C: "
    // where c above shows "B C: ". Paths ignore the flag.
    LogContext chained(&a, "B", true);
    LogContext d(&chained, "C");
    EXPECT_EQ(d.prefix(), "A B C: ");
    EXPECT_EQ(d.path(), "A-B-C");

    // A context without a name adds no segment: prefix, display name and path are all those of its
    // parent.
    LogContext unnamed(&b);
    EXPECT_EQ(unnamed.prefix(), b.prefix());
    EXPECT_EQ(unnamed.displayName(), b.displayName());
    EXPECT_EQ(unnamed.path(), "A-B");

    // Children are listed in creation order and direct ones alone count: c and unnamed belong to
    // b, and d belongs to chained.
    EXPECT_THAT(a.children(), ElementsAre(&b, &chained));
}

TEST_F(LogContextTest, NumberedAndRenamedContexts)
{
    LogContext a(nullptr, "A"); // a null parent means the top context
    EXPECT_EQ(a.parent(), LogContext::top());
    // The number follows the name after a space, so 3 and "link" give "link 3". With no name
    // given, as for bare below, the number stands alone.
    LogContext link(&a, 3, false, "link");
    EXPECT_EQ(link.name(), "link 3");
    EXPECT_EQ(link.prefix(), "A link 3: ");
    LogContext bare(&a, 12, false);
    EXPECT_EQ(bare.prefix(), "A 12: ");
    // With true as the third argument the prefix stays that of the parent, "A: ", while the path
    // still gains the segment "x 5".
    LogContext kept(&a, 5, true, "x");
    EXPECT_EQ(kept.prefix(), "A: ");
    EXPECT_EQ(kept.path(), "A-x 5");

    // Display changes touch the prefix alone. The name stays "link 3", so options stored under the
    // path keep matching.
    link.setDisplayNumber("peer", 7);
    EXPECT_EQ(link.prefix(), "A peer 7: ");
    EXPECT_EQ(link.name(), "link 3");
    // The true flag hides the context's own part again, so the prefix falls back to "A: " in spite
    // of the new display name.
    link.setDisplayName("solo", true);
    EXPECT_EQ(link.prefix(), "A: ");

    LogContext top2(nullptr, "");
    EXPECT_EQ(top2.prefix(), ""); // empty display keeps the previous (empty) prefix
}

TEST_F(LogContextTest, OptionsReachContextsAndDescendants)
{
    LogContext a(LogContext::top(), "A");
    LogContext b(&a, "B");
    LogContext c(&b, "C");
    LogContext d(&c, "D");
    LogContext e(&d, "E");
    // Stores a level for the full path first; e then looks it up through the explicit
    // refreshLevel().
    setLogOptionLevel(2, "A-B-C-D-E", false);
    e.refreshLevel();
    EXPECT_EQ(e.level(), 2);

    // The result false means that the argument was used up as a log option. The refresh reaches c,
    // which matches the path, and d, which has no option and inherits 7. b lies above the path and
    // keeps 4.
    EXPECT_TRUE(parseLogOption("--log-A-B-C=7", true) == false);
    EXPECT_EQ(c.level(), 7);
    EXPECT_EQ(d.level(), 7);
    EXPECT_EQ(e.level(), 2); // its own option wins
    EXPECT_EQ(b.level(), 4);

    // Options given before a context exists apply once it is named.
    setLogOptionLevel(6, "A-late", false);
    LogContext late(&a, "late");
    EXPECT_EQ(late.level(), 6);

    // setLevel() also stores the level as an option under the context's path, which is why "A-B"
    // can be looked up below while "A" has none. c has an option of its own and stays at 7.
    b.setLevel(1);
    EXPECT_EQ(b.level(), 1);
    EXPECT_EQ(c.level(), 7);
    int32_t level = 0;
    EXPECT_TRUE(logOptionLevel("A-B", level));
    EXPECT_EQ(level, 1);
    EXPECT_FALSE(logOptionLevel("A", level));
}

TEST_F(LogContextTest, DestroyedContextLeavesItsParent)
{
    LogContext a(LogContext::top(), "A");
    {
        // The inner block ends b's life while a goes on, so a must have dropped its pointer to b
        // by the next check.
        LogContext b(&a, "B");
        EXPECT_EQ(a.children().size(), 1u);
    }
    EXPECT_TRUE(a.children().empty());
    // Created on the heap because stack objects die in reverse order, and here the parent has to
    // go before its child.
    auto *parent = new LogContext(&a, "P");
    LogContext child(parent, "C");
    delete parent; // a parent that goes first must not leave a dangling link
    EXPECT_EQ(child.parent(), nullptr);
    // The path is worked out again without the lost ancestors, so "A-P-C" shrinks to "C".
    EXPECT_EQ(child.path(), "C");
}

TEST_F(LogContextTest, TopLineShapeOnStandardError)
{
    LogMessage(1) << "first";
    setProgramName("prog");
    LogMessage(LogContext::top(), 4) << "second";
    LogContext a(LogContext::top(), "A");
    LogMessage(&a, 3) << "third";
    const auto lines = splitLines(errorText());
    ASSERT_EQ(lines.size(), 3u);
    const std::string s = kStamp;
    // The empty program name still gets its separator, hence ": : " between the two stamps.
    EXPECT_THAT(lines[0], MatchesRegex(s + ": : " + s + ": first"));
    EXPECT_THAT(lines[1], MatchesRegex(s + ": prog: " + s + ": second"));
    // A context below the top prints its prefix behind the second stamp, and the program name is
    // left out although it is set by now.
    EXPECT_THAT(lines[2], MatchesRegex(s + ": " + s + ": A: third"));
    // The same stamp twice.
    EXPECT_EQ(lines[2].substr(0, 23), lines[2].substr(25, 23));
}

TEST_F(LogContextTest, LevelsDecideWhereALineGoes)
{
    auto plugin = std::make_shared<CollectingPlugin>();
    LogContext a(LogContext::top(), "A");
    // Set before b is created, so b takes the plugin over from its parent.
    a.setPlugin(plugin);
    LogContext b(&a, "B");
    // The mark shows up as flags 1 on the lines b sends to the plugin; lines from a carry 0.
    b.mark();
    EXPECT_EQ(b.plugin(), plugin);

    // 5 is above the level 4 of a, so this line reaches no output, and three of the four messages
    // remain in both lists below.
    LogMessage(&a, 5) << "too detailed";
    LogMessage(&a, 4) << "note";
    LogMessage(&b, 2) << "severe";
    LogMessage(&b, 3) << "failure";

    const auto errorLines = splitLines(errorText());
    ASSERT_EQ(errorLines.size(), 3u);
    EXPECT_THAT(errorLines[0], MatchesRegex(std::string(".*: A: note")));

    const auto lines = plugin->lines();
    ASSERT_EQ(lines.size(), 3u);
    // The plugin gets the line with a single stamp, unlike standard error, which shows two.
    EXPECT_THAT(lines[0].text, MatchesRegex(std::string(kStamp) + ": A: note"));
    EXPECT_EQ(lines[0].level, 4);
    EXPECT_EQ(lines[0].flags, 0u);
    EXPECT_THAT(lines[1].text, MatchesRegex(std::string(kStamp) + ": A B: severe"));
    EXPECT_EQ(lines[1].level, 2);
    EXPECT_EQ(lines[1].flags, 1u);

    // Only the level-2 line reaches crash.log: a fresh stamp, CR LF, the
    // standard-error line, CR LF.
    const std::string crash = crashText();
    const auto records = splitLines(crash, "\r\n");
    // One crash entry splits into two records, the stamp and the line, so two records mean one
    // entry.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_THAT(records[0], MatchesRegex(kStamp));
    EXPECT_EQ(records[1], errorLines[1]);
    // splitLines() gives the same result with or without a final separator, so the closing CR LF
    // needs its own check.
    EXPECT_EQ(crash.substr(crash.size() - 2), "\r\n");
}

TEST_F(LogContextTest, CrashLogGoesToTheWorkingDirectoryWithoutFolder)
{
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // With an empty logging folder crash.log lands in the working directory, so the test moves to
    // the folder that crashText() reads.
    ASSERT_EQ(chdir(m_folder.path().c_str()), 0);
    setLoggingFolder("");
    LogMessage(1) << "fatal";
    LogMessage(1) << "again";
    // The working directory belongs to the whole process; later tests and the removal of the
    // temporary folder rely on it being put back.
    ASSERT_EQ(chdir(saved), 0);
    // Two messages with two records each make 4, which also shows that the second message is
    // appended and does not overwrite the first.
    EXPECT_EQ(splitLines(crashText(), "\r\n").size(), 4u);
}

TEST_F(LogContextTest, DisabledLineFormatsNothing)
{
    int evaluated = 0;
    // Counts its calls, which shows whether the macro evaluates the streamed operands at all.
    auto costly = [&] {
        ++evaluated;
        return std::string("x");
    };
    LogContext a(LogContext::top(), "A");
    {
        // Named so that it can be asked for its state. The block ends it before the lines are
        // counted.
        LogMessage m(&a, 5);
        EXPECT_FALSE(m.isEnabled());
        m << "text" << 5;
    }
    LogMessage nullContext(nullptr, 0);
    EXPECT_FALSE(nullContext.isEnabled());
    // A plain LogMessage would still call costly() for a disabled level; the macro must skip the
    // whole expression.
    KORVEX_LOG(&a, 6) << costly();
    EXPECT_EQ(evaluated, 0);
    KORVEX_LOG(&a, 4) << costly();
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(splitLines(errorText()).size(), 1u);
}

TEST_F(LogContextTest, StreamedValues)
{
    auto plugin = std::make_shared<CollectingPlugin>();
    LogContext a(LogContext::top(), "A");
    a.setPlugin(plugin);
    // Bytes print as two hex digits, each followed by a space. That is why 12 is streamed without
    // a separator and still comes out as "7b 12".
    const unsigned char bytes[] = {0x0a, 0xff, 0x00, 0x7b};
    LogMessage(&a, 4) << int16_t(-3) << " " << uint16_t(65535) << " " << int32_t(-7) << " "
                      << uint32_t(4000000000u) << " " << int64_t(-9000000000LL) << " "
                      << uint64_t(18000000000000000000ULL) << " " << true << false << " "
                      << std::string("s") << " " << LogBytes{bytes, 4} << 12;
    // A null pointer prints nothing, even with a length of 3.
    LogMessage(&a, 4) << LogBytes{nullptr, 3} << "|";
    const auto lines = plugin->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.substr(25),
              "A: -3 65535 -7 4000000000 -9000000000 18000000000000000000 10 s 0a ff 00 7b 12");
    EXPECT_EQ(lines[1].text.substr(25), "A: |");
}

TEST_F(LogContextTest, PluginReachesDescendantsAndThrowingPluginIsContained)
{
    struct Throwing : LogContext::LoggerPlugin
    {
        // Throws an int, so a handler for std::exception alone would not contain it.
        void write(const std::string &, int32_t, uint32_t) override { throw 1; }
    };
    LogContext a(LogContext::top(), "A");
    LogContext b(&a, "B");
    // b exists already, so the plugin has to be pushed down to it; c, created later, copies it
    // from its parent.
    a.setPlugin(std::make_shared<Throwing>());
    EXPECT_NE(b.plugin(), nullptr);
    LogMessage(&b, 4) << "survives";
    LogContext c(&b, "C");
    EXPECT_EQ(c.plugin(), b.plugin()); // copied at creation
    // Clearing travels down the same way as setting, so b loses its plugin too.
    a.setPlugin(nullptr);
    EXPECT_EQ(b.plugin(), nullptr);
}

TEST_F(LogContextTest, Timings)
{
    auto plugin = std::make_shared<CollectingPlugin>();
    LogContext a(LogContext::top(), "A");
    a.setPlugin(plugin);
    a.startTiming("x");
    a.stopTiming("x"); // level 4: ignored
    a.setLevel(7);
    // Shows that the pair timed at level 4 left no total behind.
    a.reportTimings(); // empty totals: the prefix alone
    a.startTiming("x");
    a.stopTiming("x");
    a.startTiming("x");
    a.stopTiming("x");
    a.startTiming("b");
    a.stopTiming("b");
    a.reportTimings();
    a.reportTimings(); // totals were cleared
    const auto lines = plugin->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.substr(25), "A: ");
    EXPECT_EQ(lines[0].level, 7);
    // Sections are listed by name, b before x, although x was timed first. The number in brackets
    // counts the start and stop pairs, two for x.
    EXPECT_THAT(lines[1].text.substr(25), MatchesRegex("A: \\[b\\]:0 ms \\(1\\), \\[x\\]:0 ms \\(2\\), "));
    EXPECT_EQ(lines[2].text.substr(25), "A: ");
}

TEST_F(LogContextTest, ConcurrentLinesStayWhole)
{
    auto plugin = std::make_shared<CollectingPlugin>();
    // Set on the top context before the workers are created, so that each of them copies it.
    LogContext::top()->setPlugin(plugin);
    constexpr int kThreads = 4, kLines = 50;
    // Held by pointer because a context is linked to its parent by address and must not move when
    // the vector grows.
    std::vector<std::unique_ptr<LogContext>> contexts;
    for (int t = 0; t < kThreads; ++t)
        contexts.push_back(std::make_unique<LogContext>(LogContext::top(), t, false, "worker"));
    std::vector<std::thread> threads;
    // Long lines make it likely that a write done in pieces would be broken up by another thread
    // and fail the pattern.
    const std::string filler(300, 'z');
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                LogMessage(contexts[t].get(), 2) << "line " << i << " " << filler;
        });
    // The joins come before any output is read, so the counts below are final.
    for (auto &th : threads)
        th.join();
    const auto line = MatchesRegex(std::string(kStamp) + ": " + kStamp + ": worker [0-3]: line [0-9]+ z{300}");
    const auto errorLines = splitLines(errorText());
    ASSERT_EQ(errorLines.size(), size_t(kThreads * kLines));
    for (const auto &l : errorLines)
        ASSERT_THAT(l, line);
    const auto records = splitLines(crashText(), "\r\n");
    // 4 threads with 50 lines give 200 entries, each a stamp and a line, so 400 records. Level 2
    // sends every line to crash.log as well.
    ASSERT_EQ(records.size(), size_t(2 * kThreads * kLines));
    // Even indexes hold the stamps, odd ones the lines.
    for (size_t i = 1; i < records.size(); i += 2)
        ASSERT_THAT(records[i], line);
    EXPECT_EQ(plugin->lines().size(), size_t(kThreads * kLines));
}
