/*
 * Tests makeArchive, unpackArchive and readArchive on tar.xz, zip and 7z packages, along with the
 * limits they keep to. The fixture lays out a small source folder; tests pack it, unpack it to
 * target or read it into a map, and compare the bytes. For tar.xz and zip the system's tools take
 * one side of the exchange, so a mistake shared by packing and unpacking can't hide. Bad input
 * comes from stored fixtures, from archives cut or altered on the spot and from a tar built by
 * hand, and after a refusal the tests also look at what is left on disk and in the output
 * arguments. The programs tar, xz, zip and unzip have to be installed.
 */
#include "apps/repository/packagearchive.h"
#include "apps/repository/tests/archivetestsupport.h"
#include "apps/repository/tests/clienttestsupport.h"
#include "testsupport/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

namespace {

// The path hangs on KORVEX_SOURCE_ROOT, which the test run has to set to the top of the source
// tree.
QString fixture(const char *name)
{
    return qEnvironmentVariable("KORVEX_SOURCE_ROOT") + QStringLiteral("/apps/repository/tests/fixtures/") + QLatin1String(name);
}

// True only if the program started, ended by itself within 60 seconds and returned 0; one that
// isn't installed gives false. Relative names among the arguments are resolved in folder.
bool run(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// A package folder with a nested file, binary bytes and an empty file.
class PackageArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = q(folder.file("source"));
        // Only named here and not created: unpackArchive has to make the folder itself.
        target = q(folder.file("target"));
        // The length of 12 keeps the NUL and what follows it: two letters, three bytes that are
        // not text and seven more characters.
        writeFile(source + "/bin/a.dll", QByteArray("MZ\0\x01\xff binary", 12));
        writeFile(source + "/readme.txt", "read me\n");
        writeFile(source + "/empty.txt", QByteArray());
        names = QStringList{"bin/a.dll", "readme.txt", "empty.txt"};
    }

    void expectUnpacked(const QString &where) const
    {
        for (const QString &name : names)
            EXPECT_EQ(readFile(where + "/" + name), readFile(source + "/" + name)) << name.toStdString();
        // Comparing contents may not tell an empty file from a missing one, so its presence is
        // checked separately.
        EXPECT_TRUE(QFileInfo(where + "/empty.txt").isFile());
    }

    TempFolder folder;
    QString source;
    QString target;
    QStringList names;
};

TEST_F(PackageArchiveTest, TarXzRoundTripsWithTheSystemTar)
{
    const QString archive = q(folder.file("pkg.tar.xz"));
    // The last argument selects the kind: 0 for zip, 1 for tar.xz, 2 for 7z. Each must match the
    // ending of the name, by which the archive is recognised when it is read.
    ASSERT_TRUE(makeArchive(archive, source, names, 1));
    const QString byTar = q(folder.file("bytar"));
    QDir().mkpath(byTar);
    ASSERT_TRUE(run("tar", {"-xJf", archive, "-C", byTar}, byTar));
    expectUnpacked(byTar);

    const QString fromTar = q(folder.file("fromtar.tar.xz"));
    ASSERT_TRUE(run("tar", {"-cJf", fromTar, "bin/a.dll", "readme.txt", "empty.txt"}, source));
    QStringList written;
    ASSERT_TRUE(unpackArchive(fromTar, target, &written));
    expectUnpacked(target);
    // The list follows the order of the archive, so it is sorted before the comparison. The map
    // further down sorts its keys by itself.
    written.sort();
    EXPECT_EQ(written, (QStringList{"bin/a.dll", "empty.txt", "readme.txt"}));

    QMap<QString, QByteArray> contents;
    ASSERT_TRUE(readArchive(archive, contents));
    EXPECT_EQ(contents.keys(), (QStringList{"bin/a.dll", "empty.txt", "readme.txt"}));
    EXPECT_EQ(contents.value("bin/a.dll"), readFile(source + "/bin/a.dll"));
}

TEST_F(PackageArchiveTest, ZipRoundTripsWithTheSystemZipTools)
{
    const QString archive = q(folder.file("pkg.zip"));
    // The source folder is given with a trailing slash here, which must not change the names of
    // the entries.
    ASSERT_TRUE(makeArchive(archive, source + "/", names, 0));
    const QString byUnzip = q(folder.file("byunzip"));
    QDir().mkpath(byUnzip);
    ASSERT_TRUE(run("unzip", {"-q", archive, "-d", byUnzip}, byUnzip));
    expectUnpacked(byUnzip);

    const QString fromZip = q(folder.file("fromzip.zip"));
    // With -r zip also stores an entry for the folder bin, yet the written list may hold files
    // only.
    ASSERT_TRUE(run("zip", {"-q", "-r", fromZip, "bin", "readme.txt", "empty.txt"}, source));
    QStringList written;
    ASSERT_TRUE(unpackArchive(fromZip, target, &written));
    expectUnpacked(target);
    written.sort();
    EXPECT_EQ(written, (QStringList{"bin/a.dll", "empty.txt", "readme.txt"}));
}

// No outside tool takes part here, so the archive is read back in two ways, into memory and to
// disk.
TEST_F(PackageArchiveTest, SevenZipRoundTrips)
{
    const QString archive = q(folder.file("pkg.7z"));
    ASSERT_TRUE(makeArchive(archive, source, names, 2));
    QMap<QString, QByteArray> contents;
    ASSERT_TRUE(readArchive(archive, contents));
    EXPECT_EQ(contents.size(), 3);
    EXPECT_EQ(contents.value("bin/a.dll"), readFile(source + "/bin/a.dll"));
    ASSERT_TRUE(unpackArchive(archive, target));
    expectUnpacked(target);
}

TEST_F(PackageArchiveTest, MissingFileStopsTheArchiveAfterTheEarlierNames)
{
    const QString archive = q(folder.file("pkg.tar.xz"));
    // The names are taken in order: readme.txt goes in, missing.txt stops the run and bin/a.dll is
    // never reached. What remains is a readable archive with one entry.
    EXPECT_FALSE(makeArchive(archive, source, {"readme.txt", "missing.txt", "bin/a.dll"}, 1));
    QMap<QString, QByteArray> contents;
    ASSERT_TRUE(readArchive(archive, contents));
    EXPECT_EQ(contents.keys(), QStringList{"readme.txt"});

    // 3 is none of the known kinds; in the next line the kind is valid but the folder for the
    // archive does not exist.
    EXPECT_FALSE(makeArchive(q(folder.file("bad.kind")), source, names, 3));
    EXPECT_FALSE(makeArchive(q(folder.file("no/such/folder/x.zip")), source, names, 0));
}

TEST_F(PackageArchiveTest, ZipNamesAreReadAsCodePage866WhateverTheFlags)
{
    QStringList written;
    ASSERT_TRUE(unpackArchive(fixture("cp866.zip"), target, &written));
    // The third name is chosen by its bytes: in code page 866 it is E1 8F 80, which is also valid
    // UTF-8 for one single character. The result therefore shows which reading was used.
    EXPECT_EQ(written, (QStringList{QString::fromUtf8("Документ.txt"), QString::fromUtf8("Папка/файл.txt"),
                                    QString::fromUtf8("сПА.txt")}));
    EXPECT_EQ(readFile(target + QString::fromUtf8("/Документ.txt")), "first\n");
    EXPECT_EQ(readFile(target + QString::fromUtf8("/Папка/файл.txt")), "second\n");
    // Its UTF-8 flag notwithstanding.
    EXPECT_EQ(readFile(target + QString::fromUtf8("/сПА.txt")), "third\n");

    QMap<QString, QByteArray> contents;
    ASSERT_TRUE(readArchive(fixture("cp866.zip"), contents));
    EXPECT_EQ(contents.value(QString::fromUtf8("Папка/файл.txt")), "second\n");
}

TEST_F(PackageArchiveTest, EntriesThatWouldLeaveTheTargetFailTheExtraction)
{
    for (const char *name : {"dotdot.zip", "backslash.zip", "absolute.zip", "drive.zip", "dotdot.tar.xz",
                             "absolute.tar.xz"}) {
        // Clears what an earlier pass or run may have left, so that a file found below can only
        // come from this call.
        QDir(target).removeRecursively();
        QFile::remove("/tmp/escaped.txt");
        // Unpacking goes one level below target, so an entry with one step up would land in target
        // and one with two steps in the folder above it. Both places are checked, and /tmp for
        // absolute names.
        const QString inner = target + "/inner";
        EXPECT_FALSE(unpackArchive(fixture(name), inner)) << name;
        EXPECT_FALSE(QFileInfo::exists(target + "/escaped.txt")) << name;
        EXPECT_FALSE(QFileInfo::exists(q(folder.path()) + "/escaped.txt")) << name;
        EXPECT_FALSE(QFileInfo::exists("/tmp/escaped.txt")) << name;
        // A backslash or a drive letter must not end up as part of an odd file name inside the
        // folder either.
        const QStringList made = QDir(inner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &entry : made)
            EXPECT_FALSE(entry.contains("escaped")) << name << " " << entry.toStdString();
        QMap<QString, QByteArray> contents;
        // readArchive writes no files but refuses the same names, so both functions agree on which
        // packages are acceptable.
        EXPECT_FALSE(readArchive(fixture(name), contents)) << name;
    }
}

TEST_F(PackageArchiveTest, LinksAreNotCreatedAndLinksInTheTargetAreNotFollowed)
{
    QStringList written;
    // A link in the archive is no error: the call succeeds and the link is merely missing from the
    // written list.
    ASSERT_TRUE(unpackArchive(fixture("symlink.tar.xz"), target, &written));
    EXPECT_EQ(written, QStringList{"plain.txt"});
    // exists() follows links and would report a dangling one as absent, so isSymLink() is asked as
    // well.
    EXPECT_FALSE(QFileInfo(target + "/link").exists() || QFileInfo(target + "/link").isSymLink());

    // A folder of the target that is a link to elsewhere is not written through.
    const QString elsewhere = q(folder.file("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString linked = q(folder.file("linked"));
    QDir().mkpath(linked);
    ASSERT_TRUE(QFile::link(elsewhere, linked + "/bin"));
    const QString archive = q(folder.file("pkg.tar.xz"));
    ASSERT_TRUE(makeArchive(archive, source, names, 1));
    // A linked folder on the way to an entry fails the whole call, unlike a linked file in the
    // place of an entry, which is replaced below.
    EXPECT_FALSE(unpackArchive(archive, linked));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    // A file of the target that is a link is replaced, not written through.
    const QString victim = q(folder.file("victim.txt"));
    writeFile(victim, "keep");
    const QString replaced = q(folder.file("replaced"));
    QDir().mkpath(replaced);
    ASSERT_TRUE(QFile::link(victim, replaced + "/readme.txt"));
    ASSERT_TRUE(unpackArchive(archive, replaced));
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(readFile(replaced + "/readme.txt"), "read me\n");
    EXPECT_FALSE(QFileInfo(replaced + "/readme.txt").isSymLink());
}

TEST_F(PackageArchiveTest, ExecuteBitsStaySetuidAndSetgidDoNot)
{
    ASSERT_TRUE(unpackArchive(fixture("modes.tar.xz"), target));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(target + "/run.sh").constData(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    EXPECT_FALSE(info.st_mode & (S_ISUID | S_ISGID));
    ASSERT_EQ(::stat(QFile::encodeName(target + "/data.txt").constData(), &info), 0);
    // The counterpart to run.sh: the execute bit comes from the entry and is not given to each
    // file.
    EXPECT_FALSE(info.st_mode & S_IXUSR);
}

TEST_F(PackageArchiveTest, PlainFilesAreCopiedAndUpperCaseEndingsAreNotArchives)
{
    const QString upper = q(folder.file("PKG.ZIP"));
    ASSERT_TRUE(makeArchive(q(folder.file("pkg.zip")), source, names, 0));
    // The same bytes under another name, so only the ending, upper case here, can make the
    // difference.
    ASSERT_TRUE(QFile::copy(q(folder.file("pkg.zip")), upper));
    // An older file is in the way, and the copy has to replace it; QFile::copy by itself refuses
    // to overwrite.
    writeFile(target + "/PKG.ZIP", "old contents");
    QStringList written;
    ASSERT_TRUE(unpackArchive(upper, target, &written));
    EXPECT_EQ(written, QStringList{"PKG.ZIP"});
    EXPECT_EQ(readFile(target + "/PKG.ZIP"), readFile(upper));
    EXPECT_FALSE(QFileInfo::exists(target + "/readme.txt"));

    QMap<QString, QByteArray> contents;
    // readArchive has no counterpart to plain copying: a file that is not taken for an archive is
    // refused.
    EXPECT_FALSE(readArchive(upper, contents));
}

TEST_F(PackageArchiveTest, BrokenArchivesFailCleanly)
{
    // EXPECT and not ASSERT, because gtest's fatal checks can't be used in a function that returns
    // a value.
    const QByteArray good = [&] {
        const QString archive = q(folder.file("pkg.zip"));
        EXPECT_TRUE(makeArchive(archive, source, names, 0));
        return readFile(archive);
    }();
    const QByteArray goodTar = [&] {
        const QString archive = q(folder.file("pkg.tar.xz"));
        EXPECT_TRUE(makeArchive(archive, source, names, 1));
        return readFile(archive);
    }();
    // The zip cut in half loses the end record through which its entries are found. noise.tar.xz
    // and noise.7z begin with the proper signature and go wrong after it, so looking at the first
    // bytes is not enough to refuse them.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut.tar.xz", goodTar.left(goodTar.size() - 40)},
        {"noise.zip", QByteArray(300, 'x')},
        {"cut.zip", good.left(good.size() / 2)},
        {"noise.tar.xz", QByteArray("\xfd" "7zXZ\0garbage", 12)},
        {"noise.7z", QByteArray("7z\xbc\xaf\x27\x1c broken", 14)},
        {"empty.zip", QByteArray()},
    };
    for (const auto &c : cases) {
        const QString path = q(folder.file(c.name));
        writeFile(path, c.bytes);
        EXPECT_FALSE(unpackArchive(path, target)) << c.name;
        QMap<QString, QByteArray> contents;
        EXPECT_FALSE(readArchive(path, contents)) << c.name;
    }
    EXPECT_FALSE(unpackArchive(q(folder.file("absent.tar.xz")), target));
}

TEST_F(PackageArchiveTest, ZipWhoseDataFailsItsChecksumIsRefused)
{
    // Stored (uncompressed) so that a flipped byte reaches the checksum.
    const QString archive = q(folder.file("stored.zip"));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    // libzip does not copy this buffer and reads it only in zip_close, so it has to stay alive
    // until then.
    static const char data[] = "payload-payload-payload";
    zip_source_t *sourceData = zip_source_buffer(zip, data, sizeof data - 1, 0);
    const zip_int64_t index = zip_file_add(zip, "file.txt", sourceData, 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    ASSERT_EQ(zip_close(zip), 0);
    QByteArray bytes = readFile(archive);
    const int at = bytes.indexOf("payload");
    ASSERT_GE(at, 0);
    // Only one letter of the data changes and the length stays the same. The checksum in the
    // archive is still that of the old bytes, so nothing but comparing it can reveal the change.
    bytes[at] = 'P';
    writeFile(archive, bytes);
    QMap<QString, QByteArray> contents;
    EXPECT_FALSE(readArchive(archive, contents));
}

// The fixed seed gives the same bytes on each run. They hardly compress, so an archive of them is
// about as large as its contents and stays clear of the ratio limit.
QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(11);
    for (char &byte : bytes)
        byte = static_cast<char>(random.generate());
    return bytes;
}

TEST_F(PackageArchiveTest, ArchivesThatUnpackPastTheLimitsAreRefusedLeavingNothing)
{
    // 512 KiB of zeros stay below the size limit of 1 MiB but shrink so far that the ratio limit
    // applies. The 1536 KiB of noise are the reverse: a ratio near 1, but too large.
    writeFile(source + "/zeros.bin", QByteArray(512 * 1024, '\0'));
    writeFile(source + "/noise.bin", noise(1536 * 1024));
    const struct
    {
        const char *archive;
        int kind;
        const char *file;
        const char *why;
    } cases[] = {
        {"zeros.tar.xz", 1, "zeros.bin", "times its own size"},
        {"zeros.zip", 0, "zeros.bin", "times its own size"},
        {"zeros.7z", 2, "zeros.bin", "times its own size"},
        {"noise.tar.xz", 1, "noise.bin", "unpacks to more than 1 MiB"},
        {"noise.zip", 0, "noise.bin", "unpacks to more than 1 MiB"},
    };
    for (const auto &c : cases) {
        const QString archive = q(folder.file(c.archive));
        // readme.txt comes first, so by the time the limit is hit a file may already have been
        // unpacked, which then has to be removed again.
        ASSERT_TRUE(makeArchive(archive, source, {"readme.txt", c.file}, c.kind)) << c.archive;
        const QString fresh = target + "/" + c.archive;
        // Holds an entry beforehand: a refused call may neither add its own files to the list nor
        // clear what was there.
        QStringList written{"earlier.txt"};
        QString why;
        EXPECT_FALSE(unpackArchive(archive, fresh, &written, smallLimits(), &why)) << c.archive;
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << c.archive << ": " << why.toStdString();
        // Not even the folder may remain, as it did not exist before the call.
        EXPECT_FALSE(QFileInfo::exists(fresh)) << c.archive;
        EXPECT_EQ(written, QStringList{"earlier.txt"}) << c.archive;

        QMap<QString, QByteArray> contents;
        why.clear();
        EXPECT_FALSE(readArchive(archive, contents, smallLimits(), &why)) << c.archive;
        EXPECT_FALSE(why.isEmpty()) << c.archive;
        EXPECT_TRUE(contents.isEmpty()) << c.archive;
    }

    // Into a folder that holds files already: those stay, nothing is added.
    writeFile(target + "/kept.txt", "kept");
    EXPECT_FALSE(unpackArchive(q(folder.file("zeros.tar.xz")), target, nullptr, smallLimits()));
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"kept.txt"});

    // Within the limits the same archives unpack; a small package is never
    // judged by its ratio.
    ArchiveLimits roomy = smallLimits();
    // Both limits have to be raised: the size is doubled to 2 MiB, and the ratio is set far above
    // what 512 KiB of zeros reach.
    roomy.maxUnpackedSize = 2 * 1024 * 1024;
    roomy.maxRatio = 100000;
    QStringList written;
    ASSERT_TRUE(unpackArchive(q(folder.file("zeros.tar.xz")), target, &written, roomy));
    EXPECT_EQ(QFileInfo(target + "/zeros.bin").size(), 512 * 1024);
    const QString small = q(folder.file("small.zip"));
    // These are the limits that refused 512 KiB of zeros above. 200 KiB of them pass, so the size
    // from which the ratio counts lies between the two.
    writeFile(source + "/zeros.bin", QByteArray(200 * 1024, '\0'));
    ASSERT_TRUE(makeArchive(small, source, {"zeros.bin"}, 0));
    EXPECT_TRUE(unpackArchive(small, target + "/small", nullptr, smallLimits()));
}

TEST_F(PackageArchiveTest, ReadArchiveStopsAtItsMemoryBound)
{
    // 768 KiB lies between the two bounds, above the 512 KiB allowed in memory and below the 1 MiB
    // allowed on disk, so one archive tells them apart.
    writeFile(source + "/noise.bin", noise(768 * 1024));
    const QString archive = q(folder.file("noise.tar.xz"));
    ASSERT_TRUE(makeArchive(archive, source, {"readme.txt", "noise.bin"}, 1));
    ArchiveLimits limits = smallLimits();
    limits.maxInMemory = 512 * 1024;
    QMap<QString, QByteArray> contents;
    QString why;
    EXPECT_FALSE(readArchive(archive, contents, limits, &why));
    EXPECT_EQ(why.toStdString(), "it unpacks to more than 512 KiB");
    EXPECT_TRUE(contents.isEmpty());
    // Unpacking to disk is bound by the larger limit only.
    EXPECT_TRUE(unpackArchive(archive, target, nullptr, limits));
}

TEST(ArchiveLimitsTest, TheUnpackedSizeComesFromTheSettings)
{
    TempFolder folder;
    QSettings settings(q(folder.file("Mosswick.ini")), QSettings::IniFormat);
    // A null value stands for a missing key. Text that is no number, zero and negative numbers all
    // give the default, while 10737418240, which is 10 GiB and more than 32 bits hold, must come
    // through uncut.
    const struct
    {
        const char *value;
        qint64 limit;
    } cases[] = {
        {nullptr, ArchiveLimits::defaultMaxUnpackedSize},
        {"1048576", 1048576},
        {"10737418240", Q_INT64_C(10737418240)},
        {"lots", ArchiveLimits::defaultMaxUnpackedSize},
        {"0", ArchiveLimits::defaultMaxUnpackedSize},
        {"-5", ArchiveLimits::defaultMaxUnpackedSize},
    };
    for (const auto &c : cases) {
        // Removed on each pass so that no case sees the value of the one before it.
        settings.remove(ArchiveLimits::settingsKey);
        if (c.value)
            settings.setValue(ArchiveLimits::settingsKey, QString::fromLatin1(c.value));
        EXPECT_EQ(ArchiveLimits::fromSettings(settings).maxUnpackedSize, c.limit) << (c.value ? c.value : "none");
    }
}

// One ustar header block.
QByteArray tarHeader(const QByteArray &name, char type, qint64 size, const QByteArray &linkName = QByteArray())
{
    // Starting from NUL bytes leaves unused fields empty and ends the shorter texts, so put()
    // needs to write only the characters themselves.
    QByteArray block(512, '\0');
    // Replaces as many bytes as the field has, so the block keeps its 512 bytes as long as the
    // field fits behind its offset.
    auto put = [&block](int at, const QByteArray &field) { block.replace(at, field.size(), field); };
    put(0, name);
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    // Numbers in a tar header are octal text: a size of 6 becomes 00000000006.
    put(124, QByteArray::number(size, 8).rightJustified(11, '0'));
    put(136, "00000000000");
    block[156] = type;
    put(157, linkName);
    // The literal is split because \0 followed directly by 00 would be read as a single octal
    // escape.
    put(257, QByteArray("ustar\0" "00", 8));
    // The checksum is the sum of all header bytes with its own eight counted as spaces, so the
    // spaces go in first and the sum, as six octal digits, NUL and space, replaces them last. A
    // field changed after that would make the header invalid.
    put(148, QByteArray(8, ' '));
    int sum = 0;
    for (const char byte : block)
        sum += static_cast<unsigned char>(byte);
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return block;
}

TEST_F(PackageArchiveTest, TarHardLinksFifosAndDevicesAreSkippedWithALogLine)
{
    // Data fills whole blocks of 512 bytes, so the six bytes of the text are padded to one. The
    // entries after it have size 0 and no data block.
    QByteArray tar = tarHeader("plain.txt", '0', 6) + QByteArray("plain\n").leftJustified(512, '\0');
    tar += tarHeader("hard.txt", '1', 0, "plain.txt");
    tar += tarHeader("fifo", '6', 0);
    tar += tarHeader("dev/tty0", '3', 0);
    // Two blocks of zeros mark the end of a tar.
    tar += QByteArray(1024, '\0');
    const QString plain = q(folder.file("special.tar"));
    writeFile(plain, tar);
    // xz replaces special.tar by special.tar.xz, from which the name of the archive follows.
    ASSERT_TRUE(run("xz", {"-z", plain}, q(folder.path())));
    const QString archive = plain + ".xz";

    LogLines log;
    QStringList written;
    ASSERT_TRUE(unpackArchive(archive, target, &written));
    // Skipping is not a failure: the call succeeds, and the skipped entries appear in the log but
    // not in this list.
    EXPECT_EQ(written, QStringList{"plain.txt"});
    EXPECT_EQ(readFile(target + "/plain.txt"), "plain\n");
    for (const char *absent : {"hard.txt", "fifo", "dev/tty0"})
        EXPECT_FALSE(QFileInfo::exists(target + "/" + absent) || QFileInfo(target + "/" + absent).isSymLink())
            << absent;
    const QStringList lines = log.lines();
    for (const char *line : {"skipped hard link hard.txt", "skipped FIFO fifo", "skipped device dev/tty0"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line << "\n" << lines.join('\n').toStdString();

    QMap<QString, QByteArray> contents;
    ASSERT_TRUE(readArchive(archive, contents));
    EXPECT_EQ(contents.keys(), QStringList{"plain.txt"});
}

} // namespace
