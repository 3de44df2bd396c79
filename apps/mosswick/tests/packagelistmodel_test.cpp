/*
 * Tests how the package model joins the server's list with the files in the local cache.
 * setPackageList brings in the rows and schedules a rescan; updateLocalState does that rescan at
 * once, which lets most tests skip the wait. The rescan fills the local columns, passes versions
 * and the "_use" tick along dependencies, and decides "need_update" from the result. The tests
 * build server lists by hand, put small files in a temporary cache and read the cells back as
 * text. No server or client takes part.
 */
#include "apps/mosswick/packagelistmodel.h"
#include "apps/mosswick/tests/mosswicktestsupport.h"
#include "testsupport/tempfolder.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mosswicktest;

namespace {

// One entry of the repository's package list.
QVariantMap package(int id, const QString &name, const QString &version, const QList<int> &dependencies = {},
                    bool visible = true)
{
    // Ids go in as doubles, yet the tests read them back as "101" or "1#0", so the model has to
    // write whole numbers without decimals.
    QVariantList needs;
    for (const int dependency : dependencies)
        needs.append(QVariantMap{{QStringLiteral("dependent_id"), double(dependency)}});
    QVariantMap entry{{QStringLiteral("id"), double(id)},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("title"), name.toUpper()},
                      {QStringLiteral("is_visible"), visible},
                      {QStringLiteral("dependencies"), needs}};
    // An empty version leaves out the whole "file" entry, which stands for a package without an
    // uploaded file. Otherwise the file id is 100 plus the package id, so package 1 has file 101
    // and the two ids cannot be mixed up unnoticed.
    if (!version.isEmpty())
        entry.insert(QStringLiteral("file"), QVariantMap{{QStringLiteral("id"), double(100 + id)},
                                                         {QStringLiteral("version"), version},
                                                         {QStringLiteral("ext"), QStringLiteral("zip")}});
    return entry;
}

DataTree packageList(const QVariantList &entries)
{
    return DataTree::fromVariant(QVariantMap{{QStringLiteral("packages"), entries}});
}

// Gives each test a fresh model over an empty cache folder. The model is built on a raw pointer to
// the description, so description is declared first and destroyed after it.
class PackageListModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        description = packageDescription();
        model = std::make_unique<PackageListModel>(description.get());
        model->setCacheRoot(q(folder.path()));
    }

    // Takes the cache name without its ending, so "20170301_134207" for "older" becomes
    // packages/older/20170301_134207.zip under the cache root. The model needs its cache root
    // first, because the folder is asked from it.
    void cacheFile(const QString &name, const char *cacheName)
    {
        writeFile(model->cache().folderOf(name) + QLatin1String(cacheName) + QStringLiteral(".zip"), "bytes");
    }

    DeviceTableRowPtr row(const char *name) { return rowNamed(*model, QString::fromLatin1(name)); }

    // The row must already be in the model, so this comes after setPackageList.
    void untick(const char *name) { row(name)->setValue(QStringLiteral("_use"), DataTree(0)); }

    TempFolder folder;
    std::unique_ptr<TableDescription> description;
    std::unique_ptr<PackageListModel> model;
};

TEST_F(PackageListModelTest, ComparesTheServerWithTheCache)
{
    // One package for each outcome: an older file, the same version, two files of which the later
    // counts, and a name that is no version. "none" and "nofile" get nothing in the cache.
    cacheFile(QStringLiteral("older"), "20170301_134207");
    cacheFile(QStringLiteral("same"), "20170302_100000");
    cacheFile(QStringLiteral("two"), "20170301_134207");
    cacheFile(QStringLiteral("two"), "20170305_080000");
    cacheFile(QStringLiteral("broken"), "latest");
    model->setPackageList(packageList({package(1, QStringLiteral("older"), QStringLiteral("2017-03-02 10:00:00")),
                                       package(2, QStringLiteral("same"), QStringLiteral("2017-03-02 10:00:00")),
                                       package(3, QStringLiteral("none"), QStringLiteral("2017-03-02 10:00:00")),
                                       package(4, QStringLiteral("nofile"), QString()),
                                       package(5, QStringLiteral("two"), QStringLiteral("2017-03-04 00:00:00")),
                                       package(6, QStringLiteral("broken"), QStringLiteral("2017-03-04 00:00:00"))}));
    // Called directly, so the cells are up to date without running the event loop.
    model->updateLocalState();

    // "two" needs no update because its cached 5 March is later than the server's 4 March.
    // "nofile" has nothing to fetch. "broken" has a file but no readable version, so it counts as
    // outdated.
    const struct
    {
        const char *name;
        const char *localVersion;
        const char *needUpdate;
    } expected[] = {
        {"older", "2017-03-01 13:42:07", "1"}, {"same", "2017-03-02 10:00:00", "0"}, {"none", "", "1"},
        {"nofile", "", "0"},                   {"two", "2017-03-05 08:00:00", "0"}, {"broken", "", "1"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(cell(row(e.name), "local_version"), QLatin1String(e.localVersion));
        EXPECT_EQ(cell(row(e.name), "cache_version"), QLatin1String(e.localVersion));
        EXPECT_EQ(cell(row(e.name), "need_update"), QLatin1String(e.needUpdate));
    }
    EXPECT_EQ(cell(row("older"), "local_path"), model->cache().folderOf(QStringLiteral("older")) + "20170301_134207.zip");
    // The path is filled in even though the name "latest" gives no version.
    EXPECT_EQ(cell(row("broken"), "local_path"), model->cache().folderOf(QStringLiteral("broken")) + "latest.zip");
    EXPECT_EQ(cell(row("none"), "local_path"), QString());
    EXPECT_EQ(cell(row("older"), "remote_version"), QStringLiteral("2017-03-02 10:00:00"));
    EXPECT_EQ(cell(row("older"), "file_id"), QStringLiteral("101"));
    EXPECT_EQ(cell(row("older"), "file_ext"), QStringLiteral("zip"));
    EXPECT_EQ(cell(row("older"), "type"), QStringLiteral("0"));
    EXPECT_EQ(model->table().rowAt(0)->key(), QStringLiteral("1#0"));

    // The "need_update" column shows its option titles.
    const int column = model->table().columnIndex(QStringLiteral("need_update"));
    // Rows 0 and 1 are "older" and "same", whose cells hold 1 and 0.
    EXPECT_EQ(model->data(model->index(0, column)).toString(), QStringLiteral("Да"));
    EXPECT_EQ(model->data(model->index(1, column)).toString(), QStringLiteral("Нет"));
}

TEST_F(PackageListModelTest, AWantedPackageNeedsItsDependenciesAndTheirNewerVersions)
{
    // The chain is app to lib to base. Package 9 is not in the list, so the dependency of "other"
    // leads nowhere.
    model->setPackageList(packageList({package(1, QStringLiteral("app"), QStringLiteral("2017-03-01 00:00:00"), {2}),
                                       package(2, QStringLiteral("lib"), QStringLiteral("2017-03-05 00:00:00"), {3}),
                                       package(3, QStringLiteral("base"), QStringLiteral("2017-03-02 00:00:00")),
                                       package(4, QStringLiteral("other"), QStringLiteral("2017-03-09 00:00:00"), {9})}));
    cacheFile(QStringLiteral("app"), "20170301_000000");
    cacheFile(QStringLiteral("lib"), "20170301_000000");
    cacheFile(QStringLiteral("base"), "20170302_000000");
    // Only app stays ticked, so any tick on lib or base after the update comes from app needing
    // them, base through lib.
    untick("lib");
    untick("base");
    untick("other");
    model->updateLocalState();

    EXPECT_EQ(cell(row("lib"), "_use"), QStringLiteral("1"));
    EXPECT_EQ(cell(row("base"), "_use"), QStringLiteral("1"));
    EXPECT_EQ(cell(row("other"), "_use"), QStringLiteral("0")); // its dependency 9 is unknown
    // Both versions are the newest along the chain. The server has 1, 5 and 2 March for app, lib
    // and base, which gives 5 March; the cache has 1, 1 and 2 March, which gives 2 March. As 5 is
    // later than 2, app needs an update although its own file is current.
    EXPECT_EQ(cell(row("app"), "remote_version"), QStringLiteral("2017-03-05 00:00:00"));
    EXPECT_EQ(cell(row("app"), "local_version"), QStringLiteral("2017-03-02 00:00:00"));
    EXPECT_EQ(cell(row("app"), "need_update"), QStringLiteral("1"));
    EXPECT_EQ(cell(row("lib"), "need_update"), QStringLiteral("1"));
    // base has no dependencies, so only its own versions count, and both are 2 March.
    EXPECT_EQ(cell(row("base"), "need_update"), QStringLiteral("0"));
    // Nothing of "other" is cached, but an unticked package asks for no update.
    EXPECT_EQ(cell(row("other"), "need_update"), QStringLiteral("0"));

    // The dependency's newer file arrives: the package is cached under that
    // version (the program downloads its own file again) and is up to date.
    cacheFile(QStringLiteral("lib"), "20170305_000000");
    cacheFile(QStringLiteral("app"), "20170305_000000");
    model->updateLocalState();
    EXPECT_EQ(cell(row("app"), "need_update"), QStringLiteral("0"));
    EXPECT_EQ(cell(row("lib"), "need_update"), QStringLiteral("0"));
}

TEST_F(PackageListModelTest, DependencyCyclesAndLongChainsEndAtThePassLimit)
{
    // A chain 1 -> 2 -> ... -> 13 in table order: the newest version moves
    // one link per pass, so after ten passes it has not reached the head.
    QVariantList chain;
    // Package 12 takes the version of 13 in the first pass, 11 in the second, and so on until 3
    // gets it in the tenth. Packages 2 and 1 would need an eleventh and a twelfth pass.
    for (int id = 1; id <= 13; ++id)
        chain.append(package(id, QStringLiteral("p%1").arg(id),
                             id == 13 ? QStringLiteral("2017-03-13 00:00:00") : QStringLiteral("2017-03-01 00:00:00"),
                             id < 13 ? QList<int>{id + 1} : QList<int>{}));
    // A cycle 20 <-> 21.
    chain.append(package(20, QStringLiteral("c20"), QStringLiteral("2017-03-20 00:00:00"), {21}));
    chain.append(package(21, QStringLiteral("c21"), QStringLiteral("2017-03-21 00:00:00"), {20}));
    model->setPackageList(packageList(chain));
    model->updateLocalState();

    EXPECT_EQ(cell(row("p3"), "remote_version"), QStringLiteral("2017-03-13 00:00:00"));
    EXPECT_EQ(cell(row("p2"), "remote_version"), QStringLiteral("2017-03-01 00:00:00"));
    // Both ends of the cycle settle on the later of their two versions, 21 March, and the update
    // still returns.
    EXPECT_EQ(cell(row("c20"), "remote_version"), QStringLiteral("2017-03-21 00:00:00"));
    EXPECT_EQ(cell(row("c21"), "remote_version"), QStringLiteral("2017-03-21 00:00:00"));
}

TEST_F(PackageListModelTest, RefreshKeepsTheUsersChoicesAndDropsWhatTheServerNoLongerLists)
{
    model->setPackageList(packageList({package(1, QStringLiteral("a"), QStringLiteral("2017-03-01 00:00:00")),
                                       package(2, QStringLiteral("b"), QStringLiteral("2017-03-01 00:00:00")),
                                       package(3, QStringLiteral("c"), QStringLiteral("2017-03-01 00:00:00"))}));
    untick("a");
    // The second list changes all three rows: a gets a newer version, b is gone and c turns
    // invisible.
    model->setPackageList(packageList({package(1, QStringLiteral("a"), QStringLiteral("2017-03-02 00:00:00")),
                                       package(3, QStringLiteral("c"), QStringLiteral("2017-03-01 00:00:00"), {}, false)}));
    model->updateLocalState();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(row("b"));
    EXPECT_EQ(cell(row("a"), "_use"), QStringLiteral("0"));
    EXPECT_EQ(cell(row("a"), "remote_version"), QStringLiteral("2017-03-02 00:00:00"));
    // Nothing is cached and the server has a version, so only the kept untick holds this at 0.
    EXPECT_EQ(cell(row("a"), "need_update"), QStringLiteral("0"));
    EXPECT_EQ(cell(row("c"), "_use"), QStringLiteral("0")); // invisible now
}

TEST_F(PackageListModelTest, ListChangesRescanTheCacheOnceThroughTheTimer)
{
    cacheFile(QStringLiteral("a"), "20170301_000000");
    model->setPackageList(packageList({package(1, QStringLiteral("a"), QStringLiteral("2017-03-02 00:00:00"))}));
    EXPECT_TRUE(model->updatePending());
    // The file was in the cache before the list came, yet the cell stays empty until the event
    // loop runs the scheduled rescan.
    EXPECT_EQ(cell(row("a"), "local_version"), QString());
    ASSERT_TRUE(waitUntil([&] { return !model->updatePending(); }));
    EXPECT_EQ(cell(row("a"), "local_version"), QStringLiteral("2017-03-01 00:00:00"));
}

TEST_F(PackageListModelTest, NoTimerOfTheModelKeepsRunning)
{
    // New rows start the base model's deferred reset besides our own rescan;
    // both must stop once they have run.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    model->setPackageList(packageList({package(1, QStringLiteral("a"), QStringLiteral("2017-03-02 00:00:00")),
                                       package(2, QStringLiteral("b"), QStringLiteral("2017-03-02 00:00:00"))}));
    model->table().insertRow(-1);
    // The dispatcher lists timers under the object they were started on, so this sees the model's
    // own timers but not those of a QTimer child. It asks anew at each call, which the wait below
    // depends on.
    const auto timers = [&] { return QAbstractEventDispatcher::instance()->registeredTimers(model.get()).size(); };
    EXPECT_GE(timers(), 1);
    EXPECT_TRUE(waitUntil([&] { return timers() == 0; })) << timers() << " timers still run";
    EXPECT_GE(resets.count(), 2); // ours and the base's deferred one
}

TEST_F(PackageListModelTest, RowsSurviveTheListFile)
{
    cacheFile(QStringLiteral("a"), "20170301_000000");
    model->setPackageList(packageList({package(1, QStringLiteral("a"), QStringLiteral("2017-03-02 00:00:00"), {2}),
                                       package(2, QStringLiteral("b"), QStringLiteral("2017-03-03 00:00:00"))}));
    // b is needed by a, so the update below ticks it again before the rows are saved.
    untick("b");
    model->updateLocalState();
    DataTree saved;
    // saveRows fills the "table" node of the document, and loadRows is later given the node of the
    // same name.
    model->saveRows(saved[QStringLiteral("table")]);
    const QString file = q(folder.file("Mosswick-list.yaml"));
    ASSERT_TRUE(saved.save(file));

    DataTree loaded;
    ASSERT_TRUE(loaded.load(file));
    // A second description and model make sure that nothing is read from the first model's memory.
    // The description is declared first because the model keeps using it.
    auto otherDescription = packageDescription();
    PackageListModel other(otherDescription.get());
    // Set before the rows are loaded, so the rescan waited for below looks into the same cache
    // folder.
    other.setCacheRoot(q(folder.path()));
    other.loadRows(loaded.value(QStringLiteral("table")));
    ASSERT_EQ(other.rowCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return !other.updatePending(); }));
    const DeviceTableRowPtr a = rowNamed(other, QStringLiteral("a"));
    // The 3 March is b's version. a's own file is from 2 March, so the saved dependency has to be
    // intact for this to hold.
    EXPECT_EQ(cell(a, "remote_version"), QStringLiteral("2017-03-03 00:00:00"));
    EXPECT_EQ(cell(a, "local_version"), QStringLiteral("2017-03-01 00:00:00"));
    EXPECT_EQ(cell(a, "file_id"), QStringLiteral("101"));
    EXPECT_EQ(PackageListModel::dependencyIds(a), QList<int>{2});
    EXPECT_EQ(cell(rowNamed(other, QStringLiteral("b")), "_use"), QStringLiteral("1")); // needed by a
    EXPECT_EQ(a->key(), QStringLiteral("1#0"));
}

} // namespace
