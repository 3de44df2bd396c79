/*
 * Covers the conversions between a version text, its QDateTime and its cache name, and the
 * comparison of two version texts. Good values must survive the round trip, malformed ones must
 * give an invalid QDateTime, and a table of pairs shows how isNewerVersion treats empty and
 * unreadable texts on either side.
 */
#include "apps/mosswick/packageversion.h"

#include <gtest/gtest.h>

namespace {

TEST(PackageVersion, TextsRoundTripAndCacheNames)
{
    const QDateTime moment = textToVersion(QStringLiteral("2017-03-01 13:42:07"));
    // Stops the test here, since the comparisons below mean nothing for an invalid moment.
    ASSERT_TRUE(moment.isValid());
    EXPECT_EQ(versionToText(moment), QStringLiteral("2017-03-01 13:42:07"));
    EXPECT_EQ(versionToCacheName(moment), QStringLiteral("20170301_134207"));
    EXPECT_EQ(cacheNameToVersion(QStringLiteral("20170301_134207")), moment);
    EXPECT_EQ(versionToText(QDateTime()), QString());
    // "_" is what is left of the cache name without a date; the next test checks that it does not
    // read back as a version.
    EXPECT_EQ(versionToCacheName(QDateTime()), QStringLiteral("_"));
}

TEST(PackageVersion, TextsOutsideTheFormatAreInvalid)
{
    // Near misses: no leading zeros, a "T" between date and time, 30 February, hour 25, a blank at
    // either end, and the cache form.
    for (const char *text : {"", "garbage", "2017-3-1 13:42:07", "2017-03-01T13:42:07", "2017-02-30 10:00:00",
                             "2017-03-01 25:00:00", "2017-03-01 13:42:07 ", " 2017-03-01 13:42:07",
                             "20170301_134207"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(textToVersion(QString::fromLatin1(text)).isValid());
    }
    // "2017030_1134207" has the right length and characters, but its underscore stands one place
    // early.
    for (const char *text : {"", "_", "20170301-134207", "2017030_1134207", "2017-03-01 13:42:07"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(cacheNameToVersion(QString::fromLatin1(text)).isValid());
    }
}

TEST(PackageVersion, IsNewerVersion)
{
    const struct
    {
        const char *current;
        const char *candidate;
        bool newer;
    } cases[] = {
        {"", "", false},
        {"2017-03-01 13:42:07", "", false},
        {"", "2017-03-01 13:42:07", true},
        {"2017-03-01 13:42:07", "2017-03-02 10:00:00", true},
        {"2017-03-02 10:00:00", "2017-03-01 13:42:07", false},
        {"2017-03-01 13:42:07", "2017-03-01 13:42:07", false},
        {"2017-03-01 13:42:07", "2017-03-01 13:42:08", true},
        // A candidate that does not parse is never newer, not even over
        // nothing: its file would be cached as "_" and fetched again forever.
        {"", "garbage", false},
        {"2017-03-01 13:42:07", "garbage", false},
        {"2017-03-01 13:42:07", "2099-3-1 00:00:00", false},
        {"garbage", "other garbage", false},
        // A current version that does not parse counts as none.
        {"garbage", "2017-03-01 13:42:07", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.candidate);
        EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.current), QString::fromLatin1(c.candidate)), c.newer);
    }
}

} // namespace
