/*
 * Follows rows of local files from a folder on disk to the repository. doRefresh() turns the
 * files' times into local_version, doSync() sends the rows that have something new, and the reply
 * fills uploaded_version; so a refresh has to come before a sync. Files get fixed times, which
 * lets versions be compared as text. The last tests cover the progress bar and the table's current
 * cell.
 */
#include "apps/repository/packagearchive.h"
#include "apps/tarvelin/localfilestable.h"
#include "apps/tarvelin/localfileswidget.h"
#include "apps/tarvelin/tests/tarvelintestsupport.h"
#include "testsupport/tempfolder.h"
#include "widgets/table/devicetableview.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProgressBar>

#include <limits>

namespace {

class LocalFilesTest : public TarvelinTest
{
protected:
    void SetUp() override
    {
        TarvelinTest::SetUp();
        widget = std::make_unique<LocalFilesWidget>(client.get(), tables.description(QStringLiteral("localFiles")));
        model = widget->model();
        model->archiveRoot = QString::fromStdString(archives.path());
        connect();
    }

    // Both lists grow together, so the same index in each belongs to one message.
    void connect()
    {
        QObject::connect(model, &LocalFilesTable::Message,
                         [this](const QString &message, const QString &, int severity) {
                             messages.append(message);
                             severities.append(severity);
                         });
    }

    QString dir() const { return QString::fromStdString(folder.path()); }

    // A file of the package folder with its modification time.
    void makeFile(const QString &name, const QByteArray &bytes, const QDateTime &time)
    {
        QFile file(dir() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Flushed before the time is set: bytes still buffered would be written at close and give
        // the file the current time again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // Appends a row and fills it directly; in an empty table the index passed is -1, which makes
    // the first row. Only a null localDir stands for the package folder: an empty string that is
    // not null is stored as it is. Callers go on changing the returned row, which is the table's
    // own.
    DeviceTableRowPtr addRow(const QString &id, const QString &objects, const QString &localDir = QString())
    {
        model->insertRowAfter(model->rowCount() - 1);
        const DeviceTableRowPtr row = model->table().rowAt(model->rowCount() - 1);
        row->setValue(QStringLiteral("id"), DataTree(id));
        row->setValue(QStringLiteral("local_dir"), DataTree(localDir.isNull() ? dir() : localDir));
        row->setValue(QStringLiteral("objects_list"), DataTree(objects));
        return row;
    }

    static QString text(const DeviceTableRowPtr &row, const char *column)
    {
        return row->value(QString::fromLatin1(column)).scalar().toString();
    }

    bool archivesEmpty() const { return QDir(QString::fromStdString(archives.path())).isEmpty(); }

    TempFolder folder;
    TempFolder archives;
    std::unique_ptr<LocalFilesWidget> widget;
    LocalFilesTable *model = nullptr;
    QStringList messages;
    QList<int> severities;
};

const QDateTime kOlder(QDate(2017, 3, 1), QTime(13, 40, 5));
// Both are local times, 2 minutes and 6 seconds apart, so a version taken from the wrong file
// shows in the text.
const QDateTime kNewest(QDate(2017, 3, 1), QTime(13, 42, 11));

TEST_F(LocalFilesTest, NewRowsTakeTheDescriptionDefaults)
{
    model->insertRowAfter(-1);
    const DeviceTableRowPtr row = model->table().rowAt(0);
    EXPECT_TRUE(row->value(QStringLiteral("_use")).scalar().toBool());
    EXPECT_FALSE(row->value(QStringLiteral("current_time")).scalar().toBool());
    EXPECT_FALSE(row->value(QStringLiteral("restricted_access")).scalar().toBool());
}

TEST_F(LocalFilesTest, CollectsTheListedFilesThatExist)
{
    makeFile(QStringLiteral("a.dll"), "a", kOlder);
    makeFile(QStringLiteral("b.dll"), "b", kOlder);
    // Empty pieces and missing files are passed over. Spaces are not trimmed: after "a.dll;" the
    // second name starts with a blank and matches no file, which leaves 1. A missing folder gives
    // an empty list.
    const struct {
        const char *objects;
        bool folderExists;
        int files;
    } cases[] = {
        {"a.dll;;b.dll", true, 2}, {"a.dll;missing.dll", true, 1}, {"", true, 0},
        {"a.dll; b.dll", true, 1}, {"a.dll", false, 0},
    };
    for (const auto &c : cases) {
        const DeviceTableRowPtr row = addRow(QStringLiteral("p"), QString::fromLatin1(c.objects),
                                             c.folderExists ? dir() : dir() + QStringLiteral("/none"));
        EXPECT_EQ(model->collectFiles(row).size(), c.files) << c.objects;
    }
}

TEST_F(LocalFilesTest, ArchiveUploadSendsTheNewestTimeAndRecordsTheLocalVersion)
{
    server.addRow("packages", {{"name", "tools"}});
    makeFile(QStringLiteral("a.dll"), "first", kOlder);
    makeFile(QStringLiteral("b.dll"), "second", kNewest);
    const DeviceTableRowPtr row = addRow(QStringLiteral("tools"), QStringLiteral("a.dll;b.dll"));
    row->setValue(QStringLiteral("changelog"), DataTree(QStringLiteral("fixes")));
    const DeviceTableRowPtr unused = addRow(QStringLiteral("other"), QStringLiteral("a.dll"));
    unused->setValue(QStringLiteral("_use"), DataTree(false));

    widget->doRefresh();
    // Year, day, month: 1 March 2017 reads 2017-01-03 in the table, while the upload below sends
    // 2017-03-01. The time is that of b.dll, the newer file, not 13:40:05.
    EXPECT_EQ(text(row, "local_version"), QStringLiteral("2017-01-03 13:42:11"));
    EXPECT_TRUE(text(unused, "local_version").isEmpty());

    widget->doSync();
    ASSERT_TRUE(settle());
    const auto uploads = requestsOf("fileUpload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].field("package_name"), "tools");
    EXPECT_EQ(uploads[0].field("version"), "2017-03-01 13:42:11");
    EXPECT_EQ(uploads[0].field("changelog"), "fixes");
    std::string fileName;
    for (const auto &part : uploads[0].parts)
        if (part.name == "fileToUpload")
            fileName = part.fileName;
    EXPECT_EQ(fileName, "tools.tar.xz");

    TempFolder check;
    const QString copy = QString::fromStdString(check.file("copy.tar.xz"));
    {
        // The block closes the copy, so all its bytes are written out before the archive is read.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = uploads[0].field("fileToUpload");
        file.write(bytes.data(), qint64(bytes.size()));
    }
    QMap<QString, QByteArray> contents;
    ASSERT_TRUE(readArchive(copy, contents));
    // The names carry no folder. QMap sorts its keys, so this says nothing about the order inside
    // the archive.
    EXPECT_EQ(contents.keys(), (QStringList{QStringLiteral("a.dll"), QStringLiteral("b.dll")}));
    EXPECT_EQ(contents.value(QStringLiteral("b.dll")), QByteArray("second"));

    EXPECT_EQ(text(row, "uploaded_version"), QStringLiteral("2017-01-03 13:42:11"));
    EXPECT_TRUE(text(row, "changelog").isEmpty());
    EXPECT_TRUE(archivesEmpty()) << "the archive goes once the reply is in";

    // Nothing new: nothing sent.
    widget->doSync();
    EXPECT_EQ(client->pendingCount(), 0);
}

TEST_F(LocalFilesTest, SingleFileGoesAsItselfAndCurrentTimeReplacesTheVersion)
{
    server.addRow("packages", {{"name", "tools"}});
    makeFile(QStringLiteral("a.dll"), "only", kNewest);
    // b.dll is not made in this test, so one existing file is left and it is sent without an
    // archive.
    const DeviceTableRowPtr row = addRow(QStringLiteral("tools"), QStringLiteral("a.dll;b.dll"));
    row->setValue(QStringLiteral("current_time"), DataTree(true));
    widget->doRefresh();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    widget->doSync();
    ASSERT_TRUE(settle());
    const auto uploads = requestsOf("fileUpload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].field("fileToUpload"), "only");
    const QDateTime sent = QDateTime::fromString(QString::fromStdString(uploads[0].field("version")),
                                                 LocalFilesTable::uploadVersionFormat);
    // The sent version has whole seconds, so the lower bound loses its milliseconds too:
    // 10:00:04.700 becomes 10:00:04.000, and a version sent as 10:00:04 still passes.
    EXPECT_GE(sent, before.addMSecs(-before.time().msec()));
    EXPECT_EQ(text(row, "local_version"), QStringLiteral("2017-01-03 13:42:11"));
}

TEST_F(LocalFilesTest, UploadedVersionIsTheOneSentNotTheOneAtReplyTime)
{
    server.addRow("packages", {{"name", "tools"}});
    makeFile(QStringLiteral("a.dll"), "v1", kOlder);
    const DeviceTableRowPtr row = addRow(QStringLiteral("tools"), QStringLiteral("a.dll"));
    widget->doRefresh();
    const QString sent = text(row, "local_version");

    // The server keeps the reply back, so the file can change while the upload is under way.
    server.setFailure(RepositoryTestServer::Failure::Hold);
    widget->doSync();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    makeFile(QStringLiteral("a.dll"), "v2", kNewest);
    widget->doRefresh();
    ASSERT_NE(text(row, "local_version"), sent);
    // Back to normal before the release, so the second upload below is answered like any other.
    server.setFailure(RepositoryTestServer::Failure::None);
    server.release();
    ASSERT_TRUE(settle());

    // Had the reply copied the local_version of that moment, v2 would count as uploaded and would
    // not be sent.
    EXPECT_EQ(text(row, "uploaded_version"), sent);
    widget->doSync();
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("fileUpload").size(), 2u) << "the newer version is still due";
}

TEST_F(LocalFilesTest, ARowWhoseArchiveFailsIsSkippedAndLogged)
{
    server.addRow("packages", {{"name", "tools"}});
    makeFile(QStringLiteral("a.dll"), "a", kOlder);
    // A relative folder: the names no longer lead back to their files.
    const QString saved = QDir::currentPath();
    // With the parent as working folder, the bare folder name works as a relative local_dir: for
    // /tmp/x that is x.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(dir()).path()));
    const DeviceTableRowPtr relative =
        addRow(QStringLiteral("tools"), QStringLiteral("a.dll"), QFileInfo(dir()).fileName());
    // A single file would go as itself; this forces the archive, the step that is to fail.
    relative->setValue(QStringLiteral("make_archive"), DataTree(true));
    // An id that cannot name a file.
    const DeviceTableRowPtr badName = addRow(QStringLiteral("../tools"), QStringLiteral("a.dll"));
    badName->setValue(QStringLiteral("make_archive"), DataTree(true));
    widget->doRefresh();
    // The refresh finds the file through the relative folder, so it is the archive that fails
    // later and not the search.
    ASSERT_FALSE(text(relative, "local_version").isEmpty());
    widget->doSync();
    QDir::setCurrent(saved);

    EXPECT_EQ(client->pendingCount(), 0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf("fileUpload").empty());
    EXPECT_EQ(messages.size(), 2);
    // One message for each row: the first failure does not keep the second row from being tried.
    EXPECT_EQ(severities, (QList<int>{3, 3}));
    EXPECT_TRUE(archivesEmpty());
    EXPECT_TRUE(text(relative, "uploaded_version").isEmpty());
}

TEST_F(LocalFilesTest, ProgressBarFollowsTransfersOfAnySize)
{
    QProgressBar *bar = widget->progressBar();
    widget->fileProgress(50, 100);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 50);
    widget->fileProgress(0, 100);
    EXPECT_EQ(bar->value(), 50) << "no bytes yet changes nothing";
    widget->fileProgress(100, 100);
    EXPECT_TRUE(bar->isHidden());

    const qint64 gib = qint64(1) << 30;
    // 3 GiB is 3221225472, more than the 2147483647 an int holds, and the bar takes only ints.
    // Value and maximum have to be scaled down together, which leaves 3 of 6 at one half; the
    // tolerance allows for rounding.
    widget->fileProgress(3 * gib, 6 * gib);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_LE(bar->maximum(), std::numeric_limits<int>::max());
    EXPECT_NEAR(double(bar->value()) / bar->maximum(), 0.5, 1e-6);
}

TEST_F(LocalFilesTest, TheCurrentCellSurvivesLoadAddAndDelete)
{
    {
        LocalFilesTable source(client.get(), tables.description(QStringLiteral("localFiles")));
        for (const char *id : {"a", "b", "c"}) {
            source.insertRowAfter(source.rowCount() - 1);
            source.table().rowAt(source.rowCount() - 1)->setValue(QStringLiteral("id"), DataTree(id));
        }
        DataTree document;
        source.saveRows(document);
        widget->loadTable(document);
    }
    ASSERT_EQ(model->rowCount(), 3);
    DeviceTableView *view = widget->view();
    // The reset after a load must be over before a cell is made current, as a model reset clears
    // the view's current cell.
    ASSERT_TRUE(timersStop(model)) << "the base's deferred reset must not fire for ever";
    view->setCurrentIndex(model->index(1, 2));
    widget->addItem(); // after the current row
    ASSERT_TRUE(timersStop(model)) << "the base's deferred reset must not fire for ever";
    EXPECT_EQ(model->rowCount(), 4);
    // The new row went in at 2, below the current one, so the current row stays 1.
    EXPECT_EQ(view->currentIndex(), model->index(1, 2));
    model->removeRowAt(3);
    ASSERT_TRUE(timersStop(model));
    EXPECT_EQ(view->currentIndex(), model->index(1, 2));
}

} // namespace
