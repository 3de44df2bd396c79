/*
 * Runs the package list widget against the repository test server and checks what it shows, what
 * it asks the server for and what ends up in the cache folder. The usual order is to fill the
 * repository, prepare the cache, refresh the list, start the downloads and wait until nothing is
 * queued or pending. Slots are called by name, and message boxes are closed and recorded by the
 * watcher. The server can hold its answers or fail on purpose, which lets a test stop between two
 * downloads and count the requests made so far.
 */
#include "apps/mosswick/packagelistfilter.h"
#include "apps/mosswick/packagelistwidget.h"
#include "apps/mosswick/tests/mosswicktestsupport.h"
#include "testsupport/tempfolder.h"
#include "widgets/table/devicetableview.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace mosswicktest;
using Failure = RepositoryTestServer::Failure;

namespace {

// In the cache these two versions become 20170301_134207 and 20170302_100000, the names used
// throughout the tests.
const QString kOld = QStringLiteral("2017-03-01 13:42:07");
const QString kNew = QStringLiteral("2017-03-02 10:00:00");

// Mosswick's list against the repository test server, with its cache in a
// private folder.
struct PackageListFixture
{
    void setUp()
    {
        ASSERT_TRUE(repository.server.isListening());
        // The setting is static and shared by all filters, so it is put back here in case an
        // earlier test changed it.
        PackageListFilter::setShowAll(false);
        description = packageDescription();
        widget = std::make_unique<PackageListWidget>(repository.client.get(), description.get());
        widget->setCacheRoot(cacheRoot());
        progress = std::make_unique<QSignalSpy>(widget.get(), &PackageListWidget::progress);
    }

    QString cacheRoot() const { return q(folder.path()) + QStringLiteral("/cache"); }
    QString cached(const QString &name, const QString &cacheName, const QString &ending = QStringLiteral("zip")) const
    {
        // Joined by hand and not through PackageCache, so a change in the cache's naming shows up
        // as a failure here.
        return cacheRoot() + QStringLiteral("/packages/") + name + QLatin1Char('/') + cacheName + QLatin1Char('.') + ending;
    }

    void invoke(const char *slot)
    {
        // invokeMethod returns false when there is no such slot. Widget and test share a thread,
        // so the slot has finished when this returns, though the requests it started have not.
        ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), slot)) << slot;
    }

    void refresh()
    {
        const int before = int(repository.server.requests().size());
        // The spy is attached before the slot runs, so a signal sent early is not missed.
        QSignalSpy changed(widget.get(), &PackageListWidget::packageListChanged);
        invoke("refreshPackageList");
        // A message box also ends the wait, so a failed request does not have to run into the
        // timeout.
        ASSERT_TRUE(waitUntil([&] { return changed.count() > 0 || !boxes.boxes.isEmpty(); }));
        // Shows that the list came from a new request to the server.
        ASSERT_GT(int(repository.server.requests().size()), before);
        // A new list schedules a cache rescan; the local columns are not current before it has
        // run.
        ASSERT_TRUE(waitUntil([&] { return !widget->model()->updatePending(); }));
    }

    DeviceTableRowPtr row(const char *name) { return rowNamed(*widget->model(), QString::fromLatin1(name)); }

    // Three packages whose new files are on the server; "b" is the second.
    void threeNewPackages()
    {
        // Each package gets its old file before its new one, with contents such as "old a" and
        // "new a", so a test can tell from the bytes which one was downloaded.
        for (const char *name : {"a", "b", "c"}) {
            const QString n = QString::fromLatin1(name);
            repository.addPackage(n, n.toUpper() + QStringLiteral(" tools"));
            repository.upload(n, kOld, n + QStringLiteral(".zip"), "old " + n.toUtf8());
            repository.upload(n, kNew, n + QStringLiteral(".zip"), "new " + n.toUtf8());
        }
    }

    // All three parts count: a file can still be in the queue, be scheduled but not yet requested,
    // or be requested but not yet answered.
    bool downloadsDone() { return widget->queue().isEmpty() && !widget->downloadScheduled() && repository.client->pendingCount() == 0; }

    // Members are destroyed from the bottom up. The widget has raw pointers to the client in
    // repository and to description, so it must stay below both, and the spy on the widget below
    // that.
    MessageBoxWatcher boxes;
    TempFolder folder;
    Repository repository;
    std::unique_ptr<TableDescription> description;
    std::unique_ptr<PackageListWidget> widget;
    std::unique_ptr<QSignalSpy> progress;
};

// The fixture itself is a plain struct, so the failure test can create a fresh one for each case;
// this class only fits it to TEST_F.
class PackageListWidgetTest : public ::testing::Test, public PackageListFixture
{
protected:
    void SetUp() override { setUp(); }
};

TEST_F(PackageListWidgetTest, ShowsTheServersListAndHidesInvisiblePackages)
{
    const int tools = repository.addPackage(QStringLiteral("tools"), QStringLiteral("Tools"));
    const int hidden = repository.addPackage(QStringLiteral("secret"), QStringLiteral("Secret"), false);
    const int base = repository.addPackage(QStringLiteral("base"), QStringLiteral("Base"));
    repository.addDependency(tools, base);
    const int file = repository.upload(QStringLiteral("tools"), kNew, QStringLiteral("tools.tar.xz"), "xz bytes");
    repository.upload(QStringLiteral("secret"), kNew, QStringLiteral("secret.zip"), "zip bytes");
    refresh();

    EXPECT_TRUE(boxes.boxes.isEmpty());
    ASSERT_EQ(widget->model()->rowCount(), 3);
    // The model keeps all three rows; hiding is the filter's work alone.
    EXPECT_EQ(widget->filter()->rowCount(), 2); // "secret" is not shown
    const DeviceTableRowPtr t = row("tools");
    EXPECT_EQ(cell(t, "id"), QString::number(tools));
    EXPECT_EQ(cell(t, "title"), QStringLiteral("Tools"));
    EXPECT_EQ(cell(t, "remote_version"), kNew);
    EXPECT_EQ(cell(t, "file_id"), QString::number(file));
    // The ending of "tools.tar.xz" is kept as "tar.xz", not cut down to "xz".
    EXPECT_EQ(cell(t, "file_ext"), QStringLiteral("tar.xz"));
    EXPECT_EQ(cell(t, "need_update"), QStringLiteral("1"));
    EXPECT_EQ(cell(row("secret"), "_use"), QStringLiteral("0"));
    EXPECT_EQ(cell(row("secret"), "need_update"), QStringLiteral("0"));
    EXPECT_EQ(PackageListModel::dependencyIds(t), QList<int>{base});

    const QList<DeviceTableRowPtr> closure = widget->rowsWithDependencies(t);
    // The row asked about comes first, followed by what it needs.
    ASSERT_EQ(closure.size(), 2);
    EXPECT_EQ(closure.at(1), row("base"));
    EXPECT_EQ(widget->findRow(QStringLiteral("base")), row("base"));
    EXPECT_FALSE(widget->findRow(QStringLiteral("nothing")));
    EXPECT_EQ(hidden, cell(row("secret"), "id").toInt());
}

TEST_F(PackageListWidgetTest, RowsWithDependenciesFollowsChainsOnce)
{
    const int a = repository.addPackage(QStringLiteral("a"), QStringLiteral("A"));
    const int b = repository.addPackage(QStringLiteral("b"), QStringLiteral("B"));
    const int c = repository.addPackage(QStringLiteral("c"), QStringLiteral("C"));
    // c is reached twice, directly from a and through b, so a walk that did not skip repeats would
    // list it twice.
    repository.addDependency(a, b);
    repository.addDependency(a, c);
    repository.addDependency(b, c);
    repository.addDependency(c, a); // back to the start
    refresh();
    const QList<DeviceTableRowPtr> closure = widget->rowsWithDependencies(row("a"));
    // a, then b and c once each, then a again: the start is not marked.
    ASSERT_EQ(closure.size(), 4);
    EXPECT_EQ(closure.at(0), row("a"));
    EXPECT_EQ(closure.at(1), row("b"));
    EXPECT_EQ(closure.at(2), row("c"));
    EXPECT_EQ(closure.at(3), row("a"));
    // An empty row pointer gives an empty list.
    EXPECT_TRUE(widget->rowsWithDependencies(DeviceTableRowPtr()).isEmpty());
}

TEST_F(PackageListWidgetTest, ComparesWithAPreparedCache)
{
    threeNewPackages();
    // Written before the refresh, because the rescan that follows the new list is what finds these
    // files.
    writeFile(cached(QStringLiteral("a"), QStringLiteral("20170302_100000")), "new a");
    writeFile(cached(QStringLiteral("b"), QStringLiteral("20170301_134207")), "old b");
    refresh();
    EXPECT_EQ(cell(row("a"), "local_version"), kNew);
    EXPECT_EQ(cell(row("a"), "need_update"), QStringLiteral("0"));
    EXPECT_EQ(cell(row("b"), "local_version"), kOld);
    EXPECT_EQ(cell(row("b"), "need_update"), QStringLiteral("1"));
    EXPECT_EQ(cell(row("c"), "local_version"), QString());
    EXPECT_EQ(cell(row("c"), "need_update"), QStringLiteral("1"));
}

TEST_F(PackageListWidgetTest, DownloadsOneFileAtATimeInTableOrderWithProgress)
{
    threeNewPackages();
    refresh();
    // Noted before the downloads start, in table order, to be compared with the order in which the
    // server was asked.
    const std::vector<std::string> ids{cell(row("a"), "file_id").toStdString(), cell(row("b"), "file_id").toStdString(),
                                       cell(row("c"), "file_id").toStdString()};
    QList<bool> barShown;
    // isVisibleTo tells whether the bar would show if the widget did. Plain isVisible would stay
    // false, as the test does not show the widget.
    QObject::connect(widget.get(), &PackageListWidget::progress, [&] { barShown.append(widget->progressBarWidget()->isVisibleTo(widget.get())); });

    // Each request is held at the server until released: the next one must
    // not be sent before the previous one has completed.
    repository.server.setFailure(Failure::Hold);
    invoke("downloadUpdates");
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(waitUntil([&] { return repository.server.heldCount() == 1; })) << n;
        // Checked while request n is still held: a request sent too early would already be in the
        // server's log.
        ASSERT_EQ(repository.downloadsSeen(), n);
        repository.server.release();
        // One signal comes at the start and one after each file, so releasing file n brings the
        // count to n + 1.
        ASSERT_TRUE(waitUntil([&] { return progress->count() == n + 1 || !boxes.boxes.isEmpty(); })) << n;
    }
    ASSERT_TRUE(waitUntil([&] { return downloadsDone(); }));
    repository.server.setFailure(Failure::None);

    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(repository.downloadedIds(), ids);
    ASSERT_EQ(progress->count(), 4);
    // The four signals are 0, 1, 2 and 3 of 3.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(progress->at(i).at(0).toInt(), i);
        EXPECT_EQ(progress->at(i).at(1).toInt(), 3);
    }
    // The bar is already hidden when the last signal, 3 of 3, is sent.
    EXPECT_EQ(barShown, (QList<bool>{true, true, true, false}));
    for (const char *name : {"a", "b", "c"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(readFile(cached(n, QStringLiteral("20170302_100000"))), "new " + n.toUtf8()) << name;
    }
    ASSERT_TRUE(waitUntil([&] { return !widget->model()->updatePending(); }));
    for (const char *name : {"a", "b", "c"})
        EXPECT_EQ(cell(row(name), "need_update"), QStringLiteral("0")) << name;
}

TEST_F(PackageListWidgetTest, ADownloadClearsWhatACutShortDownloadLeftInItsFolder)
{
    threeNewPackages();
    refresh();
    // This builds packages/a/.20170302_100000.zip.replacing-Ab12Cd, a hidden file next to where
    // the finished package goes.
    const QString leftover = cached(QStringLiteral("a"), QStringLiteral(".20170302_100000.zip"),
                                    QStringLiteral("replacing-Ab12Cd"));
    writeFile(leftover, "half a package");
    invoke("downloadUpdates");
    ASSERT_TRUE(waitUntil([&] { return downloadsDone(); }));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(readFile(cached(QStringLiteral("a"), QStringLiteral("20170302_100000"))), "new a");
}

TEST_F(PackageListWidgetTest, ANewerDependencyBringsThePackagesOwnFileAgain)
{
    const int app = repository.addPackage(QStringLiteral("app"), QStringLiteral("App"));
    const int lib = repository.addPackage(QStringLiteral("lib"), QStringLiteral("Lib"));
    repository.addDependency(app, lib);
    repository.upload(QStringLiteral("app"), kOld, QStringLiteral("app.zip"), "app");
    repository.upload(QStringLiteral("lib"), kNew, QStringLiteral("lib.zip"), "new lib");
    // The cached app equals the server's own app file, so app needs an update only because lib is
    // newer.
    writeFile(cached(QStringLiteral("app"), QStringLiteral("20170301_134207")), "app");
    writeFile(cached(QStringLiteral("lib"), QStringLiteral("20170301_134207")), "old lib");
    refresh();
    EXPECT_EQ(cell(row("app"), "need_update"), QStringLiteral("1"));
    EXPECT_EQ(cell(row("app"), "remote_version"), kNew);

    invoke("downloadUpdates");
    ASSERT_TRUE(waitUntil([&] { return downloadsDone(); }));
    ASSERT_TRUE(waitUntil([&] { return !widget->model()->updatePending(); }));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The unchanged file of app is cached under lib's newer version.
    EXPECT_EQ(readFile(cached(QStringLiteral("app"), QStringLiteral("20170302_100000"))), "app");
    EXPECT_EQ(readFile(cached(QStringLiteral("lib"), QStringLiteral("20170302_100000"))), "new lib");
    EXPECT_EQ(cell(row("app"), "need_update"), QStringLiteral("0"));
    EXPECT_EQ(cell(row("lib"), "need_update"), QStringLiteral("0"));
}

TEST_F(PackageListWidgetTest, NothingToDownloadSendsNothing)
{
    repository.addPackage(QStringLiteral("empty"), QStringLiteral("No file yet"));
    repository.addPackage(QStringLiteral("a"), QStringLiteral("A"));
    repository.upload(QStringLiteral("a"), kNew, QStringLiteral("a.zip"), "new a");
    // This is already the server's version, and the other package has no file, so the queue comes
    // out empty.
    writeFile(cached(QStringLiteral("a"), QStringLiteral("20170302_100000")), "new a");
    refresh();
    invoke("downloadUpdates");
    // No wait is needed: with an empty queue the signal is sent inside the slot, as 0 of 0.
    ASSERT_EQ(progress->count(), 1);
    EXPECT_EQ(progress->at(0).at(0).toInt(), 0);
    EXPECT_EQ(progress->at(0).at(1).toInt(), 0);
    EXPECT_FALSE(widget->downloadScheduled());
    EXPECT_FALSE(widget->progressBarWidget()->isVisibleTo(widget.get()));
    // Lets events already posted run, so a download scheduled by mistake could still show itself
    // before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(repository.downloadsSeen(), 0);
}

TEST_F(PackageListWidgetTest, AFailedListRequestShowsTheServersReason)
{
    threeNewPackages();
    refresh();
    // The list was loaded with the right password, so the next request fails at the login while
    // the model has rows to lose.
    repository.client->setLogin(QStringLiteral("user@example.com"), QStringLiteral("wrong"));
    invoke("refreshPackageList");
    ASSERT_TRUE(waitUntil([&] { return !boxes.boxes.isEmpty(); }));
    EXPECT_EQ(boxes.boxes.first().title, QStringLiteral("Network error"));
    // The widget's own sentence comes first, then the server's reason on a new line.
    EXPECT_EQ(boxes.boxes.first().text, QStringLiteral("Failed to get package list.\r\nWrong e-mail or password"));
    EXPECT_EQ(boxes.boxes.first().icon, QMessageBox::Critical);
    EXPECT_EQ(widget->model()->rowCount(), 3); // the list as it was
}

// The second of three downloads fails in each way a server fails; the
// cache is left as it was and the third file is not asked for until the
// user asks again.
TEST(PackageListDownloadFailure, LeavesTheCacheAsItWas)
{
    const struct
    {
        Failure failure;
        bool oldFileCached;
    } cases[] = {
        {Failure::EmptyDownload, true}, {Failure::EmptyDownload, false}, {Failure::Http500, true},
        {Failure::Http500, false},      {Failure::ResetMidBody, true},   {Failure::ResetMidBody, false},
    };
    for (const auto &c : cases) {
        // The last digit of the trace is 1 if an old file was cached and 0 if not; the digits
        // before it are the failure's number.
        SCOPED_TRACE(int(c.failure) * 10 + c.oldFileCached);
        // Each case gets its own server, cache and watcher, so boxes and request counts start from
        // nothing.
        PackageListFixture run;
        run.setUp();
        run.threeNewPackages();
        const QString oldB = run.cached(QStringLiteral("b"), QStringLiteral("20170301_134207"));
        if (c.oldFileCached)
            writeFile(oldB, "old b");
        run.refresh();
        // Taken after the refresh, so later differences come from the downloads alone.
        const QStringList before = filesUnder(run.cacheRoot());

        run.repository.server.setFailure(Failure::Hold);
        run.invoke("downloadUpdates");
        ASSERT_TRUE(waitUntil([&] { return run.repository.server.heldCount() == 1; }));
        // The first download goes through; the second meets the failure.
        // Nothing runs the event loop between these two lines, so the
        // second request cannot have been sent yet.
        run.repository.server.release();
        run.repository.server.setFailure(c.failure);
        ASSERT_TRUE(waitUntil([&] { return !run.boxes.boxes.isEmpty(); }));
        // The box can come up before the client has closed the request, so this waits for the
        // client too.
        ASSERT_TRUE(waitUntil([&] { return run.repository.client->pendingCount() == 0; }));

        const QString newB = run.cached(QStringLiteral("b"), QStringLiteral("20170302_100000"));
        EXPECT_EQ(run.boxes.boxes.first().title, QStringLiteral("Network error"));
        // "B tools" is the package's title, while the path is the one the new file would have had.
        EXPECT_EQ(run.boxes.boxes.first().text,
                  QStringLiteral("Error while downloading file B tools to %1.").arg(newB));
        EXPECT_FALSE(QFileInfo::exists(newB));
        // Only a's file may be added. With an old b cached, "packages/" is listed already, hence
        // the check for duplicates. Without one, not even an empty folder "packages/b/" may be
        // left behind.
        QStringList expected = before;
        for (const char *made : {"packages/", "packages/a/", "packages/a/20170302_100000.zip"})
            if (!expected.contains(QLatin1String(made)))
                expected.append(QLatin1String(made));
        expected.sort();
        EXPECT_EQ(filesUnder(run.cacheRoot()), expected);
        if (c.oldFileCached) {
            EXPECT_EQ(readFile(oldB), "old b");
        }
        EXPECT_EQ(run.repository.downloadsSeen(), 2);
        // c is still in the queue, but nothing is scheduled to fetch it.
        ASSERT_EQ(run.widget->queue().size(), 1);
        EXPECT_FALSE(run.widget->downloadScheduled());
        EXPECT_FALSE(run.widget->progressBarWidget()->isVisibleTo(run.widget.get()));
        // After a failure the progress goes back to 0 of 0, whatever had been done.
        const QList<QVariant> last = run.progress->takeLast();
        EXPECT_EQ(last, (QList<QVariant>{0, 0}));

        // Asking again recomputes the queue: b and c.
        run.repository.server.setFailure(Failure::None);
        run.invoke("downloadUpdates");
        ASSERT_TRUE(waitUntil([&] { return run.downloadsDone(); }));
        // Two requests from the first run plus b and c. a is cached by now and is not asked for
        // again.
        EXPECT_EQ(run.repository.downloadsSeen(), 4);
        EXPECT_EQ(readFile(newB), "new b");
        EXPECT_EQ(readFile(run.cached(QStringLiteral("c"), QStringLiteral("20170302_100000"))), "new c");
        // The one box is from the failure; the second run adds none.
        EXPECT_EQ(run.boxes.boxes.size(), 1);
    }
}

TEST_F(PackageListWidgetTest, PressingDownloadAgainRestartsTheQueue)
{
    threeNewPackages();
    refresh();
    repository.server.setFailure(Failure::Hold);
    invoke("downloadUpdates");
    ASSERT_TRUE(waitUntil([&] { return repository.server.heldCount() == 1; }));
    invoke("downloadUpdates"); // a is still under way: the queue is a, b, c again
    // Two requests are held at once, so the restarted queue does not wait for the first request to
    // end.
    ASSERT_TRUE(waitUntil([&] { return repository.server.heldCount() == 2; }));
    // Set before the release, so the requests that follow are answered and not held again.
    repository.server.setFailure(Failure::None);
    repository.server.release();
    ASSERT_TRUE(waitUntil([&] { return downloadsDone(); }));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The restart asks for a a second time, which makes a, a, b and c the least there can be.
    EXPECT_GE(repository.downloadsSeen(), 4);
    EXPECT_EQ(readFile(cached(QStringLiteral("a"), QStringLiteral("20170302_100000"))), "new a");
    EXPECT_EQ(readFile(cached(QStringLiteral("c"), QStringLiteral("20170302_100000"))), "new c");
}

TEST_F(PackageListWidgetTest, NamesAndEndingsFromTheServerStayInsideTheCache)
{
    // The cache refuses the first package for its name and the second for the semicolon and space
    // in its ending. Only "good" gets a path.
    repository.addPackage(QStringLiteral("../escape"), QStringLiteral("Escape"));
    repository.upload(QStringLiteral("../escape"), kNew, QStringLiteral("evil.zip"), "evil");
    repository.addPackage(QStringLiteral("odd"), QStringLiteral("Odd ending"));
    repository.upload(QStringLiteral("odd"), kNew, QStringLiteral("odd.x;touch y"), "odd");
    repository.addPackage(QStringLiteral("good"), QStringLiteral("Good"));
    repository.upload(QStringLiteral("good"), kNew, QStringLiteral("good.zip"), "good");
    refresh();
    // Refused packages still appear in the list; they are left out only when downloading.
    ASSERT_EQ(widget->model()->rowCount(), 3);
    invoke("downloadUpdates");
    ASSERT_TRUE(waitUntil([&] { return downloadsDone(); }));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(repository.downloadsSeen(), 1);
    // Listed from the folder above the cache root, so a file written beside the cache would show
    // up too.
    EXPECT_EQ(filesUnder(q(folder.path())),
              (QStringList{QStringLiteral("cache/"), QStringLiteral("cache/packages/"),
                           QStringLiteral("cache/packages/good/"), QStringLiteral("cache/packages/good/20170302_100000.zip")}));
}

TEST_F(PackageListWidgetTest, TheActionsAreTheWidgetsOwn)
{
    QStringList shown;
    // Hidden actions are skipped, so the comparison covers the texts and order a user would see.
    for (QAction *action : widget->view()->tableToolBar()->actions())
        if (action->isVisible())
            shown.append(action->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Check updates"), QStringLiteral("Download updates")}));
    // The installation step is reachable by name only.
    EXPECT_GE(widget->metaObject()->indexOfSlot("makeInstall()"), 0);
}

} // namespace
