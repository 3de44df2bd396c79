/*
 * Checks how command-line arguments become stored levels and how stored levels turn back into
 * arguments. parseLogOption() returns false for an argument it used as a log option and true for
 * one that is left to others; its flag decides whether the latter are collected. Levels are stored
 * by context path, with the empty path for the top context. The fixture clears them around each
 * test, but the list of other options keeps growing.
 */
#include "core/log/logmessage.h"
#include "core/tests/loggerfixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

using LogOptionsTest = LoggerFixture;

TEST_F(LogOptionsTest, ParseTable)
{
    // A level is one character, its value counted from '0', so ':' right after '9' gives 10. A
    // missing value or one of two characters, such as "66", falls back to 4. A bare argument
    // counts as a level from 0 to 7, so "8" is left over, and in "3=x" the part before the sign
    // decides.
    struct Case
    {
        const char *argument;
        bool result;
        const char *path; // nullptr: no option set
        int level;
    } cases[] = {
        {"0", false, "", 0},
        {"7", false, "", 7},
        {"8", true, nullptr, 0},
        {"--log-net", false, "net", 4},
        {"--log-net-link=6", false, "net-link", 6},
        {"--log-net-link=66", false, "net-link", 4},
        {"--log-x=", false, "x", 4},
        {"--log-y=:", false, "y", 10},
        {"--logx=5", true, nullptr, 0},
        {"name=value=more", true, nullptr, 0},
        {"plain", true, nullptr, 0},
        {"3=x", false, "", 3},
    };
    for (const Case &c : cases) {
        clearLogOptions();
        EXPECT_EQ(parseLogOption(c.argument, false), c.result) << c.argument;
        // No case expects -1, so a lookup that leaves the variable alone cannot pass by accident.
        int32_t level = -1;
        if (c.path) {
            ASSERT_TRUE(logOptionLevel(c.path, level)) << c.argument;
            EXPECT_EQ(level, c.level) << c.argument;
        } else {
            // Without a path there must be no stored option at all, so the list made from them
            // stays empty.
            std::vector<std::string> all;
            logOptionArguments(all);
            EXPECT_TRUE(all.empty()) << c.argument;
        }
    }
}

TEST_F(LogOptionsTest, DigitSetsTheTopContextAndRefreshes)
{
    LogContext a(LogContext::top(), "A");
    EXPECT_FALSE(parseLogOption("6", true));
    EXPECT_EQ(LogContext::top()->level(), 6);
    // a has no option of its own and follows the top context once the option is refreshed.
    EXPECT_EQ(a.level(), 6);
}

TEST_F(LogOptionsTest, OtherOptionsAreCollected)
{
    // Earlier tests may have left entries in this process-wide list, so the new ones are checked
    // relative to its old size.
    const auto namesBefore = otherOptionNames().size();
    EXPECT_TRUE(parseLogOption("--port=5000", true));
    EXPECT_TRUE(parseLogOption("verbose", true));
    EXPECT_TRUE(parseLogOption("8", true));
    // The result is still true, but with the flag off the argument is not collected: four calls
    // return true and three entries are added.
    EXPECT_TRUE(parseLogOption("skipped", false));
    EXPECT_FALSE(parseLogOption("--log-a=1", true));
    auto names = otherOptionNames();
    auto values = otherOptionValues();
    ASSERT_EQ(names.size(), namesBefore + 3);
    names.erase(names.begin(), names.begin() + namesBefore);
    values.erase(values.begin(), values.begin() + namesBefore);
    EXPECT_THAT(names, ElementsAre("--port", "verbose", "8"));
    // Names and values run in parallel by index. An argument without an equals sign gets an empty
    // value, so the two lists stay the same length.
    EXPECT_THAT(values, ElementsAre("5000", "", ""));
}

TEST_F(LogOptionsTest, ArgumentsListedInKeyOrder)
{
    setLogOptionLevel(10, "b", false);
    setLogOptionLevel(5, "", false);
    setLogOptionLevel(7, "a-c", false);
    std::vector<std::string> arguments{"keep"};
    logOptionArguments(arguments);
    // New arguments go behind the existing ones, sorted by path: "", "a-c", "b". The empty path is
    // written as a bare digit, and 10 becomes ':' again, so the list can be parsed back.
    EXPECT_THAT(arguments, ElementsAre("keep", "5", "--log-a-c=7", "--log-b=:"));
}
