/*
 * Tests the application's parts around the relay protocol: settings, station names, clearing out
 * old record files and the log. Each test that needs files creates them in its own temporary
 * folder, so nothing outside it is read or changed. The retention tests build file names from the
 * current time, because the age of a record is taken from its name.
 */
#include "harrowind/app/devicereader.h"
#include "harrowind/app/harrowindsettings.h"
#include "harrowind/app/logger.h"
#include "harrowind/app/retention.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(HarrowindSettingsTest, ReadsWindows1251AndNormalisesTheFolder)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Harrowind.ini";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "Подстанция" in Windows-1251.
    f.write("[main]\r\nlogLevel=6\r\nfolder=C:\\\\osc\r\ncount=2\r\n"
            "[device1]\r\nsubfolder=\xcf\xee\xe4\xf1\xf2\xe0\xed\xf6\xe8\xff\r\nip=10.0.0.5\r\n"
            "station=1234\r\ndays=7\r\n");
    // Closed before loading, so that the buffered text has reached the file.
    f.close();
    HarrowindSettings s;
    ASSERT_TRUE(s.load(path));
    EXPECT_EQ(s.logLevel, 6);
    // The file itself holds two backslashes after the drive; they come back as one forward slash,
    // and a closing slash is added.
    EXPECT_EQ(s.folder, "C:/osc/");
    // count decides how many relays there are, so the second exists although the file has no group
    // for it.
    ASSERT_EQ(s.relays.size(), 2);
    EXPECT_EQ(s.relays[0].group, "device1");
    EXPECT_EQ(s.relays[0].subfolder, QString::fromUtf8("Подстанция"));
    EXPECT_EQ(s.relays[0].ip, "10.0.0.5");
    EXPECT_EQ(s.relays[0].station, 1234);
    EXPECT_EQ(s.relays[0].days, 7);
    // Missing group: defaults, and named as missing.
    EXPECT_EQ(s.relays[1].group, "device2");
    EXPECT_EQ(s.relays[1].days, 0);
    EXPECT_EQ(s.missingGroups, QStringList{"device2"});
    EXPECT_EQ(s.finalReadTimeoutMs, 1000);

    EXPECT_FALSE(s.load(dir.path() + "/missing.ini"));
}

TEST(HarrowindSettingsTest, FolderForms)
{
    // An empty folder becomes the current one, and each result ends in exactly one slash, so a
    // file name can be appended directly.
    EXPECT_EQ(HarrowindSettings::normaliseFolder(""), "./");
    EXPECT_EQ(HarrowindSettings::normaliseFolder("out"), "out/");
    EXPECT_EQ(HarrowindSettings::normaliseFolder("a\\b\\"), "a/b/");
    EXPECT_EQ(HarrowindSettings::normaliseFolder("/data/"), "/data/");
}

TEST(HarrowindNamesTest, StationText)
{
    EXPECT_EQ(DeviceReader::stationText(5), "005");
    EXPECT_EQ(DeviceReader::stationText(7), "007");
    // Three digits are a minimum: longer numbers are not cut.
    EXPECT_EQ(DeviceReader::stationText(1234), "1234");
    EXPECT_EQ(DeviceReader::stationText(0), "000");
}

TEST(RetentionTest, FileTimes)
{
    EXPECT_EQ(outputFileTime("osc_20240309174512345.cfg"),
              QDateTime(QDate(2024, 3, 9), QTime(17, 45, 12, 345), Qt::LocalTime));
    // The 17 digits after the prefix are the time down to milliseconds; text between them and the
    // extension does not matter.
    EXPECT_EQ(outputFileTime("osc_20240309174512345_x.part.dat"),
              QDateTime(QDate(2024, 3, 9), QTime(17, 45, 12, 345), Qt::LocalTime));
    EXPECT_FALSE(outputFileTime("notes.cfg").isValid());
    EXPECT_FALSE(outputFileTime("osc_x.dat").isValid());
    // Month 13 has the right number of digits but forms no date.
    EXPECT_FALSE(outputFileTime("osc_20241309174512345.dat").isValid());
}

TEST(RetentionTest, PruneAndBound)
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    const auto name = [](const QDateTime &t, const char *ext) {
        return "osc_" + t.toString("yyyyMMddhhmmsszzz") + ext;
    };
    const QDateTime old = now.addDays(-20);
    const QDateTime recent = now.addDays(-3);
    // Of the four files just the 20-day-old .cfg may go. The .txt has the same old time but not a
    // record's extension, and a.txt has no time at all.
    for (const QString &n : {name(old, ".cfg"), name(recent, ".dat"), QString("a.txt"),
                             name(old, ".txt")}) {
        QFile f(dir.path() + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QDateTime bound = pruneOutput(dir.path(), now.addDays(-10));
    // The bound is the time of the record that was kept, 3 days back, not the cutoff of 10 days.
    EXPECT_EQ(bound.toString("yyyyMMddhhmmsszzz"), recent.toString("yyyyMMddhhmmsszzz"));
    QStringList expected{"a.txt", name(recent, ".dat"), name(old, ".txt")};
    // The older time sorts first, so the list as written above is not yet in the order entryList()
    // gives.
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);

    // days 0: the cutoff is now, every timed file goes, the bound is now.
    const QDateTime cutoff = QDateTime::currentDateTime();
    EXPECT_EQ(pruneOutput(dir.path(), cutoff), cutoff);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"a.txt", name(old, ".txt")}));
}

TEST(LoggerTest, CollectsLinesWithCrLf)
{
    Logger logger;
    logger.write("one", 3, 0);
    logger.write("two", 6, 1);
    EXPECT_EQ(logger.text(), "one\r\ntwo\r\n");
}

TEST(LoggerTest, WritesTheFileAsLinesComeAndOnlyOnceThereIsALine)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Harrowind.log";
    {
        // Leaves the log of an earlier run in place, to see when it is replaced.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old run\r\n");
    }
    Logger logger(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Creating the logger has not touched the old file; the first line written replaces its
    // content.
    EXPECT_EQ(file.readAll(), "old run\r\n");
    logger.write("one", 3, 0);
    // Opened anew for each check, so that reading starts from the beginning. The logger is still
    // alive, so the lines must reach the file without waiting for its destructor.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "one\r\n");
    logger.write("two", 6, 0);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "one\r\ntwo\r\n");
}

} // namespace
