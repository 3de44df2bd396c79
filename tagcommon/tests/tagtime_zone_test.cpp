// Built once per zone: TEST_ZONE is the POSIX TZ text to run under and
// TEST_ZONE_OFFSET the standard offset east of UTC in seconds.
#include "tagcommon/tagtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using Korvex::TagTime;

TEST(TagTimeZone, OffsetIsTheStandardOffsetReadOnceForTheProcess)
{
    // Nothing in this program has asked for the offset yet.
    ASSERT_EQ(setenv("TZ", TEST_ZONE, 1), 0);
    EXPECT_EQ(TagTime::localUtcOffset(), TEST_ZONE_OFFSET);

    TagTime t(false);
    t.microseconds = 5;
    t.shiftToLocal();
    EXPECT_EQ(t.microseconds, 5 + std::int64_t(TEST_ZONE_OFFSET) * 1000000);
    EXPECT_TRUE(t.invalid);

    // A change of zone while the process runs is not seen.
    ASSERT_EQ(setenv("TZ", "UTC0", 1), 0);
    tzset();
    EXPECT_EQ(TagTime::localUtcOffset(), TEST_ZONE_OFFSET);
}
