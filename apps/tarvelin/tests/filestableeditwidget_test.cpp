#include "apps/tarvelin/filestableeditwidget.h"
#include "apps/tarvelin/remotetable.h"
#include "apps/tarvelin/remotetablefilter.h"
#include "apps/tarvelin/tests/tarvelintestsupport.h"
#include "testsupport/tempfolder.h"
#include "widgets/table/devicetableview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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

    TempFolder folder;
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
    files->setFilterId(package);
    files->view()->setCurrentIndex(files->proxy()->index(0, 0));
    ASSERT_EQ(files->model()->value(0, QStringLiteral("id")).toInt(), id);

    // A file already at the chosen place is replaced.
    saveAnswer = inFolder("kept.tar.xz");
    ASSERT_TRUE(writeFile(saveAnswer, "old"));
    files->downloadFile();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return !proposed.isEmpty(); }));
    EXPECT_EQ(proposed, QStringList{QStringLiteral("pkg.tar.xz")});
    EXPECT_EQ(readFile(saveAnswer), QByteArray("package bytes"));

    // A cancelled dialog leaves the file in the private folder, which is
    // the owner's alone and goes with the editor.
    saveAnswer.clear();
    files->downloadFile();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return proposed.size() == 2; }));
    const QString privateFolder = files->downloadFolderPath();
    ASSERT_FALSE(privateFolder.isEmpty());
    EXPECT_EQ(readFile(privateFolder + QStringLiteral("/pkg.tar.xz")), QByteArray("package bytes"));
    EXPECT_EQ(QFileInfo(privateFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                        | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFileDevice::Permissions());
    EXPECT_NE(QFileInfo(privateFolder).absolutePath() + QLatin1Char('/'),
              QDir::tempPath() + QStringLiteral("/Tarvelin/"));

    // A failed download asks nothing.
    server.setFailure(RepositoryTestServer::Failure::Http500);
    files->downloadFile();
    ASSERT_TRUE(settle());
    EXPECT_EQ(proposed.size(), 2);

    files.reset();
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
}

} // namespace
