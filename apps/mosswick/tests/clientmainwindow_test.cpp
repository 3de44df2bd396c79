// Also saves a picture of the main window into the build folder for a look
// by eye: mosswick-mainwindow-offscreen.png under ctest, and
// mosswick-mainwindow-xcb.png when run on a (virtual) X server:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb mosswick_tests --gtest_filter='ClientMainWindow*'
#include "apps/mosswick/clientmainwindow.h"
#include "apps/mosswick/packagelistfilter.h"
#include "apps/mosswick/packagelistwidget.h"
#include "apps/mosswick/tests/mosswicktestsupport.h"
#include "apps/repository/loginwindow.h"
#include "apps/repository/tests/headerreader.h"
#include "apps/repository/sessionpasswordstore.h"
#include "testsupport/tempfolder.h"
#include "widgets/table/devicetableview.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace mosswicktest;

namespace {

// Each window runs in a fresh working directory, where it keeps its files,
// against the test server named in its settings file.
class ClientMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old directory is saved before anything can fail, because TearDown runs even when
        // SetUp stops at an assertion. The change has to come before writeSettings, which opens
        // Mosswick.ini by a relative name.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(working()));
        writeSettings({});
        for (const char *name : {"a", "b", "hidden"}) {
            const QString n = QString::fromLatin1(name);
            // Only "hidden" is added with false here. That is why the list has three rows while
            // the filter shows two outside debug mode.
            repository.addPackage(n, QStringLiteral("Package ") + n.toUpper(), n != QLatin1String("hidden"));
            repository.upload(n, QStringLiteral("2017-03-02 10:00:00"), n + QStringLiteral(".tar.xz"), "bytes",
                              QStringLiteral("Fixes"));
        }
        // The name reads as 2017-03-01 13:42:07, earlier than the upload of 2017-03-02 10:00:00,
        // so a starts out cached but in need of an update.
        writeFile(cache() + QStringLiteral("/packages/a/20170301_134207.tar.xz"), "old a");
        store.write(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    }
    // Runs before the fixture's members are destroyed, so the process has left the folder by the
    // time the TempFolder goes.
    void TearDown() override { QDir::setCurrent(previous); }

    QString working() const { return q(folder.path()); }
    QString cache() const { return working() + QStringLiteral("/cache"); }

    // The extra values are set last and so can replace a default. Keys from an earlier call stay
    // in the file, as nothing clears it. The local QSettings writes its changes out when it is
    // destroyed on return, so a window opened afterwards finds them.
    void writeSettings(const QVariantMap &extra)
    {
        QSettings settings(QStringLiteral("Mosswick.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("repositoryUrl"), q(repository.server.baseUrl()));
        settings.setValue(QStringLiteral("cacheFolder"), cache());
        settings.setValue(QStringLiteral("email"), QStringLiteral("user@example.com"));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings.setValue(it.key(), it.value());
    }

    // The window keeps working with the fixture's store, so it must be destroyed before the
    // fixture; a pointer local to the test body sees to that. Settings are read by a separate call
    // after construction, and a window made without open needs the same call.
    std::unique_ptr<ClientMainWindow> open()
    {
        auto window = std::make_unique<ClientMainWindow>(nullptr, &store);
        window->readSettings();
        return window;
    }

    void checkUpdates(ClientMainWindow &window)
    {
        // The spy exists before the slot is started, so a quick answer cannot be missed. The slot
        // is protected and therefore called by name.
        QSignalSpy changed(window.packageList(), &PackageListWidget::packageListChanged);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.packageList(), "refreshPackageList"));
        ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
        // The new list alone is not enough: need_update and the local columns are settled only
        // when the model's pending update is through. A failed assertion leaves just this helper,
        // and the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return !window.packageList()->model()->updatePending(); }));
    }

    int columnOf(ClientMainWindow &window, const char *name)
    {
        // The index comes from the model's table but is used on the view, so it holds only while
        // the filter in between keeps the column order.
        return window.packageList()->model()->table().columnIndex(QString::fromLatin1(name));
    }

    TempFolder folder;
    QString previous;
    Repository repository;
    SessionPasswordStore store;
};

TEST_F(ClientMainWindowTest, FirstStartInAnEmptyFolder)
{
    // SetUp has already written this file; without it the window has to start from its defaults.
    QFile::remove(QStringLiteral("Mosswick.ini"));
    {
        ClientMainWindow window(nullptr, &store);
        window.readSettings();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Package manager"));
        EXPECT_EQ(window.size(), QSize(800, 500));
        EXPECT_EQ(window.packageList()->model()->rowCount(), 0);
        EXPECT_EQ(window.centralWidget(), window.packageList());
        EXPECT_FALSE(window.debugMode());
        // The cache lies next to the program unless the settings say otherwise.
        EXPECT_EQ(window.packageList()->cacheRoot(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        // Each menu title is followed by its own entries, so the expected list stands for one
        // menu, "File", with two entries.
        QStringList menu;
        for (QAction *action : window.menuBar()->actions()) {
            menu.append(action->text());
            if (action->menu())
                for (QAction *item : action->menu()->actions())
                    menu.append(item->text());
        }
        EXPECT_EQ(menu, (QStringList{QStringLiteral("File"), QStringLiteral("Login settings"), QStringLiteral("Exit")}));
    }
    // The window is gone at the end of the inner scope. Nothing here saved explicitly, so closing
    // it must have written both files.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("Mosswick.ini")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("Mosswick-list.yaml")));
    QSettings settings(QStringLiteral("Mosswick.ini"), QSettings::IniFormat);
    EXPECT_TRUE(settings.contains(QStringLiteral("windowGeometry")));
    EXPECT_TRUE(settings.contains(QStringLiteral("windowState")));
    EXPECT_FALSE(settings.contains(QStringLiteral("password")));
}

TEST_F(ClientMainWindowTest, TheListOfTheLastCheckIsShownAfterARestart)
{
    {
        auto window = open();
        EXPECT_EQ(window->client()->endpoint().port(), repository.server.port());
        checkUpdates(*window);
        ASSERT_EQ(window->packageList()->model()->rowCount(), 3);
        // A change made by the user rather than by the server; it has to survive the restart
        // through the list file.
        rowNamed(*window->packageList()->model(), QStringLiteral("b"))->setValue(QStringLiteral("_use"), DataTree(0));
    }
    // Counted once the first window is gone. An equal count further down proves that the second
    // window took its rows from the file and asked the server for nothing.
    const std::size_t requests = repository.server.requests().size();
    auto window = open();
    PackageListModel &model = *window->packageList()->model();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(waitUntil([&] { return !model.updatePending(); }));
    EXPECT_EQ(repository.server.requests().size(), requests);
    EXPECT_EQ(cell(rowNamed(model, QStringLiteral("a")), "remote_version"), QStringLiteral("2017-03-02 10:00:00"));
    // Comes from the cached file's name: 20170301_134207 is shown as 2017-03-01 13:42:07.
    EXPECT_EQ(cell(rowNamed(model, QStringLiteral("a")), "local_version"), QStringLiteral("2017-03-01 13:42:07"));
    EXPECT_EQ(cell(rowNamed(model, QStringLiteral("a")), "need_update"), QStringLiteral("1"));
    EXPECT_EQ(cell(rowNamed(model, QStringLiteral("b")), "_use"), QStringLiteral("0"));
    // Two of three rows: "hidden" is left out, while b stays listed although its _use is now 0.
    EXPECT_EQ(window->packageList()->filter()->rowCount(), 2);
}

TEST_F(ClientMainWindowTest, DebugShowsEveryRowAndColumn)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // Both passes share one folder, so the second window starts with the list the first one
        // saved. The fresh check brings it to the same three rows, and only the flag differs.
        writeSettings({{QStringLiteral("DEBUG"), debug}});
        auto window = open();
        checkUpdates(*window);
        EXPECT_EQ(window->debugMode(), debug);
        EXPECT_EQ(window->packageList()->filter()->rowCount(), debug ? 3 : 2);
        const DeviceTableView *view = window->packageList()->view();
        for (const char *column : {"name", "cache_version", "file_id", "dependencies"})
            EXPECT_EQ(view->isColumnHidden(columnOf(*window, column)), !debug) << column;
        EXPECT_FALSE(view->isColumnHidden(columnOf(*window, "title")));
    }
    // The flag is static, so what the debug pass switched on outlives its window and would change
    // the row counts of later tests in this process.
    PackageListFilter::setShowAll(false);
}

TEST_F(ClientMainWindowTest, TheCatalogueTranslatesTheWindowAndTheList)
{
    // The translator is loaded but not installed, so the other tests keep seeing the English
    // source texts.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/Mosswick/Mosswick.qm")));
    EXPECT_EQ(translator.translate("ClientMainWindow", "Package manager"), QStringLiteral("Пакетный менеджер"));
    EXPECT_EQ(translator.translate("ClientMainWindow", "Login settings"), QStringLiteral("Настройки аккаунта"));
    EXPECT_EQ(translator.translate("PackageListWidget", "Error while downloading file %1 to %2."),
              QStringLiteral("Ошибка во время загрузки файла %1 в %2."));
    EXPECT_EQ(translator.translate("PackageListWidget", "Network error"), QStringLiteral("Ошибка соединения с хранилищем"));
    // The catalogue has no entry for this text. QTranslator answers an empty string then, and tr()
    // falls back to the source text.
    EXPECT_TRUE(translator.translate("PackageListWidget", "Process error").isEmpty());
}

TEST_F(ClientMainWindowTest, SignInGoesToTheClient)
{
    auto window = open();
    EXPECT_EQ(window->client()->email(), QStringLiteral("user@example.com"));
    checkUpdates(*window); // the stored password was handed over too
    EXPECT_EQ(window->packageList()->model()->rowCount(), 3);
}

TEST_F(ClientMainWindowTest, AListFileThatDoesNotParseIsReportedAndKeptUntilTheListChanges)
{
    {
        auto window = open();
        checkUpdates(*window);
    }
    QByteArray broken = readFile(QStringLiteral("Mosswick-list.yaml"));
    // A '{' in a plain value: the reader cannot follow the text to its end.
    ASSERT_TRUE(broken.contains("\"Package A\""));
    broken.replace("\"Package A\"", "Package{A");
    writeFile(QStringLiteral("Mosswick-list.yaml"), broken);
    const QStringList asideFilter{QStringLiteral("Mosswick-list.yaml.unreadable-*")};

    {
        MessageBoxWatcher boxes;
        auto window = open();
        EXPECT_EQ(window->packageList()->model()->rowCount(), 0);
        EXPECT_EQ(window->listFile().state(), ProgramTableFile::State::Unreadable);
        // The box does not have to be up when open returns, so the test waits for the watcher to
        // record it.
        ASSERT_TRUE(waitUntil([&] { return !boxes.boxes.isEmpty(); }));
        EXPECT_TRUE(boxes.boxes.first().text.contains(QStringLiteral("Mosswick-list.yaml")));
    }
    // This window closed with an empty list. Had it saved that list as usual, the user's rows
    // would have been lost, so the file must still be the same byte for byte.
    EXPECT_EQ(readFile(QStringLiteral("Mosswick-list.yaml")), broken);
    EXPECT_TRUE(QDir().entryList(asideFilter, QDir::Files).isEmpty());

    // Fetching the list again changes it: the file goes aside first.
    {
        MessageBoxWatcher boxes;
        auto window = open();
        checkUpdates(*window);
    }
    const QStringList aside = QDir().entryList(asideFilter, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The unreadable text survives under the new name, and a fresh file with the three fetched
    // rows takes the old place.
    EXPECT_EQ(readFile(aside.first()), broken);
    auto window = open();
    EXPECT_EQ(window->listFile().state(), ProgramTableFile::State::Loaded);
    EXPECT_EQ(window->packageList()->model()->rowCount(), 3);
}

// A window closed by the program's end is destroyed while shown: its views
// are hidden and read their headers after the window's own members went.
TEST_F(ClientMainWindowTest, DestroyedWhileShown)
{
    auto window = open();
    checkUpdates(*window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Lives until the end of the body and so is present while reset destroys the shown window. The
    // destruction itself is the test; no expectation follows.
    HeaderReader reader;
    window.reset();
}

// At its default size the list shows what changed in each package.
TEST_F(ClientMainWindowTest, TheChangelogColumnIsVisibleAtTheDefaultSize)
{
    auto window = open();
    checkUpdates(*window);
    ASSERT_EQ(window->size(), QSize(800, 500));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Lets pending layout and resize events run, so that the positions and widths read below are
    // final.
    QCoreApplication::processEvents();
    const DeviceTableView *view = window->packageList()->view();
    const int changelog = columnOf(*window, "changelog");
    ASSERT_GE(changelog, 0);
    ASSERT_FALSE(view->isColumnHidden(changelog));
    // Only for a look by eye, so the result of save is not checked. The platform name keeps
    // offscreen and X server pictures apart.
    window->grab().save(QStringLiteral(KORVEX_PICTURE_DIR "/mosswick-default-size-%1.png")
                            .arg(QGuiApplication::platformName()));
    const int left = view->columnViewportPosition(changelog);
    EXPECT_GE(left, 0);
    // Together with the line before, the whole column must lie inside the viewport without
    // scrolling: one that starts at 500 and is 200 wide needs a viewport of at least 700.
    EXPECT_LE(left + view->columnWidth(changelog), view->viewport()->width());
    // Every column shows its cells whole.
    const QAbstractItemView *cells = view;
    // cells is the same view seen through its base class, because sizeHintForColumn is public
    // there and protected in QTableView.
    for (int column = 0; column <= changelog; ++column)
        if (!view->isColumnHidden(column))
            EXPECT_GE(view->columnWidth(column), cells->sizeHintForColumn(column)) << column;
}

TEST_F(ClientMainWindowTest, Picture)
{
    auto window = open();
    checkUpdates(*window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->packageList()->view()->resizeColumnsToContentsExt();

    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const QString path = QStringLiteral(KORVEX_PICTURE_DIR "/mosswick-mainwindow-%1.png").arg(QGuiApplication::platformName());
    ASSERT_TRUE(picture.save(path)) << path.toStdString();

    // Two visible rows fill the view's first two lines; the toolbar holds
    // the two actions and the progress bar is hidden.
    const DeviceTableView *view = window->packageList()->view();
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_GT(view->rowViewportPosition(1), view->rowViewportPosition(0));
    EXPECT_FALSE(window->packageList()->progressBarWidget()->isVisible());
    // Widget coordinates are logical while the grabbed image counts device pixels: at a ratio of
    // 2, a view at (0, 60) starts at (0, 120) in the picture. Unscaled, the sampling below would
    // read the wrong area.
    const QRect viewArea(view->mapTo(window.get(), QPoint(0, 0)) * picture.devicePixelRatio(),
                         view->size() * picture.devicePixelRatio());
    QSet<QRgb> colours;
    // Every second pixel in both directions, a quarter of the area, is enough to meet text and
    // grid lines.
    for (int y = viewArea.top(); y < viewArea.bottom(); y += 2)
        for (int x = viewArea.left(); x < viewArea.right(); x += 2)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 4); // text and grid, not a blank area
}

} // namespace
