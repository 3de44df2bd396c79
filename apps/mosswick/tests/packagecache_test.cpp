/*
 * Checks how the package cache turns a package name, a version and a file ending into a path, and
 * how it picks the newest file of a package. An empty result is the cache's way of refusing a name
 * or an ending, so the tests look for emptiness and not for an error. Only the newest-file test
 * touches the disk; the others work on path strings under a folder that need not exist.
 */
#include "apps/mosswick/packagecache.h"
#include "apps/mosswick/packageversion.h"
#include "apps/mosswick/tests/mosswicktestsupport.h"
#include "testsupport/tempfolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace mosswicktest;

namespace {

const QDateTime kVersion = textToVersion(QStringLiteral("2017-03-01 13:42:07"));

TEST(PackageCache, RootDefaultsToTheProgramsFolder)
{
    EXPECT_EQ(PackageCache().root(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_EQ(PackageCache(QString()).root(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_EQ(PackageCache(QStringLiteral("/srv/cache/")).root(), QStringLiteral("/srv/cache/"));
}

TEST(PackageCache, FilesAreNamedAfterTheirVersion)
{
    const PackageCache cache(QStringLiteral("/srv/cache"));
    EXPECT_EQ(cache.folderOf(QStringLiteral("tools")), QStringLiteral("/srv/cache/packages/tools/"));
    EXPECT_EQ(cache.fileFor(QStringLiteral("tools"), kVersion, QStringLiteral("tar.xz")),
              QStringLiteral("/srv/cache/packages/tools/20170301_134207.tar.xz"));
    // An empty ending is accepted and leaves the dot at the end of the name.
    EXPECT_EQ(cache.fileFor(QStringLiteral("tools"), kVersion, QString()),
              QStringLiteral("/srv/cache/packages/tools/20170301_134207."));
}

TEST(PackageCache, NamesFromTheServerNeverLeaveTheCache)
{
    const PackageCache cache(QStringLiteral("/srv/cache"));
    // Covers the empty name, the dot folders, both kinds of slash, a drive prefix and control
    // characters, since each could change which folder the joined path points to or break the
    // path.
    const QString refused[] = {QString(),
                               QStringLiteral("."),
                               QStringLiteral(".."),
                               QStringLiteral("../etc"),
                               QStringLiteral("a/b"),
                               QStringLiteral("/etc"),
                               QStringLiteral("a\\b"),
                               QStringLiteral("C:"),
                               QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                               QStringLiteral("line\nbreak")};
    for (const QString &name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(cache.folderOf(name).isEmpty());
        EXPECT_TRUE(cache.fileFor(name, kVersion, QStringLiteral("zip")).isEmpty());
        EXPECT_TRUE(cache.newestFile(name).isEmpty());
    }
}

TEST(PackageCache, EndingsAreLimitedToSafeCharacters)
{
    const PackageCache cache(QStringLiteral("/srv/cache"));
    for (const char *ending : {"zip", "tar.xz", "7z", "dll", "my_file-1", ""}) {
        SCOPED_TRACE(ending);
        EXPECT_FALSE(cache.fileFor(QStringLiteral("tools"), kVersion, QString::fromLatin1(ending)).isEmpty());
    }
    // Each dot must stand between other characters: "tar.xz" passes above, ".hidden" and "x..y" do
    // not. The last entry has digits only, so it is its length of 33 that gets it refused.
    for (const char *ending : {"/../../x", "../x", "x/y", "x\\y", ".hidden", "x..y", "a b", "x;rm", "\xc3\xa9",
                               "123456789012345678901234567890123"}) {
        // Read as UTF-8, so the two bytes of the accented letter arrive as one non-ASCII
        // character.
        SCOPED_TRACE(ending);
        EXPECT_TRUE(cache.fileFor(QStringLiteral("tools"), kVersion, QString::fromUtf8(ending)).isEmpty());
    }
}

TEST(PackageCache, NewestFileIsTheLastRegularFileByName)
{
    TempFolder folder;
    const PackageCache cache(q(folder.path()));
    const QString tools = cache.folderOf(QStringLiteral("tools"));
    EXPECT_TRUE(cache.newestFile(QStringLiteral("tools")).isEmpty()); // no folder yet
    writeFile(tools + QStringLiteral("20170301_134207.zip"), "old");
    // With the year first and zero-padded fields, name order is also time order, so 20170302
    // follows 20170301.
    writeFile(tools + QStringLiteral("20170302_100000.zip"), "new");
    writeFile(tools + QStringLiteral(".zzz"), "hidden");
    // This name sorts after both dated files and would win if folders were counted.
    QDir().mkpath(tools + QStringLiteral("zzz_folder"));
    EXPECT_EQ(cache.newestFile(QStringLiteral("tools")), tools + QStringLiteral("20170302_100000.zip"));
}

} // namespace
