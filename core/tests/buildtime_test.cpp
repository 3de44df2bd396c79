#include "core/build/buildtime.h"

#include <gtest/gtest.h>

#include <string>

TEST(BuildTime, EveryUnitRegistersItselfAtStartUp)
{
    // This unit and the registry's own unit at least.
    EXPECT_GE(buildTimeCount(), 2);
    EXPECT_GT(latestBuildTime().year, 2000);
}

TEST(BuildTime, RecordsCompareYearFirst)
{
    BuildTime older{2016, 12, 31, 23, 59, 59};
    BuildTime newer{2017, 1, 1, 0, 0, 0};
    EXPECT_TRUE(older < newer);
    EXPECT_TRUE(newer > older);
    EXPECT_FALSE(newer < older);
}

TEST(BuildTime, ParsesCompilerTextsAndFindsNewest)
{
    // Registered times of this program's own units come from the build
    // machine's clock and are newer than 2017, so register in the future.
    ASSERT_TRUE(registerBuildTime("Mar  1 2999", "13:42:11"));
    ASSERT_TRUE(registerBuildTime("Mar  1 2999", "13:40:15"));
    BuildTime t = latestBuildTime();
    EXPECT_EQ(t, (BuildTime{2999, 3, 1, 13, 42, 11}));
}

TEST(BuildTime, UnknownMonthGivesZeroAndBadFieldsAreZero)
{
    int before = buildTimeCount();
    ASSERT_TRUE(registerBuildTime("Foo 12 3000", "xx"));
    EXPECT_EQ(buildTimeCount(), before + 1);
    BuildTime t = latestBuildTime();
    EXPECT_EQ(t.year, 3000);
    EXPECT_EQ(t.month, 0);
    EXPECT_EQ(t.day, 12);
    EXPECT_EQ(t.hour, 0);
}

TEST(BuildTime, EveryMonthNameOfTheCompilerDate)
{
    const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Each registration lies in a later year than any before, so it is the
    // newest and latestBuildTime shows how it was read.
    for (int i = 0; i < 12; ++i) {
        const std::string date = std::string(names[i]) + "  7 " + std::to_string(5000 + i);
        ASSERT_TRUE(registerBuildTime(date.c_str(), "01:02:03"));
        EXPECT_EQ(latestBuildTime(), (BuildTime{5000 + i, i + 1, 7, 1, 2, 3})) << date;
    }
    // Names are matched exactly.
    ASSERT_TRUE(registerBuildTime("jan 1 6000", "00:00:00"));
    EXPECT_EQ(latestBuildTime().month, 0);
}
