// The administrators' program fills a repository on loopback; the users'
// program lists what it finds there and downloads it into its cache.
#include "apps/mosswick/packagelistfilter.h"
#include "apps/mosswick/packagelistwidget.h"
#include "apps/mosswick/tests/mosswicktestsupport.h"
#include "apps/repository/packagearchive.h"
#include "apps/tarvelin/localfilestable.h"
#include "apps/tarvelin/localfileswidget.h"
#include "apps/tarvelin/remotetable.h"
#include "apps/tarvelin/tableeditwidget.h"
#include "apps/tarvelin/tests/tarvelintestsupport.h"
#include "testsupport/tempfolder.h"

#include <QDateTime>
#include <QSignalSpy>

using namespace mosswicktest;

namespace {

// The newer of the two file times used below. It returns as the remote_version of "tools" and, as
// 20170301_134211, in the name of the cached file.
const QDateTime kLibraryTime(QDate(2017, 3, 1), QTime(13, 42, 11));
const QDateTime kBaseTime(QDate(2017, 3, 1), QTime(13, 40, 5));

class TarvelinToMosswickTest : public TarvelinTest
{
protected:
    void SetUp() override
    {
        TarvelinTest::SetUp();
        // The flag is set on the class, not on an object, so a value left by an earlier test would
        // still apply here.
        PackageListFilter::setShowAll(false);
    }

    // Two lookups: columnIndex() turns the name into a field number and columnOfField() turns that
    // into the model's column. Inside the tests this name hides mosswicktest::cell(), which is why
    // that one is called with its namespace.
    static QModelIndex cell(RemoteTable *model, int row, const char *column)
    {
        return model->index(row, model->columnOfField(model->columnIndex(QString::fromLatin1(column))));
    }

    // A file of a package folder with its modification time.
    static void makeFile(const QString &path, const QByteArray &bytes, const QDateTime &time)
    {
        QFile file(path);
        // The assertions need a function returning void, and a failed one leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The bytes must be out before the time is set: a buffered write at close would move the
        // modification time again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // The bytes of the upload request for a package, as the repository got them.
    std::string uploadedBytes(const std::string &packageName) const
    {
        // The first match wins. An empty result means that no upload carried this name, which the
        // test rules out before it uses the bytes.
        for (const auto &request : requestsOf("fileUpload"))
            if (request.field("package_name") == packageName)
                return request.field("fileToUpload");
        return std::string();
    }
};

TEST_F(TarvelinToMosswickTest, APackageUploadedByTheAdministratorsIsListedAndDownloadedByTheUser)
{
    // Tarvelin: two package rows, then "tools" needs "base".
    TableEditWidget packages(client.get(), tables.description(QStringLiteral("packages")));
    RemoteTable *packageRows = packages.model();
    packages.addItem();
    packages.addItem();
    ASSERT_EQ(packageRows->rowCount(), 2);
    packageRows->setData(cell(packageRows, 0, "name"), QStringLiteral("tools"));
    packageRows->setData(cell(packageRows, 0, "title"), QStringLiteral("Tools"));
    packageRows->setData(cell(packageRows, 1, "name"), QStringLiteral("base"));
    packageRows->setData(cell(packageRows, 1, "title"), QStringLiteral("Base"));
    packages.doSync();
    ASSERT_TRUE(settle());
    int toolsId = 0;
    int baseId = 0;
    // Both ids must be positive before going on, as toolsId becomes the filter of the dependency
    // table and baseId the value written there.
    ASSERT_TRUE(waitUntil([&] {
        toolsId = packageRows->value(0, QStringLiteral("id")).toInt();
        baseId = packageRows->value(1, QStringLiteral("id")).toInt();
        return toolsId > 0 && baseId > 0;
    }));

    TableEditWidget dependencies(client.get(), tables.description(QStringLiteral("packages_dependencies")));
    // The filter is set before addItem(). Only dependent_id is filled in by hand, so the source_id
    // of the new row has to come from this filter.
    dependencies.setFilterColumn(QStringLiteral("source_id"));
    dependencies.setFilterId(toolsId);
    dependencies.addItem();
    RemoteTable *dependencyRows = dependencies.model();
    ASSERT_EQ(dependencyRows->rowCount(), 1);
    dependencyRows->setData(cell(dependencyRows, 0, "dependent_id"), baseId);
    dependencies.doSync();
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf("packages_dependencies", true).size(), 1u);

    // Tarvelin: "tools" goes as an archive of two files, "base" as its one file.
    TempFolder toolsFolder;
    TempFolder baseFolder;
    TempFolder archives;
    const QString toolsDir = QString::fromStdString(toolsFolder.path());
    const QString baseDir = QString::fromStdString(baseFolder.path());
    // The explicit length 7 keeps the zero byte and the 0xff after it; a plain C string would end
    // after "first".
    makeFile(toolsDir + QStringLiteral("/a.dll"), QByteArray("first\0\xff", 7), kBaseTime);
    makeFile(toolsDir + QStringLiteral("/b.dll"), "second", kLibraryTime);
    makeFile(baseDir + QStringLiteral("/base.dll"), "base bytes", kBaseTime);

    LocalFilesWidget localFiles(client.get(), tables.description(QStringLiteral("localFiles")));
    LocalFilesTable *localRows = localFiles.model();
    localRows->archiveRoot = QString::fromStdString(archives.path());
    // File names in objects are separated by semicolons. Two names travel as a tar.xz, a single
    // one under its own ending.
    const struct {
        const char *name;
        QString dir;
        const char *objects;
    } uploads[] = {{"tools", toolsDir, "a.dll;b.dll"}, {"base", baseDir, "base.dll"}};
    for (const auto &upload : uploads) {
        // Inserting after the last index appends, with -1 standing for the last index of an empty
        // table. The new row is then fetched as the last one.
        localRows->insertRowAfter(localRows->rowCount() - 1);
        const DeviceTableRowPtr row = localRows->table().rowAt(localRows->rowCount() - 1);
        // The id of a local row is the package name, the same text that uploadedBytes() looks for
        // in package_name.
        row->setValue(QStringLiteral("id"), DataTree(QString::fromLatin1(upload.name)));
        row->setValue(QStringLiteral("local_dir"), DataTree(upload.dir));
        row->setValue(QStringLiteral("objects_list"), DataTree(QString::fromLatin1(upload.objects)));
    }
    localFiles.doRefresh();
    localFiles.doSync();
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf("fileUpload").size(), 2u);
    // Kept to compare the user's cached file byte for byte with what was sent.
    const std::string toolsArchive = uploadedBytes("tools");
    ASSERT_FALSE(toolsArchive.empty());

    // Mosswick, signed in with its own client, lists the user's packages.
    MessageBoxWatcher boxes;
    NetworkClient userClient(QString::fromStdString(server.baseUrl()));
    userClient.setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    // Declared before the widget, which gets a bare pointer: locals are destroyed in reverse
    // order, so the description outlives it.
    const std::unique_ptr<TableDescription> description = packageDescription();
    PackageListWidget list(&userClient, description.get());
    TempFolder cache;
    list.setCacheRoot(QString::fromStdString(cache.path()));
    // Attached before the refresh, so that a signal sent during the call itself is counted too.
    QSignalSpy changed(&list, &PackageListWidget::packageListChanged);
    ASSERT_TRUE(QMetaObject::invokeMethod(&list, "refreshPackageList"));
    // A message box ends the wait as well, so an error is reported with its text below instead of
    // as a timeout.
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0 || !boxes.boxes.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !list.model()->updatePending(); }));
    ASSERT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.first().text.toStdString();

    const DeviceTableRowPtr tools = list.findRow(QStringLiteral("tools"));
    const DeviceTableRowPtr base = list.findRow(QStringLiteral("base"));
    ASSERT_TRUE(tools);
    ASSERT_TRUE(base);
    EXPECT_EQ(list.filter()->rowCount(), 2);
    EXPECT_EQ(mosswicktest::cell(tools, "id"), QString::number(toolsId));
    EXPECT_EQ(mosswicktest::cell(tools, "title"), QStringLiteral("Tools"));
    // The newest file gives the version: a.dll is from 13:40:05 and b.dll from 13:42:11, so
    // "tools" shows the latter.
    EXPECT_EQ(mosswicktest::cell(tools, "remote_version"), QStringLiteral("2017-03-01 13:42:11"));
    EXPECT_EQ(mosswicktest::cell(tools, "file_ext"), QStringLiteral("tar.xz"));
    EXPECT_EQ(mosswicktest::cell(base, "remote_version"), QStringLiteral("2017-03-01 13:40:05"));
    EXPECT_EQ(PackageListModel::dependencyIds(tools), QList<int>{baseId});
    EXPECT_EQ(list.rowsWithDependencies(tools), (QList<DeviceTableRowPtr>{tools, base}));

    // The user wants only "tools"; "base" comes along as what it needs.
    base->setValue(QStringLiteral("_use"), DataTree(false));
    ASSERT_TRUE(QMetaObject::invokeMethod(&list, "downloadUpdates"));
    // Idle takes all three conditions, since the queue alone may be empty while a download is
    // still scheduled or a request is pending.
    ASSERT_TRUE(waitUntil([&] {
        return (list.queue().isEmpty() && !list.downloadScheduled() && userClient.pendingCount() == 0)
            || !boxes.boxes.isEmpty();
    }));
    ASSERT_TRUE(waitUntil([&] { return !list.model()->updatePending(); }));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    const QString packagesDir = QString::fromStdString(cache.path()) + QStringLiteral("/packages/");
    const QString toolsCached = packagesDir + QStringLiteral("tools/20170301_134211.tar.xz");
    // Comparing the whole listing also catches leftovers, such as a partial download beside the
    // finished files.
    EXPECT_EQ(filesUnder(packagesDir).join(QLatin1Char(' ')).toStdString(),
              "base/ base/20170301_134005.dll tools/ tools/20170301_134211.tar.xz");
    EXPECT_EQ(readFile(toolsCached), QByteArray::fromStdString(toolsArchive));
    EXPECT_EQ(readFile(packagesDir + QStringLiteral("base/20170301_134005.dll")), QByteArray("base bytes"));
    QMap<QString, QByteArray> contents;
    ASSERT_TRUE(readArchive(toolsCached, contents));
    EXPECT_EQ(contents.value(QStringLiteral("a.dll")), QByteArray("first\0\xff", 7));
    EXPECT_EQ(contents.value(QStringLiteral("b.dll")), QByteArray("second"));
    EXPECT_EQ(mosswicktest::cell(tools, "need_update"), QStringLiteral("0"));
    EXPECT_EQ(mosswicktest::cell(base, "need_update"), QStringLiteral("0"));
    // This was set to false before the download; the dependency of "tools" has switched it on
    // again.
    EXPECT_EQ(mosswicktest::cell(base, "_use"), QStringLiteral("1"));
}

} // namespace
