/*
 * Checks TagTime against an independent reading of the system clock and checks that flag and
 * microseconds change separately. The offset test alters the TZ variable of the whole process and
 * puts it back at its end.
 */
#include "tagcommon/tagtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using Korvex::TagTime;

namespace {

std::int64_t systemClockMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

TEST(TagTime, NotNowIsZeroAndInvalid)
{
    TagTime t(false);
    EXPECT_EQ(t.microseconds, 0);
    EXPECT_TRUE(t.invalid);
    EXPECT_FALSE(t.isValid());

    TagTime byDefault;
    EXPECT_EQ(byDefault.microseconds, 0);
    EXPECT_TRUE(byDefault.invalid);
}

TEST(TagTime, NowIsTheSystemClockInMicrosecondsAndValid)
{
    // The two readings enclose the construction, so the stamp has to fall between them, give or
    // take the tolerance.
    const std::int64_t before = systemClockMicroseconds();
    TagTime t(true);
    const std::int64_t after = systemClockMicroseconds();
    EXPECT_TRUE(t.isValid());
    // Both clocks read CLOCK_REALTIME; allow a few ms for rounding and
    // scheduling between the reads.
    EXPECT_GE(t.microseconds, before - 5000);
    EXPECT_LE(t.microseconds, after + 5000);
    // Microseconds, not 100-ns units or milliseconds: somewhere after 2020.
    EXPECT_GT(t.microseconds, 1577836800LL * 1000000);
}

TEST(TagTime, SetValidFlipsOnlyTheFlag)
{
    TagTime t(true);
    const std::int64_t us = t.microseconds;
    t.setValid(false);
    EXPECT_TRUE(t.invalid);
    EXPECT_EQ(t.microseconds, us);
    t.setValid(true);
    EXPECT_FALSE(t.invalid);
    EXPECT_EQ(t.microseconds, us);
}

TEST(TagTime, ShiftToLocalAddsTheOffsetAndKeepsTheFlag)
{
    TagTime t(false);
    // A start value other than 0 shows that the offset is added and does not replace the
    // microseconds.
    t.microseconds = 1000;
    t.shiftToLocal();
    EXPECT_EQ(t.microseconds, 1000 + std::int64_t(TagTime::localUtcOffset()) * 1000000);
    EXPECT_TRUE(t.invalid);
}

TEST(TagTime, OffsetIsComputedOnceAndKept)
{
    const std::int32_t first = TagTime::localUtcOffset();
    const char *old = std::getenv("TZ");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // Picks a zone that differs from the kept offset: 7200 s if that was 3600, otherwise 3600 s.
    // POSIX counts west as positive, hence the minus for zones east of UTC.
    setenv("TZ", first == 3600 ? "<+02>-2" : "<+01>-1", 1);
    tzset();
    EXPECT_EQ(TagTime::localUtcOffset(), first);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
