/*
 * Checks a time stamp kept as a signed count of microseconds from the start of 1970 in UTC: its
 * arithmetic, text forms, calendar conversion, time-of-day moves and local offset. Expected
 * results are fixed counts and texts, or come from the C library. Many calendar tests build their
 * stamps with utc(), which relies on fromCalendar; a known count for one date anchors that. The
 * offset is computed once per process, so the zone tests start this program again as a child with
 * TZ already set.
 */
#include "core/time/timestamp.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <limits>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Kept in 64 bits because an hour is 3600000000 microseconds, too many for a 32-bit int.
constexpr int64_t kSecond = 1000000;
constexpr int64_t kHour = 3600 * kSecond;

// std::tm counts years from 1900 and months from 0, so 1 March 2017 becomes tm_year 117 and tm_mon
// 2.
TimeStamp utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int ms = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    TimeStamp t;
    t.fromCalendar(tm, ms);
    return t;
}

} // namespace

TEST(TimeStamp, ConstructorsAndArithmetic)
{
    EXPECT_EQ(TimeStamp().microseconds(), 0);
    // false gives the zero stamp; true reads the clock, as later tests use it.
    EXPECT_EQ(TimeStamp(false).microseconds(), 0);
    EXPECT_FALSE(TimeStamp().isNonZero());
    EXPECT_EQ(TimeStamp(int32_t(3)).microseconds(), 3 * kSecond);
    // The lowest 32-bit value is written as a difference because 2147483648 does not fit an int.
    // The seconds must be widened before they are multiplied.
    EXPECT_EQ(TimeStamp(int32_t(-2147483647 - 1)).microseconds(), -2147483648LL * kSecond);
    EXPECT_EQ(TimeStamp(0.005).microseconds(), 5000);
    // Fractions are cut towards zero, not rounded: -1.5 microseconds gives -1, and 1999999.9 gives
    // 1999999.
    EXPECT_EQ(TimeStamp(-0.0000015).microseconds(), -1);
    EXPECT_EQ(TimeStamp(1.9999999).microseconds(), 1999999);

    TimeStamp a = TimeStamp::fromMicroseconds(10), b = TimeStamp::fromMicroseconds(3);
    EXPECT_EQ((a - b).microseconds(), 7);
    EXPECT_EQ((a + b).microseconds(), 13);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a >= a);
    EXPECT_TRUE(a.isNonZero());
    EXPECT_EQ(TimeStamp::fromMilliseconds(7).microseconds(), 7000);
}

TEST(TimeStamp, NowFollowsTheSystemClock)
{
    // time() reads a coarse clock that may lag a tick behind, so compare
    // with the same clock at full resolution.
    const auto micros = [] {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * kSecond + ts.tv_nsec / 1000;
    };
    // The two readings enclose the stamp, so the order of these three lines matters. Both bounds
    // may equal the stamp when all fall within one microsecond.
    const int64_t before = micros();
    const TimeStamp now(true);
    const int64_t after = micros();
    EXPECT_GE(now.microseconds(), before);
    EXPECT_LE(now.microseconds(), after);
}

TEST(TimeStamp, TextForms)
{
    // Text goes down to the earlier millisecond or second and never rounds up: 999999 microseconds
    // reads .999, and -1 reads as the last millisecond of 1969. Cutting towards zero would wrongly
    // give 1970 there.
    struct Case
    {
        int64_t us;
        bool ms, date;
        const char *text;
    } cases[] = {
        {0, true, true, "1970-01-01 00:00:00.000"},
        {0, false, true, "1970-01-01 00:00:00"},
        {0, true, false, "00:00:00.000"},
        {0, false, false, "00:00:00"},
        {1500, true, true, "1970-01-01 00:00:00.001"},
        {999999, true, false, "00:00:00.999"},
        {1488375731250000, true, true, "2017-03-01 13:42:11.250"},
        {1488375731250000, true, false, "13:42:11.250"},
        {1488375731250000, false, true, "2017-03-01 13:42:11"},
        {-1, true, true, "1969-12-31 23:59:59.999"},
        {-kSecond, false, true, "1969-12-31 23:59:59"},
        {951782400LL * kSecond, false, true, "2000-02-29 00:00:00"},
        {253402300799LL * kSecond + 999999, true, true, "9999-12-31 23:59:59.999"},
        {-62135596800LL * kSecond, false, true, "0001-01-01 00:00:00"},
    };
    for (const Case &c : cases) {
        const TimeStamp t = TimeStamp::fromMicroseconds(c.us);
        EXPECT_EQ(t.toText(c.ms, c.date), c.text) << c.us;
    }
}

TEST(TimeStamp, TextMatchesTheCLibrary)
{
    // Round trip against gmtime_r for a spread of values.
    for (int64_t s = -86400LL * 800; s < 86400LL * 365 * 500; s += 86400LL * 97 + 3601 * 7 + 13) {
        // The step is 97 days and 25220 seconds, so date, weekday and time of day all shift from
        // one value to the next. The range starts about 800 days before 1970, which covers
        // negative counts.
        const time_t tt = static_cast<time_t>(s);
        std::tm expected;
        gmtime_r(&tt, &expected);
        char buf[64];
        strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &expected);
        // The added 123456 microseconds must not alter the seconds, for negative values of s
        // either.
        const TimeStamp t = TimeStamp::fromMicroseconds(s * kSecond + 123456);
        ASSERT_EQ(t.toText(false, true), buf) << s;
        // Skips the 11 characters of the date and the space after it; this holds because the years
        // tried here have four digits.
        ASSERT_EQ(t.toText(true, false), std::string(buf + 11) + ".123");
        const std::tm got = t.toCalendar();
        ASSERT_EQ(got.tm_wday, expected.tm_wday) << s;
        ASSERT_EQ(got.tm_yday, expected.tm_yday) << s;
        TimeStamp back;
        back.fromCalendar(got, 123);
        // std::tm has no field for milliseconds, so they are passed separately, and the last 456
        // microseconds are lost.
        ASSERT_EQ(back.microseconds(), s * kSecond + 123000);
    }
}

// Stamps received from a peer may hold any count: arithmetic wraps like the
// 64-bit counts, and the text form works at both ends of the range.
TEST(TimeStamp, ExtremeCountsStayDefined)
{
    const TimeStamp lowest = TimeStamp::fromMicroseconds(std::numeric_limits<int64_t>::min());
    const TimeStamp highest = TimeStamp::fromMicroseconds(std::numeric_limits<int64_t>::max());
    const TimeStamp one = TimeStamp::fromMicroseconds(1);
    EXPECT_EQ((highest + one), lowest);
    EXPECT_EQ((lowest - one), highest);
    TimeStamp t = highest;
    t += one;
    EXPECT_EQ(t, lowest);
    t -= one;
    EXPECT_EQ(t, highest);
    // Subtracting the lowest count from a positive one goes past the top of the range and wraps to
    // a negative count.
    const TimeStamp offset = TimeStamp::now() - lowest;
    EXPECT_LT(offset.microseconds(), 0);

    // Years outside four digits are written in full, with a minus sign where needed.
    EXPECT_EQ(highest.toText(true, true), "294247-01-10 04:00:54.775");
    EXPECT_EQ(lowest.toText(true, true), "-290308-12-21 19:59:05.224");
    EXPECT_EQ(lowest.toCalendar().tm_year, -290308 - 1900);

    // One of the two shifts may leave the range, depending on the zone; since both wrap, they
    // still cancel exactly.
    TimeStamp shifted = lowest;
    shifted.toUtc();
    shifted.toLocal();
    EXPECT_EQ(shifted, lowest);
    // Neither result is compared from here on. The calls are only run at the ends of the range,
    // where moving to another day could overflow.
    TimeStamp farAway = lowest;
    farAway.setTimeOfDay(0, 0, 0, 0, TimeStamp::now());
    TimeStamp farAhead = highest;
    farAhead.setTimeOfDay(23, 59, 59, 999, TimeStamp::fromMicroseconds(0));
}

TEST(TimeStamp, FormatTextIntoSmallBuffer)
{
    char buf[6];
    // Six bytes hold five characters and the closing NUL. The result counts what was written, not
    // the 23 characters of the full text.
    const std::size_t n = TimeStamp().formatText(buf, sizeof buf, true, true);
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "1970-");
}

TEST(TimeStamp, CalendarEdgeDates)
{
    // Century years decide the leap rule: 1600, 2000 and 2400 divide by 400 and have a 29
    // February, 2100 does not. The dates before 1970 give negative counts.
    struct Case
    {
        int year, month, day;
    } cases[] = {{2000, 2, 29}, {2100, 3, 1}, {2100, 2, 28}, {1970, 1, 1}, {1969, 12, 31},
                 {1600, 2, 29}, {2400, 2, 29}, {1, 1, 1}, {2038, 1, 19}};
    for (const Case &c : cases) {
        const TimeStamp t = utc(c.year, c.month, c.day, 12, 34, 56, 789);
        const std::tm tm = t.toCalendar();
        EXPECT_EQ(tm.tm_year + 1900, c.year);
        EXPECT_EQ(tm.tm_mon + 1, c.month);
        EXPECT_EQ(tm.tm_mday, c.day);
        EXPECT_EQ(tm.tm_hour, 12);
        EXPECT_EQ(tm.tm_min, 34);
        EXPECT_EQ(tm.tm_sec, 56);
        TimeStamp back;
        back.fromCalendar(tm, 789);
        EXPECT_EQ(back, t) << c.year << "-" << c.month << "-" << c.day;
    }
    // 2100 is no leap year: the day after 28 February is 1 March.
    EXPECT_EQ((utc(2100, 3, 1) - utc(2100, 2, 28)).microseconds(), 24 * kHour);
    // 2000 is a leap year, so 29 February lies between the two dates and they are two days apart.
    EXPECT_EQ((utc(2000, 3, 1) - utc(2000, 2, 28)).microseconds(), 48 * kHour);
    // Weekdays count from Sunday as 0, so 4 is Thursday. The day before has a negative count and
    // must still come out within 0 to 6.
    EXPECT_EQ(utc(1970, 1, 1).toCalendar().tm_wday, 4);
    EXPECT_EQ(utc(1969, 12, 31).toCalendar().tm_wday, 3);
    // Days of the year count from 0, so 365 is the 366th day of a leap year.
    EXPECT_EQ(utc(2000, 12, 31).toCalendar().tm_yday, 365);
    EXPECT_EQ(utc(2017, 3, 1, 13, 42, 11, 250).microseconds(), 1488375731250000);
}

TEST(TimeStamp, FromCalendarIgnoresWeekdayAndCarriesMonths)
{
    // Month 14 is one year and two months on, which turns 2017 into March 2018. The weekday and
    // day of the year contradict the date, and the daylight-saving flag would shift the hour if it
    // were used; the expected midnight shows that none of them counts.
    std::tm tm{};
    tm.tm_year = 117;
    tm.tm_mon = 14; // March of the following year
    tm.tm_mday = 1;
    tm.tm_wday = 6;
    tm.tm_yday = 200;
    tm.tm_isdst = 1;
    TimeStamp t;
    t.fromCalendar(tm, 0);
    EXPECT_EQ(t.toText(false, true), "2018-03-01 00:00:00");
}

TEST(TimeStamp, SetTimeOfDayMovesTowardsNow)
{
    // The time is first set on the value's own date, then moved by a day towards now if it lies
    // twelve hours or more away. In the first case, 00:10 on 1 March is 23 hours 20 minutes before
    // now, so it becomes 2 March, 40 minutes after now.
    struct Case
    {
        TimeStamp now, value;
        int h, m, s, ms;
        TimeStamp expected;
    } cases[] = {
        // At 23:30 asked for 00:10: the next day.
        {utc(2017, 3, 1, 23, 30), utc(2017, 3, 1, 5), 0, 10, 0, 0, utc(2017, 3, 2, 0, 10)},
        // At 00:10 asked for 23:30: the previous day.
        {utc(2017, 3, 2, 0, 10), utc(2017, 3, 2, 5), 23, 30, 0, 0, utc(2017, 3, 1, 23, 30)},
        // Exactly twelve hours later moves back a day.
        {utc(2017, 3, 1, 6), utc(2017, 3, 1), 18, 0, 0, 0, utc(2017, 2, 28, 18)},
        // Exactly twelve hours earlier moves on a day.
        {utc(2017, 3, 1, 18), utc(2017, 3, 1), 6, 0, 0, 0, utc(2017, 3, 2, 6)},
        // Near enough stays on the value's date, milliseconds kept.
        {utc(2017, 3, 1, 12), utc(2017, 3, 1), 13, 42, 11, 250, utc(2017, 3, 1, 13, 42, 11, 250)},
    };
    for (const Case &c : cases) {
        TimeStamp v = c.value;
        v.setTimeOfDay(c.h, c.m, c.s, c.ms, c.now);
        EXPECT_EQ(v.toText(true, true), c.expected.toText(true, true));
    }
    // Without a last argument, the current time is the reference. The extra second in the bounds
    // covers the time that passes between the calls.
    TimeStamp live(true);
    live.setTimeOfDay(12, 0, 0, 0);
    const int64_t distance = live.microseconds() - TimeStamp(true).microseconds();
    EXPECT_LE(distance, 12 * kHour + kSecond);
    EXPECT_GE(distance, -12 * kHour - kSecond);
}

TEST(TimeStamp, LocalShiftIsStandardOffset)
{
    const TimeStamp t = TimeStamp::fromMicroseconds(1488375731250000);
    TimeStamp local = t;
    local.toLocal();
    // Compares with the offset the class itself reports, so the test holds in whatever zone it
    // runs.
    EXPECT_EQ(local.microseconds() - t.microseconds(),
              int64_t(TimeStamp::localOffsetSeconds()) * kSecond);
    local.toUtc();
    EXPECT_EQ(local, t);
}

// Run in a child process by the next test, with TZ and the expected standard
// offset in its environment.
TEST(TimeStamp, LocalOffsetFollowsTz)
{
    // An ordinary run has no such variable and skips the test.
    const char *expected = std::getenv("KORVEX_EXPECTED_OFFSET");
    if (!expected)
        GTEST_SKIP() << "needs TZ and KORVEX_EXPECTED_OFFSET";
    EXPECT_EQ(TimeStamp::localOffsetSeconds(), std::atoi(expected));
    // Computed once: a later change of the zone is not seen.
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the new zone, so an unchanged result shows that the first offset
    // was kept.
    tzset();
    EXPECT_EQ(TimeStamp::localOffsetSeconds(), std::atoi(expected));
}

extern char **environ;

namespace {

// Runs this test program again for one test with TZ set; true when it passed.
bool runChildUnderZone(const char *tz, const char *expectedOffset)
{
    std::string tzVar = std::string("TZ=") + tz;
    std::string offsetVar = std::string("KORVEX_EXPECTED_OFFSET=") + expectedOffset;
    // The entries borrow their text from environ and from the two strings above, which must live
    // until the spawn. An inherited TZ is left out, so the child finds only the new one.
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "TZ=", 3) != 0)
            env.push_back(*e);
    env.push_back(tzVar.data());
    // Without this variable the child would skip its test and still exit with 0, which would look
    // like a pass.
    env.push_back(offsetVar.data());
    env.push_back(nullptr);
    // On Linux this path names the running program itself. It is a writable array because argv
    // takes char pointers to non-const text.
    char self[] = "/proc/self/exe";
    // Limits the child to one test. Without the filter it would also run the test that starts
    // children, and so on without end.
    char filter[] = "--gtest_filter=TimeStamp.LocalOffsetFollowsTz";
    char *argv[] = {self, filter, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, env.data()) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A child ended by a signal counts as failed as well.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(TimeStamp, LocalOffsetUnderTwoZones)
{
    // TZ gives the hours west of Greenwich as positive, so -3:30 lies east of it: 3.5 times 3600
    // is 12600 seconds. EST5 below gives -5 times 3600, or -18000.
    EXPECT_TRUE(runChildUnderZone("XST-3:30", "12600"));
    // Daylight-saving rules must not change the standard offset.
    EXPECT_TRUE(runChildUnderZone("EST5EDT,M3.2.0,M11.1.0", "-18000"));
    // And a wrong expectation must fail, or the child proves nothing.
    EXPECT_FALSE(runChildUnderZone("XST-3:30", "0"));
}
