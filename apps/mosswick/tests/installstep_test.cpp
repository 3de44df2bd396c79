/*
 * Runs the installation step on a hand-built table and checks the files it leaves, the version it
 * records and the warnings it raises. A test adds package rows and archive rows, then calls run,
 * which hands the step the table, a lookup from row to archives and a warning callback. Table,
 * folders and warnings stay in the fixture between runs, so a second run shows what the first one
 * recorded. The last test starts the step through the package list widget instead, with a test
 * server and a real cache folder.
 */
#include "apps/mosswick/installstep.h"
#include "apps/mosswick/packagelistwidget.h"
#include "apps/mosswick/tests/mosswicktestsupport.h"
#include "apps/repository/packagearchive.h"
#include "testsupport/tempfolder.h"

#include <QFileDevice>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mosswicktest;

namespace {

// Rows with the columns the step reads and writes.
class InstallStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.setColumns({QStringLiteral("_use"), QStringLiteral("package_name"), QStringLiteral("local_version"),
                          QStringLiteral("installed_version"), QStringLiteral("local_dir"),
                          QStringLiteral("cache_version"), QStringLiteral("local_path")});
        table.setKeyColumns({QStringLiteral("package_name")});
        temporaryRoot = q(folder.path()) + QStringLiteral("/tmp");
        QDir().mkpath(temporaryRoot);
        // Open to other users like a shared temporary folder, so the private permissions checked
        // after a failing archive cannot come from this parent.
        QFile::setPermissions(temporaryRoot, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }

    // Leaves installed_version unset, which counts as nothing installed: a wanted row with a valid
    // version is then due for installation.
    DeviceTableRowPtr addRow(const QString &name, const QString &version, const QString &localDir, bool use = true)
    {
        const DeviceTableRowPtr row = table.insertRow(-1);
        row->setValue(QStringLiteral("_use"), DataTree(use ? 1 : 0));
        row->setValue(QStringLiteral("package_name"), DataTree(name));
        row->setValue(QStringLiteral("local_version"), DataTree(version));
        row->setValue(QStringLiteral("local_dir"), DataTree(localDir));
        return row;
    }

    // A cached archive of the package: version and file.
    void addArchive(const DeviceTableRowPtr &row, const QString &version, const QString &path)
    {
        const DeviceTableRowPtr archive = table.insertRow(-1);
        // The archive row goes into the same table the step walks through. With _use at 0 it is
        // not taken for a package of its own.
        archive->setValue(QStringLiteral("_use"), DataTree(0));
        archive->setValue(QStringLiteral("cache_version"), DataTree(version));
        archive->setValue(QStringLiteral("local_path"), DataTree(path));
        // Keyed by the row's address, which stays valid because the table holds the row for the
        // whole test.
        archives[row.data()].append(archive);
    }

    QString makeTarXz(const QString &name, const QMap<QString, QByteArray> &files)
    {
        // Each archive gets its own source folder, so files written for one cannot slip into
        // another.
        const QString source = q(folder.path()) + QStringLiteral("/source-") + name + QLatin1Char('/');
        QStringList names;
        for (auto it = files.begin(); it != files.end(); ++it) {
            writeFile(source + it.key(), it.value());
            names.append(it.key());
        }
        const QString archive = q(folder.path()) + QStringLiteral("/") + name + QStringLiteral(".tar.xz");
        // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(makeArchive(archive, source, names, 1));
        return archive;
    }

    bool run(const ArchiveLimits &limits = ArchiveLimits())
    {
        // A row without an entry in archives gets an empty list from value, so the step has
        // nothing to unpack for it and writes only the marker.
        InstallStep step(
            table, [this](const DeviceTableRowPtr &row) { return archives.value(row.data()); },
            [this](const QString &title, const QString &text) {
                // Title and text are joined, which is why the expected warnings begin with
                // "Process error: ".
                warnings.append(title + QStringLiteral(": ") + text);
                // The folder being worked in, while the failure is shown.
                seenDuringWarning = QDir(temporaryRoot).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
            });
        // Keeps the step's working folders inside the test's own folder, where leftovers can be
        // found.
        step.setTemporaryRoot(temporaryRoot);
        step.setArchiveLimits(limits);
        return step.run();
    }

    TempFolder folder;
    QString temporaryRoot;
    DeviceTable table;
    QHash<DeviceTableRow *, QList<DeviceTableRowPtr>> archives;
    QStringList warnings;
    QFileInfoList seenDuringWarning;
};

TEST_F(InstallStepTest, UnpacksTheNewerArchivesAddsTheMarkerAndRecordsTheVersion)
{
    const QString target = q(folder.path()) + QStringLiteral("/install/tools");
    const DeviceTableRowPtr tools = addRow(QStringLiteral("tools"), QStringLiteral("2017-03-02 10:00:00"), target);
    // One day behind the local version, so the row is due, and the date that decides which of the
    // archives below are still needed.
    tools->setValue(QStringLiteral("installed_version"), DataTree(QStringLiteral("2017-03-01 00:00:00")));
    addArchive(tools, QStringLiteral("2017-03-02 10:00:00"),
               makeTarXz(QStringLiteral("new"), {{QStringLiteral("bin/a.dll"), "dll"}, {QStringLiteral("readme.txt"), "new"}}));
    // February lies before the installed version of 1 March, so this archive is passed over:
    // old.txt must not appear among the installed files.
    addArchive(tools, QStringLiteral("2017-02-01 00:00:00"),
               makeTarXz(QStringLiteral("old"), {{QStringLiteral("old.txt"), "too old"}}));
    // An empty version is never newer, so the path is not opened and the missing file raises no
    // warning.
    addArchive(tools, QString(), QStringLiteral("/no/such/file.tar.xz")); // nothing cached
    // An installed file with the same name as one in the new archive; it has to be replaced, not
    // kept.
    writeFile(target + QStringLiteral("/readme.txt"), "previous");

    EXPECT_TRUE(run());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filesUnder(target), (QStringList{QStringLiteral("bin/"), QStringLiteral("bin/a.dll"),
                                               QStringLiteral("readme.txt"), QStringLiteral("tools-install.txt")}));
    EXPECT_EQ(readFile(target + QStringLiteral("/readme.txt")), "new");
    EXPECT_EQ(readFile(target + QStringLiteral("/tools-install.txt")), "2017-03-02 10:00:00");
    EXPECT_EQ(cell(tools, "installed_version"), QStringLiteral("2017-03-02 10:00:00"));
    // The private folder went with the step.
    EXPECT_TRUE(filesUnder(temporaryRoot).isEmpty());

    // Installed now: a second run leaves the row alone.
    QFile::remove(target + QStringLiteral("/tools-install.txt"));
    EXPECT_TRUE(run());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/tools-install.txt")));
}

TEST_F(InstallStepTest, LeavesUnwantedAndInstalledRowsAlone)
{
    // Shared by all three rows and not created beforehand, so one check at the end shows that none
    // of them was installed.
    const QString target = q(folder.path()) + QStringLiteral("/install");
    addRow(QStringLiteral("unwanted"), QStringLiteral("2017-03-02 10:00:00"), target, false);
    const DeviceTableRowPtr done = addRow(QStringLiteral("done"), QStringLiteral("2017-03-02 10:00:00"), target);
    done->setValue(QStringLiteral("installed_version"), DataTree(QStringLiteral("2017-03-02 10:00:00")));
    addRow(QStringLiteral("nothing"), QString(), target); // nothing cached, nothing installed
    EXPECT_TRUE(run());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(InstallStepTest, AFailingArchiveEndsTheStepAndCopiesNothingOfItsRow)
{
    const QString first = q(folder.path()) + QStringLiteral("/first");
    const QString second = q(folder.path()) + QStringLiteral("/second");
    const QString third = q(folder.path()) + QStringLiteral("/third");
    addRow(QStringLiteral("first"), QStringLiteral("2017-03-01 00:00:00"), first);
    const DeviceTableRowPtr broken = addRow(QStringLiteral("second"), QStringLiteral("2017-03-02 00:00:00"), second);
    // A good archive ahead of the corrupt one in the same row. That the target folder is missing
    // afterwards shows that copying waits until all archives of a row are unpacked.
    addArchive(broken, QStringLiteral("2017-03-02 00:00:00"),
               makeTarXz(QStringLiteral("good"), {{QStringLiteral("good.txt"), "good"}}));
    const QString corrupt = q(folder.path()) + QStringLiteral("/corrupt.tar.xz");
    writeFile(corrupt, "not an archive at all");
    addArchive(broken, QStringLiteral("2017-03-02 00:00:00"), corrupt);
    addRow(QStringLiteral("third"), QStringLiteral("2017-03-03 00:00:00"), third);

    EXPECT_FALSE(run());
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Process error: Failed to unpack archive:") + corrupt});
    // Rows finished before the failure keep their result; nothing is rolled back, and the rows
    // after it are not reached.
    EXPECT_EQ(filesUnder(first), QStringList{QStringLiteral("first-install.txt")});
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(third));
    EXPECT_EQ(cell(broken, "installed_version"), QString());

    // While the failure was shown the work lay in one folder of our own
    // that nobody else may enter; it is gone now.
    ASSERT_EQ(seenDuringWarning.size(), 1);
    // Group and others must have neither read nor write permission. The mask leaves the owner's
    // bits out of the comparison.
    EXPECT_EQ(seenDuringWarning.first().permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                         | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(filesUnder(temporaryRoot).isEmpty());
}

TEST_F(InstallStepTest, AnArchiveThatUnpacksPastTheLimitIsRefusedWithTheReason)
{
    const QString target = q(folder.path()) + QStringLiteral("/install/tools");
    const DeviceTableRowPtr tools = addRow(QStringLiteral("tools"), QStringLiteral("2017-03-02 10:00:00"), target);
    // 524288 zero bytes shrink to very little. The ratio of 200 is passed when the archive is
    // smaller than about 2600 bytes.
    const QString bomb = makeTarXz(QStringLiteral("bomb"), {{QStringLiteral("zeros.bin"), QByteArray(512 * 1024, '\0')}});
    addArchive(tools, QStringLiteral("2017-03-02 10:00:00"), bomb);
    ArchiveLimits limits;
    // The ratio counts only from this unpacked size on. 256 KiB lies below the 512 KiB of the
    // file, so the check takes hold here.
    limits.ratioFrom = 256 * 1024;

    EXPECT_FALSE(run(limits));
    ASSERT_EQ(warnings.size(), 1);
    // The archive's size is read from the file instead of written down, since it depends on the
    // compressor in use.
    EXPECT_EQ(warnings.first().toStdString(),
              ("Process error: Failed to unpack archive:" + bomb + "\nit unpacks to more than 200 times its own size of ")
                  .toStdString()
                  + std::to_string(QFileInfo(bomb).size()) + " bytes");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(filesUnder(temporaryRoot).isEmpty());
    EXPECT_EQ(cell(tools, "installed_version"), QString());

    // The default limits let it through.
    warnings.clear();
    // The refused run left installed_version empty, so the same row is still due and can be tried
    // again.
    EXPECT_TRUE(run());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/zeros.bin")).size(), 512 * 1024);
}

TEST_F(InstallStepTest, FilesPlantedInAFolderOfTheSharedNameAreNeverTouched)
{
    // Another user of the machine prepares the folder a fixed name would
    // lead to, as a link to files of ours.
    const QString victim = q(folder.path()) + QStringLiteral("/victim");
    writeFile(victim + QStringLiteral("/precious.txt"), "keep me");
    // The parent has to exist first, because QFile::link does not create folders.
    QDir().mkpath(temporaryRoot + QStringLiteral("/Mosswikc"));
    ASSERT_TRUE(QFile::link(victim, temporaryRoot + QStringLiteral("/Mosswikc/tools__0")));
    // The second bait is a real folder with a file inside. If the step used it as its working
    // folder, evil.dll would be copied along into the target.
    writeFile(temporaryRoot + QStringLiteral("/Mosswikc/tools__1/evil.dll"), "planted");

    const QString target = q(folder.path()) + QStringLiteral("/install");
    addRow(QStringLiteral("tools"), QStringLiteral("2017-03-02 10:00:00"), target);
    EXPECT_TRUE(run());
    // Nothing was written through the link and nothing behind it was deleted.
    EXPECT_EQ(filesUnder(victim), QStringList{QStringLiteral("precious.txt")});
    // The row has no archives, so the marker is all that may arrive; a planted file would show up
    // beside it.
    EXPECT_EQ(filesUnder(target), QStringList{QStringLiteral("tools-install.txt")});
}

TEST_F(InstallStepTest, AnEmptyLocalFolderIsTheWorkingDirectory)
{
    const QString working = q(folder.path()) + QStringLiteral("/work");
    QDir().mkpath(working);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));
    addRow(QString(), QStringLiteral("2017-03-02 10:00:00"), QString());
    // The result is kept and checked later, so that the old directory is restored before the
    // expectations.
    const bool ok = run();
    QDir::setCurrent(before);
    EXPECT_TRUE(ok);
    // The marker is named after the package with "-install.txt" behind it, so an empty name leaves
    // just that ending.
    EXPECT_EQ(filesUnder(working), QStringList{QStringLiteral("-install.txt")});
    EXPECT_EQ(readFile(working + QStringLiteral("/-install.txt")), "2017-03-02 10:00:00");
    // Joining an empty folder and the name with a slash would give a path in the file system's
    // root.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/-install.txt")));
}

TEST_F(InstallStepTest, FailuresToCopyAreReported)
{
    const QString blocker = q(folder.path()) + QStringLiteral("/plain-file");
    writeFile(blocker, "a file where a folder should be");
    // A folder below a plain file cannot be created, whatever rights the test runs with.
    const DeviceTableRowPtr row = addRow(QStringLiteral("tools"), QStringLiteral("2017-03-02 10:00:00"),
                                         blocker + QStringLiteral("/sub"));
    EXPECT_FALSE(run());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Process error: Failed to create folder "))) << warnings.first().toStdString();
    // A failed copy must not be recorded as installed, or the next run would skip the package.
    EXPECT_EQ(cell(row, "installed_version"), QString());
}

TEST_F(InstallStepTest, PackageNamesThatAreNoFileNameAreRefused)
{
    const QString target = q(folder.path()) + QStringLiteral("/install/deep");
    // Taken as part of a path, the name would climb out of install/deep and put
    // "escape-install.txt" two levels up, in the test's folder.
    const DeviceTableRowPtr row = addRow(QStringLiteral("../../escape"), QStringLiteral("2017-03-02 10:00:00"), target);
    EXPECT_FALSE(run());
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Process error: Invalid package name: ../../escape")});
    // Lists the whole test folder: no escaped marker, and not even the target, so the name is
    // refused before any folder is made.
    EXPECT_EQ(filesUnder(q(folder.path())), (QStringList{QStringLiteral("tmp/")}));
    EXPECT_EQ(cell(row, "installed_version"), QString());
}

// The slot as the program has it: the package table has none of the
// columns "package_name", "installed_version" and "local_dir", and the step
// is handed no archive rows, so only the marker reaches the working
// directory, once per run.
TEST(MakeInstall, InvokedByNameWritesOnlyTheMarker)
{
    MessageBoxWatcher boxes;
    TempFolder folder;
    Repository repository;
    for (const char *name : {"a", "b"}) {
        const QString n = QString::fromLatin1(name);
        repository.addPackage(n, n.toUpper());
        repository.upload(n, QStringLiteral("2017-03-02 10:00:00"), n + QStringLiteral(".tar.xz"), "bytes");
    }
    auto description = packageDescription();
    // The widget gets plain pointers to the client and the description. Both are declared before
    // it and so are destroyed after it.
    PackageListWidget widget(repository.client.get(), description.get());
    const QString cache = q(folder.path()) + QStringLiteral("/cache");
    widget.setCacheRoot(cache);
    QSignalSpy changed(&widget, &PackageListWidget::packageListChanged);
    ASSERT_TRUE(QMetaObject::invokeMethod(&widget, "refreshPackageList"));
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    // a holds a real archive in the cache; b is cached too but not wanted.
    const QString source = q(folder.path()) + QStringLiteral("/source/");
    writeFile(source + QStringLiteral("inside.txt"), "inside");
    QDir().mkpath(cache + QStringLiteral("/packages/a"));
    ASSERT_TRUE(makeArchive(cache + QStringLiteral("/packages/a/20170301_134207.tar.xz"), source,
                            {QStringLiteral("inside.txt")}, 1));
    // A later version than a's. If the unwanted row were installed as well, its date could turn up
    // in the marker.
    writeFile(cache + QStringLiteral("/packages/b/20170302_100000.tar.xz"), "b");
    rowNamed(*widget.model(), QStringLiteral("b"))->setValue(QStringLiteral("_use"), DataTree(0));
    // The files were put into the cache after the list was fetched, so the local versions have to
    // be worked out again.
    widget.model()->updateLocalState();

    const QString working = q(folder.path()) + QStringLiteral("/work");
    QDir().mkpath(working);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));
    const bool invoked = QMetaObject::invokeMethod(&widget, "makeInstall");
    const QStringList installed = filesUnder(working);
    const QByteArray marker = readFile(working + QStringLiteral("/-install.txt"));
    QDir::setCurrent(before);

    EXPECT_TRUE(invoked);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The table has no "package_name", so the name is empty. inside.txt is missing although a's
    // archive is real, since no archive rows are handed over.
    EXPECT_EQ(installed, QStringList{QStringLiteral("-install.txt")});
    // The version of a, read from its file name 20170301_134207.
    EXPECT_EQ(marker, "2017-03-01 13:42:07");
    // Nothing can record the installed version in this table.
    EXPECT_EQ(cell(rowNamed(*widget.model(), QStringLiteral("a")), "installed_version"), QString());
}

} // namespace
