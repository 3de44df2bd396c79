/*
 * Checks the files editor from both sides: uploading a chosen file for the selected package, and
 * downloading the current row to a place the user picks or, on cancel, to a private folder. The
 * fixture puts lambdas in place of the two file dialogs, so a test sets the answer beforehand, an
 * empty one meaning cancel, and reads afterwards what was asked. The selected package comes from
 * setFilterId(); without it no upload starts.
 */
#include "apps/tarvelin/filestableeditwidget.h"
#include "apps/tarvelin/privatefolder.h"
#include "apps/tarvelin/remotetable.h"
#include "apps/tarvelin/remotetablefilter.h"
#include "apps/tarvelin/tests/tarvelintestsupport.h"
#include "testsupport/tempfolder.h"
#include "widgets/table/devicetableview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <unistd.h>

namespace {

// Empty when the file cannot be opened, so comparing with real bytes also checks that it exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class FilesEditorTest : public TarvelinTest
{
protected:
    void SetUp() override
    {
        TarvelinTest::SetUp();
        files = std::make_unique<FilesTableEditWidget>(client.get(), tables.description(QStringLiteral("files")));
        files->setFilterColumn(QStringLiteral("package_id"));
        files->downloadRoot = downloadRoot();
        files->chooseUploadFile = [this](QWidget *) {
            ++uploadDialogs;
            return uploadAnswer;
        };
        files->chooseSaveTarget = [this](const QString &name) {
            proposed.append(name);
            return saveAnswer;
        };
    }

    QString inFolder(const char *name) const { return QString::fromStdString(folder.file(name)); }
    // Stands in for the system's temporary folder.
    QString downloadRoot() const { return QString::fromStdString(temp.path()); }

    TempFolder folder;
    TempFolder temp;
    // Declared after the folders, so it is destroyed before them; the client and the description
    // it uses are the base's and last longer.
    std::unique_ptr<FilesTableEditWidget> files;
    int uploadDialogs = 0;
    QString uploadAnswer;
    QStringList proposed;
    QString saveAnswer;
};

TEST_F(FilesEditorTest, UploadNeedsAPackageAndAChosenFile)
{
    const int package = server.addRow("packages", {{"name", "tools"}});
    ASSERT_TRUE(writeFile(inFolder("tool.bin"), "tool bytes"));

    files->uploadFile();
    EXPECT_EQ(uploadDialogs, 0) << "no package selected";

    files->setFilterId(package);
    files->uploadFile(); // cancelled
    EXPECT_EQ(uploadDialogs, 1);
    EXPECT_EQ(client->pendingCount(), 0);

    uploadAnswer = inFolder("tool.bin");
    files->uploadFile();
    ASSERT_TRUE(settle());
    const auto uploads = requestsOf("fileUpload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].field("package_id"), std::to_string(package));
    // The time differs from run to run, so only the length of the format, 19 characters, is
    // checked.
    EXPECT_EQ(uploads[0].field("version").size(), std::string("yyyy-MM-dd hh:mm:ss").size());
    EXPECT_TRUE(uploads[0].has("changelog"));
    EXPECT_EQ(uploads[0].field("fileToUpload"), "tool bytes");

    // The repository's new files row joins the table, shown under the package.
    RemoteTable *model = files->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->value(0, QStringLiteral("filename")).toString(), QStringLiteral("tool.bin"));
    EXPECT_EQ(files->proxy()->rowCount(), 1);
    // Written through the model, so the next sync saves it once.
    files->doSync();
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("files", true).size(), 1u);
}

TEST_F(FilesEditorTest, DownloadedNamesKeepTheirLastPartOnly)
{
    // The part after the last slash is kept. If that is empty, is two dots or holds a backslash or
    // a colon, the name becomes file- and the number passed along, here 5. So the case with
    // backslashes turns into file-5 as a whole and not into b.
    const struct {
        const char *stored;
        const char *local;
    } cases[] = {
        {"dir/sub/pkg.tar.xz", "pkg.tar.xz"}, {"pkg.zip", "pkg.zip"}, {"..", "file-5"},
        {"dir/..", "file-5"},                 {"a\\..\\b", "file-5"}, {"", "file-5"},
        {"dir/", "file-5"},                   {"C:evil", "file-5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilesTableEditWidget::downloadName(QString::fromUtf8(c.stored), 5), QString::fromUtf8(c.local))
            << c.stored;
}

TEST_F(FilesEditorTest, DownloadGoesWhereTheUserChooses)
{
    const int package = server.addRow("packages", {{"name", "tools"}});
    const int id = server.addFile(package, "2017-03-01 13:42:11", "dir/sub/pkg.tar.xz", "package bytes");
    files->doUpdate();
    ASSERT_TRUE(settle());
    ASSERT_EQ(files->model()->rowCount(), 1);
    // The proxy shows only rows of the selected package, so without this there would be no row to
    // make current and nothing to download.
    files->setFilterId(package);
    files->view()->setCurrentIndex(files->proxy()->index(0, 0));
    ASSERT_EQ(files->model()->value(0, QStringLiteral("id")).toInt(), id);

    // A file already at the chosen place is replaced.
    saveAnswer = inFolder("kept.tar.xz");
    ASSERT_TRUE(writeFile(saveAnswer, "old"));
    files->downloadFile();
    ASSERT_TRUE(settle());
    // The question may come a little after the reply has been handled, so it is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !proposed.isEmpty(); }));
    EXPECT_EQ(proposed, QStringList{QStringLiteral("pkg.tar.xz")});
    EXPECT_EQ(readFile(saveAnswer), QByteArray("package bytes"));

    // A cancelled dialog keeps the file in "<temp>/Tarvelin/", private to
    // the user; the log says where. A second one keeps both.
    QSignalSpy told(files.get(), &FilesTableEditWidget::Message);
    saveAnswer.clear();
    for (int i = 0; i < 2; ++i) {
        files->downloadFile();
        ASSERT_TRUE(settle());
        // The first download has already left one name in the list, so the two passes wait for 2
        // and 3.
        ASSERT_TRUE(waitUntil([&] { return proposed.size() == 2 + i; }));
    }
    const QString kept = downloadRoot() + QStringLiteral("/Tarvelin");
    EXPECT_EQ(files->downloadFolderPath(), kept);
    EXPECT_EQ(readFile(kept + QStringLiteral("/pkg.tar.xz")), QByteArray("package bytes"));
    // The number goes before the whole .tar.xz, not just before .xz.
    EXPECT_EQ(readFile(kept + QStringLiteral("/pkg-2.tar.xz")), QByteArray("package bytes"));
    // Keeps only the group and other bits, of which none may be set; the owner's are not compared
    // here.
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                               | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFileDevice::Permissions());
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.at(0).at(0).toString().contains(kept + QStringLiteral("/pkg.tar.xz")));

    // A failed download asks nothing.
    server.setFailure(RepositoryTestServer::Failure::Http500);
    files->downloadFile();
    ASSERT_TRUE(settle());
    // Still 3, one for each download that succeeded: the place is asked for only once the bytes
    // are in.
    EXPECT_EQ(proposed.size(), 3);

    // The kept files outlive the editor.
    files.reset();
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/pkg.tar.xz")));
}

// "<temp>/Tarvelin" in a temporary folder shared with others: made private
// when it is this user's, refused when it is a link or another user's.
TEST_F(FilesEditorTest, TheDownloadFolderIsTheUsersAlone)
{
    const QString kept = downloadRoot() + QStringLiteral("/Tarvelin");
    ASSERT_TRUE(QDir().mkpath(kept));
    // Starts from a folder that everyone may read and enter, so the call has something to take
    // away.
    ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    QString error;
    EXPECT_TRUE(makePrivateFolder(kept, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFileDevice::Permissions());

    const QString elsewhere = inFolder("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString link = inFolder("linked");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    // The link leads to a folder of this user's own and is refused all the same: the link itself
    // is judged, not its target.
    EXPECT_FALSE(makePrivateFolder(link, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a folder"))) << error.toStdString();

    // Giving a folder to another user takes root, so under an ordinary account this case is not
    // run.
    if (::geteuid() == 0) {
        const QString others = inFolder("others");
        ASSERT_TRUE(QDir().mkpath(others));
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        EXPECT_FALSE(makePrivateFolder(others, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();
    }

    // A download with no folder to land in does not start, and says why.
    ASSERT_TRUE(QDir(kept).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, kept));
    const int package = server.addRow("packages", {{"name", "tools"}});
    server.addFile(package, "2017-03-01 13:42:11", "pkg.zip", "zip");
    files->doUpdate();
    ASSERT_TRUE(settle());
    files->setFilterId(package);
    files->view()->setCurrentIndex(files->proxy()->index(0, 0));
    QSignalSpy told(files.get(), &FilesTableEditWidget::Message);
    files->downloadFile();
    // Read straight after the call, without a wait: the folder is checked before a request is
    // sent, not when the bytes arrive.
    EXPECT_EQ(client->pendingCount(), 0);
    ASSERT_EQ(told.size(), 1);
    // 3 is also the severity that the local files tests expect for a row that is skipped.
    EXPECT_EQ(told.at(0).at(2).toInt(), 3);
    // Nothing was written through the link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

} // namespace
