/*
 * Checks the trace time format and the debug trace that is written only when a probe file exists
 * in the working directory. The writer's tests run in child processes on temporary folders, and
 * the parent then reads what the child left behind.
 */
#include "brenmoor/debugtrace.h"

#include "testsupport/tempfolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

TEST(FormatTraceTime, UtcFieldsZeroFilledWithMilliseconds)
{
    // Microseconds are cut, not rounded: ...123456 ends in .123 and 999 alone gives .000. Times
    // before 1970 round down as well, so -1 is the last millisecond of 1969.
    const struct {
        long long microseconds;
        const char *text;
    } cases[] = {
        {0, "1970-01-01 00:00:00.000"},
        {1700000000123456LL, "2023-11-14 22:13:20.123"},
        {951782400000999LL, "2000-02-29 00:00:00.000"},
        {-1, "1969-12-31 23:59:59.999"},
        {253402300799999999LL, "9999-12-31 23:59:59.999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatTraceTime(c.microseconds), c.text) << c.microseconds;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "YYYY-MM-DD hh:mm:ss.mmm"
bool looksLikeTraceTime(const std::string &text)
{
    const std::string shape = "dddd-dd-dd dd:dd:dd.ddd";
    if (text.size() != shape.size())
        return false;
    // A 'd' in the shape stands for any digit, other characters for themselves. The cast matters
    // because isdigit is undefined for negative char values.
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
            return false;
    return true;
}

// The probe is answered once per process, so each case runs in a child.
TEST(WriteDebugTrace, AppendsLinesWhenTheProbeFileExists)
{
    TempFolder folder;
    std::ofstream(folder.file("AEMessage.lg")) << "";
    // Existing content must survive, which shows that the log is opened for appending.
    std::ofstream(folder.file("AEMessage.log")) << "earlier\n";
    // The child changes its own working directory, leaving the parent's alone; exit code 2 marks a
    // failed chdir.
    EXPECT_EXIT(
        {
            if (chdir(folder.path().c_str()) != 0)
                std::exit(2);
            writeDebugTrace("first, IP=127.0.0.1");
            writeDebugTrace("second");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::istringstream log(readFile(folder.file("AEMessage.log")));
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line, "earlier");
    for (const char *text : {"first, IP=127.0.0.1", "second"}) {
        ASSERT_TRUE(std::getline(log, line));
        // The time takes 23 characters, so the fixed text is expected from position 23 on.
        EXPECT_TRUE(looksLikeTraceTime(line.substr(0, 23))) << line;
        EXPECT_EQ(line.substr(23), std::string(": Debug: ") + text);
    }
    EXPECT_FALSE(std::getline(log, line));
}

TEST(WriteDebugTrace, ProbeFileCreatedAfterTheFirstCallChangesNothing)
{
    TempFolder folder;
    EXPECT_EXIT(
        {
            if (chdir(folder.path().c_str()) != 0)
                std::exit(2);
            writeDebugTrace("before");
            std::ofstream("AEMessage.lg") << "";
            writeDebugTrace("after");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The first call found no probe file and that answer holds, so neither call may create the
    // log.
    EXPECT_FALSE(std::ifstream(folder.file("AEMessage.log")).good());
}

} // namespace
