/*
 * Runs the main window against a repository server on loopback and checks tabs, tables, the log
 * dock, message boxes and the files kept in the working folder. Rows put into the server reach the
 * window only through an editor's doUpdate(), so tests fill the server first, then load, then
 * select or edit. What must last between runs is checked by destroying one window and opening
 * another in the same folder. Replies come through the event loop, hence the waits.
 */
#include "apps/repository/sessionpasswordstore.h"
#include "apps/repository/tests/headerreader.h"
#include "apps/tarvelin/adminmainwindow.h"
#include "apps/tarvelin/localfilestable.h"
#include "apps/tarvelin/localfileswidget.h"
#include "apps/tarvelin/remotetable.h"
#include "apps/tarvelin/remotetablefilter.h"
#include "apps/tarvelin/tableeditwidget.h"
#include "apps/tarvelin/tests/tarvelintestsupport.h"
#include "testsupport/tempfolder.h"
#include "widgets/log/customlogwidget.h"
#include "widgets/splitter/customsplitter.h"
#include "widgets/table/devicetableview.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

namespace {

// Each test runs in an empty working folder, where the window keeps its
// files, against a repository on loopback.
class AdminMainWindowTest : public TarvelinTest
{
protected:
    // The base comes first, as the server's address is read from it below. The old working folder
    // is noted before the change, so TearDown() can go back even if setCurrent() fails. The
    // address is in the environment before any window is built.
    void SetUp() override
    {
        TarvelinTest::SetUp();
        saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.path())));
        qputenv("KORVEX_REPOSITORY_URL", QByteArray::fromStdString(server.baseUrl()));
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time it goes. The variable and the working folder belong to the whole process
    // and would otherwise carry over into the next test.
    void TearDown() override
    {
        qunsetenv("KORVEX_REPOSITORY_URL");
        QDir::setCurrent(saved);
    }

    // The store is the fixture's and outlives the windows, which are locals of the test bodies.
    // Saved state is not read here: tests that need it call restoreSettings() themselves.
    std::unique_ptr<AdminMainWindow> openWindow()
    {
        auto window = std::make_unique<AdminMainWindow>(nullptr, &store);
        window->client()->setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
        return window;
    }

    // Asks for one table and waits until no request is pending; false on a timeout or another row
    // count. The count is the model's, before the detail filter: users_packages loads 3 rows while
    // its proxy still shows 0. The table must have an editor, as editor() gives null for other
    // names.
    bool load(AdminMainWindow &window, const char *table, int rows)
    {
        TableEditWidget *editor = window.editor(QString::fromLatin1(table));
        editor->doUpdate();
        return waitUntil([&] { return window.client()->pendingCount() == 0; })
               && editor->model()->rowCount() == rows;
    }

    TempFolder folder;
    QString saved;
    SessionPasswordStore store;
};

TEST_F(AdminMainWindowTest, FirstStartShowsThreeEmptyTabsAndWritesItsFilesAtExit)
{
    {
        auto window = openWindow();
        window->restoreSettings();
        QTabWidget *tabs = window->tabs();
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Users"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Packages"));
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("Package creation"));
        for (const char *table : {"users", "users_packages", "users_files", "packages", "files",
                                  "packages_dependencies"}) {
            ASSERT_TRUE(window->editor(QString::fromLatin1(table))) << table;
            EXPECT_EQ(window->editor(QString::fromLatin1(table))->model()->rowCount(), 0) << table;
        }
        EXPECT_FALSE(window->editor(QStringLiteral("users_requests")));
        EXPECT_EQ(window->editor(QStringLiteral("users"))->titleLabel()->text(), QStringLiteral("Пользователи"));
        EXPECT_TRUE(window->localFilesWidget()->findChildren<QLabel *>().isEmpty());
        EXPECT_EQ(window->dockWidgetArea(window->logDock()), Qt::BottomDockWidgetArea);
        // Qt's saveState() and restoreState() know a dock by its object name, so a layout stored
        // with them does not find a renamed dock.
        EXPECT_EQ(window->logDock()->objectName(), QStringLiteral("dockLogs"));
        EXPECT_EQ(window->client()->pendingCount(), 0) << "nothing is fetched at start-up";
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral("Tarvelin.ini")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("Tarvelin-config.yaml")));
}

TEST_F(AdminMainWindowTest, DockPlaceAndLocalTableAreKeptBetweenRuns)
{
    {
        auto window = openWindow();
        window->restoreSettings();
        window->addDockWidget(Qt::LeftDockWidgetArea, window->logDock());
        LocalFilesTable *model = window->localFilesWidget()->model();
        // -1 inserts before row 0, which in an empty table makes the first row.
        model->insertRowAfter(-1);
        model->table().rowAt(0)->setValue(QStringLiteral("id"), DataTree(QStringLiteral("tools")));
        model->table().rowAt(0)->setValue(QStringLiteral("uploaded_version"),
                                          DataTree(QStringLiteral("2017-01-03 13:42:11")));
    }
    auto window = openWindow();
    window->restoreSettings();
    EXPECT_EQ(window->dockWidgetArea(window->logDock()), Qt::LeftDockWidgetArea);
    LocalFilesTable *model = window->localFilesWidget()->model();
    ASSERT_EQ(model->rowCount(), 1);
    const DeviceTableRowPtr row = model->table().rowAt(0);
    EXPECT_EQ(row->value(QStringLiteral("id")).scalar().toString(), QStringLiteral("tools"));
    EXPECT_EQ(row->value(QStringLiteral("uploaded_version")).scalar().toString(),
              QStringLiteral("2017-01-03 13:42:11"));
    // Not set by this test: a new row starts with it on, and it must still read as true after the
    // reload.
    EXPECT_TRUE(row->value(QStringLiteral("_use")).scalar().toBool());
}

TEST_F(AdminMainWindowTest, SplitterSizesAreKeptBetweenRuns)
{
    QList<int> sizes;
    {
        auto window = openWindow();
        window->restoreSettings();
        // A splitter shares out its real width, so the window gets a fixed size and is shown
        // before the sizes are read or set.
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        CustomSplitter *splitter = window->splitter(QStringLiteral("usersSplitter2"));
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        // A quarter to three quarters: a total of 400 asks for 100 and 300. The splitter may
        // correct this to fit minimum sizes, so the sizes it settled on are read back for the
        // comparison.
        splitter->setSizes({total / 4, total - total / 4});
        sizes = splitter->sizes();
    }
    auto window = openWindow();
    window->restoreSettings();
    // The same size as in the first run: a splitter rescales its parts with its own size, and the
    // pixel counts would differ.
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->splitter(QStringLiteral("usersSplitter2"))->sizes(), sizes);
}

TEST_F(AdminMainWindowTest, MastersFilterTheirDetailTables)
{
    // The first user gets two package links and no file, the second one of each, so the selections
    // below give different pairs of counts: 2 and 0, then 1 and 1.
    const int first = server.addRow("users", {{"email", "a@example.com"}});
    const int second = server.addRow("users", {{"email", "b@example.com"}});
    server.addRow("users_packages", {{"user_id", std::to_string(first)}, {"package_id", "1"}});
    server.addRow("users_packages", {{"user_id", std::to_string(second)}, {"package_id", "1"}});
    server.addRow("users_packages", {{"user_id", std::to_string(first)}, {"package_id", "2"}});
    server.addRow("users_files", {{"user_id", std::to_string(second)}, {"file_id", "1"}});
    const int package = server.addRow("packages", {{"name", "tools"}});
    server.addFile(package, "2017-03-01 13:42:11", "tools.zip", "zip");
    server.addRow("packages_dependencies", {{"source_id", std::to_string(package)}, {"dependent_id", "9"}});

    auto window = openWindow();
    // The details are loaded whole, with no master selected; choosing a master row later only
    // changes what the proxies let through.
    ASSERT_TRUE(load(*window, "users", 2));
    ASSERT_TRUE(load(*window, "users_packages", 3));
    ASSERT_TRUE(load(*window, "users_files", 1));
    ASSERT_TRUE(load(*window, "packages", 1));
    ASSERT_TRUE(load(*window, "files", 1));
    ASSERT_TRUE(load(*window, "packages_dependencies", 1));
    EXPECT_EQ(window->editor(QStringLiteral("users_packages"))->proxy()->rowCount(), 0) << "no user yet";

    TableEditWidget *users = window->editor(QStringLiteral("users"));
    // The view shows the proxy, so the index must be the proxy's. The checks follow without a
    // wait: the details have to be filtered within this very call.
    users->view()->setCurrentIndex(users->proxy()->index(0, 1));
    EXPECT_EQ(window->editor(QStringLiteral("users_packages"))->proxy()->rowCount(), 2);
    EXPECT_EQ(window->editor(QStringLiteral("users_files"))->proxy()->rowCount(), 0);
    users->view()->setCurrentIndex(users->proxy()->index(1, 1));
    EXPECT_EQ(window->editor(QStringLiteral("users_packages"))->proxy()->rowCount(), 1);
    EXPECT_EQ(window->editor(QStringLiteral("users_files"))->proxy()->rowCount(), 1);

    TableEditWidget *packages = window->editor(QStringLiteral("packages"));
    packages->view()->setCurrentIndex(packages->proxy()->index(0, 1));
    EXPECT_EQ(window->editor(QStringLiteral("files"))->proxy()->rowCount(), 1);
    EXPECT_EQ(window->editor(QStringLiteral("packages_dependencies"))->proxy()->rowCount(), 1);
}

TEST_F(AdminMainWindowTest, AFailureBringsTheClosedLogBack)
{
    auto window = openWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->logDock()->close();
    // isHidden() tells whether the dock itself was closed; isVisible() would also be false in a
    // window not shown.
    ASSERT_TRUE(window->logDock()->isHidden());

    ASSERT_TRUE(load(*window, "users", 0));
    EXPECT_TRUE(window->logDock()->isHidden()) << "a request line is no failure";
    EXPECT_GE(window->logWidget()->count(), 1);

    // Holds for the requests from here on, so the same doUpdate() now fails. The dock returns only
    // with the reply, hence the wait.
    server.setFailure(RepositoryTestServer::Failure::Http500);
    window->editor(QStringLiteral("users"))->doUpdate();
    ASSERT_TRUE(waitUntil([&] { return !window->logDock()->isHidden(); }));
}

// Empty when the file cannot be opened, so a missing file and an empty one look the same to the
// caller.
QByteArray bytesOf(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A password an older version left in the settings file leaves it at the
// first start even when the keyring refuses it; the log says so once.
TEST_F(AdminMainWindowTest, AnOldPasswordLeavesTheSettingsFileAndTheLogSaysItIsKeptForTheSession)
{
    {
        // QSettings has written its values out once it is destroyed, so the block puts the old
        // file on disk before a window opens it.
        QSettings old(AdminMainWindow::settingsFile, QSettings::IniFormat);
        old.setValue(QStringLiteral("email"), QStringLiteral("user@example.com"));
        old.setValue(QStringLiteral("password"), QStringLiteral("old-secret"));
    }
    // Set before the window exists, since the old password is dealt with as it starts.
    // restoreSettings() is not called: construction and the event loop must be enough.
    store.setStatus(PasswordStore::Status::Failed);
    auto window = openWindow();
    ASSERT_TRUE(waitUntil([&] { return window->logWidget()->count() > 0; }));
    EXPECT_EQ(window->logWidget()->findItems(QStringLiteral("keyring"), Qt::MatchContains).size(), 1);
    // Reads the bytes on disk while the window is still open: the password must be gone by now,
    // not just at exit.
    EXPECT_FALSE(bytesOf(AdminMainWindow::settingsFile).contains("old-secret"));
}

// The message box that reports an unreadable table file, once it is up.
QMessageBox *reportBox(QWidget *window)
{
    // Turns the event loop until the window has a visible message box below it. On a timeout the
    // result is whatever was found last, null if there is no box, so the caller checks it. The box
    // must be opened without blocking, as restoreSettings() has to return first.
    QMessageBox *box = nullptr;
    waitUntil([&] {
        box = window->findChild<QMessageBox *>();
        return box && box->isVisible();
    });
    return box;
}

// Four windows in turn over one file: the first writes two rows, the second meets the cut file and
// leaves it alone, the third changes the table and so moves the file aside, the fourth loads what
// the third wrote.
TEST_F(AdminMainWindowTest, ATableFileCutShortIsReportedAndKeptUntilTheTableChanges)
{
    {
        auto window = openWindow();
        LocalFilesTable *model = window->localFilesWidget()->model();
        model->insertRowAfter(-1);
        model->insertRowAfter(0);
        model->table().rowAt(0)->setValue(QStringLiteral("id"), DataTree(QStringLiteral("tools")));
        model->table().rowAt(1)->setValue(QStringLiteral("id"), DataTree(QStringLiteral("docs")));
        model->table().rowAt(1)->setValue(QStringLiteral("local_dir"), DataTree(QStringLiteral("/srv/docs")));
    }
    QByteArray cut = bytesOf(AdminMainWindow::localTableFile);
    // Ends the file right after /srv/do, 7 characters from the match, in the middle of the second
    // row's local_dir. The first row is still there in the text, so the 0 rows expected below show
    // that no part of a cut file is taken.
    cut.truncate(cut.indexOf("/srv/do") + 7);
    {
        QFile file(AdminMainWindow::localTableFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(cut);
    }
    const QStringList asideFilter{AdminMainWindow::localTableFile + QStringLiteral(".unreadable-*")};

    // Told in a box and in the log; nothing of it is shown; closed unchanged,
    // the file stays as it was.
    {
        auto window = openWindow();
        window->restoreSettings();
        EXPECT_EQ(window->localFilesWidget()->model()->rowCount(), 0);
        EXPECT_EQ(window->localTable().state(), ProgramTableFile::State::Unreadable);
        QMessageBox *box = reportBox(window.get());
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text().contains(AdminMainWindow::localTableFile));
        const QList<QListWidgetItem *> logged =
            window->logWidget()->findItems(AdminMainWindow::localTableFile, Qt::MatchContains);
        EXPECT_EQ(logged.size(), 1);
        box->done(QMessageBox::Ok);
    }
    EXPECT_EQ(bytesOf(AdminMainWindow::localTableFile), cut);
    EXPECT_TRUE(QDir().entryList(asideFilter, QDir::Files).isEmpty());

    // A changed table moves the file aside, bytes untouched, and takes its place.
    {
        auto window = openWindow();
        window->restoreSettings();
        window->localFilesWidget()->model()->insertRowAfter(-1);
    }
    const QStringList aside = QDir().entryList(asideFilter, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(bytesOf(aside.first()), cut);
    auto window = openWindow();
    window->restoreSettings();
    EXPECT_EQ(window->localTable().state(), ProgramTableFile::State::Loaded);
    // Only the row added by the third window; nothing came over from the cut file.
    EXPECT_EQ(window->localFilesWidget()->model()->rowCount(), 1);
}

// Rows of a view that are whole inside its viewport.
int wholeRowsShown(const DeviceTableView *view)
{
    // Counts a row when its first cell lies wholly in the viewport. The bottom edge gets one pixel
    // of leeway: in a viewport 100 pixels high, a row from 70 to 100 counts although the last
    // visible line is 99. A hidden first column would give invalid rectangles and a count of 0.
    int shown = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        shown += rect.isValid() && view->viewport()->rect().contains(rect.adjusted(0, 0, 0, -1));
    }
    return shown;
}

// Columns whose cells are wider than the column.
QStringList cutColumns(const DeviceTableView *view)
{
    // Compares each shown column with the widest size hint among its cells and returns the header
    // texts of those too narrow, so a failed check names them. Header texts are not measured, and
    // a table without rows has no cut column.
    QStringList cut;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        int widest = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            widest = std::max(widest, view->sizeHintForIndex(view->model()->index(row, column)).width());
        if (widest > view->columnWidth(column))
            cut.append(view->model()->headerData(column, Qt::Horizontal).toString());
    }
    return cut;
}

// At its size on a 1100 x 750 screen the Packages tab shows several
// packages, and the files table cuts no column while it has room.
TEST_F(AdminMainWindowTest, PackagesTabLayoutAtItsDefaultSize)
{
    // The id of the first package, 0 until it is known. All eight files hang on it, so selecting
    // this one package fills the files table.
    int first = 0;
    for (int i = 0; i < 8; ++i) {
        const int id = server.addRow("packages", {{"name", "package-" + std::to_string(i)},
                                                  {"title", "Package number " + std::to_string(i)},
                                                  {"os", "linux"}, {"arch", "x86_64"}});
        first = first ? first : id;
        server.addFile(first, "2017-03-0" + std::to_string(i + 1) + " 13:42:11",
                       "releases/package-" + std::to_string(i) + "-long-file-name.tar.xz", "bytes");
    }
    auto window = openWindow();
    window->restoreSettings();
    window->resize(1100, 750);
    window->tabs()->setCurrentIndex(1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(load(*window, "packages", 8));
    ASSERT_TRUE(load(*window, "files", 8));
    TableEditWidget *packages = window->editor(QStringLiteral("packages"));
    packages->view()->setCurrentIndex(packages->proxy()->index(0, 1));
    // Lets layout work that was posted for later run before anything is measured.
    QCoreApplication::processEvents();
    TableEditWidget *files = window->editor(QStringLiteral("files"));
    ASSERT_EQ(files->proxy()->rowCount(), 8);

    const QImage picture = window->grab().toImage();
    picture.save(QStringLiteral(KORVEX_PICTURE_DIR "/tarvelin-packages-%1.png").arg(QGuiApplication::platformName()));
    EXPECT_GT(wholeRowsShown(packages->view()), 2);
    EXPECT_EQ(cutColumns(files->view()), QStringList());
}

// A window closed by the program's end is destroyed while shown: its views
// are hidden and read their headers after the window's own members went.
TEST_F(AdminMainWindowTest, DestroyedWhileShown)
{
    server.addRow("users", {{"email", "a@example.com"}});
    auto window = openWindow();
    window->restoreSettings();
    ASSERT_TRUE(load(*window, "users", 1));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Stays alive across reset(), after which the body checks nothing more: the destruction has to
    // run through.
    HeaderReader reader;
    window.reset();
}

TEST_F(AdminMainWindowTest, ASaveAnsweredWithoutAnIdSaysSoInTheLog)
{
    server.addRow("users", {{"email", "a@example.com"}});
    auto window = openWindow();
    ASSERT_TRUE(load(*window, "users", 1));
    // Switched off after the load, so it is the answer to the save that lacks the id.
    server.saveAnswersId = false;
    RemoteTable *model = window->editor(QStringLiteral("users"))->model();
    // Two numberings meet here: columnIndex() finds the field by name, columnOfField() turns that
    // into the model's column. The edit goes through setData(), so doSync() finds a changed row to
    // send.
    model->setData(model->index(0, model->columnOfField(model->columnIndex(QStringLiteral("phone")))),
                   QStringLiteral("555"));
    window->editor(QStringLiteral("users"))->doSync();
    const QString expected = QStringLiteral("A row of users was not saved: the answer holds no row id");
    ASSERT_TRUE(waitUntil([&] {
        return !window->logWidget()->findItems(expected, Qt::MatchEndsWith).isEmpty();
    }));
}

// Saves a picture of the main window for a look by eye:
// tarvelin-offscreen.png under ctest, tarvelin-xcb.png on a (virtual) X
// server:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb tarvelin_tests --gtest_filter='*Picture*'
TEST_F(AdminMainWindowTest, PictureOfTheMainWindow)
{
    server.addRow("users", {{"email", "admin@example.com"}, {"password", "secret-1"}, {"first_name", "Ivan"}});
    server.addRow("users", {{"email", "user@example.com"}, {"password", "secret-2"}, {"first_name", "Olga"}});
    auto window = openWindow();
    ASSERT_TRUE(load(*window, "users", 2));
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The platform name keeps the offscreen and the xcb picture apart. The folder macro must be a
    // string literal to join at compile time, and a relative path in it would land in the test's
    // temporary folder.
    const QString path =
        QStringLiteral(KORVEX_PICTURE_DIR "/tarvelin-%1.png").arg(QGuiApplication::platformName());
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

} // namespace
