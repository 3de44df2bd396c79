// Removing many rows at once: the rows of every table involved leave
// together, and the tables look whole again before anyone is told.
#include "config/tests/tabletestsupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabletest;

namespace {

// An owner table, a dependent table and a dependent of that one.
struct Chain
{
    std::unique_ptr<DeviceTable> owner = makeTable("o", {"name", "port"}, {"name"});
    std::unique_ptr<DeviceTable> dependent = makeTable("d", {"name", "note"}, {"name"});
    std::unique_ptr<DeviceTable> grand = makeTable("g", {"name"}, {"name"});

    explicit Chain(int rows)
    {
        owner->addDependent(OwnerLink(dependent.get()), false);
        dependent->addDependent(OwnerLink(grand.get()), false);
        for (int i = 0; i < rows; ++i)
            addRow(*owner, {{"name", QStringLiteral("r%1").arg(i)}});
    }
};

// Every row is found under its own key at its own position.
void expectIndexed(const DeviceTable& table)
{
    for (int i = 0; i < table.rowCount(); ++i) {
        const DeviceTableRowPtr row = table.rowAt(i);
        EXPECT_EQ(table.rowPositionOf(row.data()), i);
        EXPECT_EQ(table.rowPosition(row->key(), false), i) << row->key().toStdString();
    }
}

TEST(BulkRemoval, ClearingAnOwnerEmptiesEveryDependentAndTellsEachTableOnce)
{
    Chain chain(50);
    ASSERT_EQ(chain.grand->rowCount(), 50);
    // Each listener sees its table already whole: no row that is leaving
    // is still counted.
    QList<QPair<QString, int>> told;
    QObject listener;
    for (DeviceTable* table : {chain.owner.get(), chain.dependent.get(), chain.grand.get()}) {
        QObject::connect(table, &DeviceTable::rowCountChanged, &listener,
                         [&told, table] { told.append(qMakePair(table->id(), table->rowCount())); });
    }
    chain.owner->clear();
    EXPECT_EQ(chain.owner->rowCount(), 0);
    EXPECT_EQ(chain.dependent->rowCount(), 0);
    EXPECT_EQ(chain.grand->rowCount(), 0);
    EXPECT_EQ(told.size(), 3);
    for (const auto& entry : told)
        EXPECT_EQ(entry.second, 0) << entry.first.toStdString();
    EXPECT_EQ(chain.dependent->rowPosition("r7", false), -1);
}

TEST(BulkRemoval, RemovingARangeKeepsTheRestFoundAndLinked)
{
    Chain chain(10);
    const DeviceTableRowPtr dependentOfLast = chain.dependent->rowAt(9);
    chain.owner->removeRows(2, 5);
    EXPECT_EQ(keys(*chain.owner), QStringList({"r0", "r1", "r7", "r8", "r9"}));
    EXPECT_EQ(keys(*chain.dependent), keys(*chain.owner));
    EXPECT_EQ(keys(*chain.grand), keys(*chain.owner));
    expectIndexed(*chain.owner);
    expectIndexed(*chain.dependent);
    expectIndexed(*chain.grand);
    EXPECT_EQ(dependentOfLast->selfRef(), chain.dependent->rowAt(4));
    EXPECT_EQ(chain.grand->rowAt(4)->templateRow(), dependentOfLast.data());

    // The tables still follow their owners afterwards.
    chain.owner->rowAt(0)->setValue("name", DataTree("renamed"));
    EXPECT_EQ(chain.grand->rowAt(0)->key(), "renamed");
    addRow(*chain.owner, {{"name", "new"}});
    EXPECT_EQ(keys(*chain.grand).last(), "new");
}

TEST(BulkRemoval, RowsAlreadyLeavingAreNotFoundAgain)
{
    // Two owner rows share a key and their dependent rows lost their
    // templates: each owner row takes one of them, never the same twice.
    Chain chain(0);
    addRow(*chain.owner, {{"name", "A"}});
    addRow(*chain.owner, {{"name", "A"}});
    addRow(*chain.owner, {{"name", "B"}});
    ASSERT_EQ(keys(*chain.dependent), QStringList({"A", "A", "B"}));
    chain.dependent->detachTemplates();
    chain.owner->removeRows(0, 2);
    EXPECT_EQ(keys(*chain.dependent), QStringList({"B"}));
    expectIndexed(*chain.dependent);
}

TEST(BulkRemoval, RemovingByKeyOrValueTakesEveryUnwantedRowAndItsDependents)
{
    struct Case
    {
        const char* what;
        std::function<void(DeviceTable&)> remove;
    };
    const QList<Case> cases = {
        {"by key", [](DeviceTable& t) { t.removeRowsWithKeyNotIn({"r1", "r4", "r5"}); }},
        {"by value", [](DeviceTable& t) { t.removeRowsWithValueNotIn({"p1", "p4", "p5"}, "port"); }},
    };
    for (const Case& c : cases) {
        Chain chain(8);
        for (int i = 0; i < chain.owner->rowCount(); ++i)
            chain.owner->rowAt(i)->setValue("port", DataTree(QStringLiteral("p%1").arg(i)));
        int told = 0;
        QObject listener;
        QObject::connect(chain.dependent.get(), &DeviceTable::rowCountChanged, &listener, [&told] { ++told; });
        c.remove(*chain.owner);
        EXPECT_EQ(keys(*chain.owner), QStringList({"r1", "r4", "r5"})) << c.what;
        EXPECT_EQ(keys(*chain.grand), QStringList({"r1", "r4", "r5"})) << c.what;
        EXPECT_EQ(told, 1) << c.what;
        expectIndexed(*chain.owner);
        expectIndexed(*chain.dependent);
    }
}

TEST(BulkRemoval, OrphansLeaveInOnePass)
{
    Chain chain(3);
    for (int i = 0; i < 5; ++i)
        addRow(*chain.dependent, {{"name", QStringLiteral("stray%1").arg(i)}});
    int told = 0;
    QObject listener;
    QObject::connect(chain.dependent.get(), &DeviceTable::rowCountChanged, &listener, [&told] { ++told; });
    chain.dependent->removeOrphanRows(nullptr);
    EXPECT_EQ(keys(*chain.dependent), QStringList({"r0", "r1", "r2"}));
    EXPECT_EQ(told, 1);
    expectIndexed(*chain.dependent);
}

TEST(BulkRemoval, DestroyingALargeOwnerLeavesDependentsEmptyAndUsable)
{
    Chain chain(300);
    const DeviceTableRowPtr held = chain.dependent->rowAt(150);
    chain.owner.reset();
    EXPECT_EQ(chain.dependent->rowCount(), 0);
    EXPECT_EQ(chain.grand->rowCount(), 0);
    EXPECT_EQ(held->templateRow(), nullptr);
    EXPECT_EQ(held->selfRef(), nullptr);
    addRow(*chain.dependent, {{"name", "again"}});
    EXPECT_EQ(keys(*chain.grand), QStringList({"again"}));
}

// Removals one after another, as a sync makes them (the last run first, then
// runs in any order): between them every remaining row is found under its
// key and at its place, and dropped rows are found nowhere.
TEST(BulkRemoval, RunsRemovedOneAfterAnotherKeepEveryLookupRight)
{
    Chain chain(40);
    QStringList expected = keys(*chain.owner);
    const auto removeRun = [&](int first, int count) {
        const QStringList gone = expected.mid(first, count);
        ASSERT_TRUE(chain.owner->removeRows(first, count));
        expected.erase(expected.begin() + first, expected.begin() + first + count);
        EXPECT_EQ(keys(*chain.owner), expected);
        EXPECT_EQ(keys(*chain.grand), expected);
        for (DeviceTable* table : {chain.owner.get(), chain.dependent.get(), chain.grand.get()}) {
            expectIndexed(*table);
            for (const QString& key : gone) {
                EXPECT_EQ(table->rowPosition(key, false), -1) << key.toStdString();
                EXPECT_TRUE(table->keyPositions(key, false).isEmpty()) << key.toStdString();
            }
        }
    };
    // Falling runs, two of them touching, then a run above them, one inside
    // the dropped span, and one at the very top.
    for (const auto& run : {qMakePair(36, 2), qMakePair(30, 3), qMakePair(27, 3), qMakePair(20, 1),
                            qMakePair(24, 2), qMakePair(10, 4), qMakePair(0, 1), qMakePair(2, 2)})
        removeRun(run.first, run.second);
    // A renamed row and rows entered after the removals are found too.
    chain.owner->rowAt(5)->setValue("name", DataTree("renamed"));
    expected[5] = "renamed";
    addRow(*chain.owner, {{"name", "tail"}});
    expected.append("tail");
    chain.owner->insertRow(3)->setValue("name", DataTree("middle"));
    expected.insert(3, "middle");
    EXPECT_EQ(keys(*chain.owner), expected);
    for (const char* key : {"renamed", "tail", "middle"})
        EXPECT_GE(chain.grand->rowPosition(key, false), 0) << key;
    for (DeviceTable* table : {chain.owner.get(), chain.dependent.get(), chain.grand.get()})
        expectIndexed(*table);
    // And the rest can go in many small runs until nothing is left.
    expected = keys(*chain.owner);
    while (chain.owner->rowCount() > 0) {
        const int first = chain.owner->rowCount() > 1 ? 1 : 0;
        chain.owner->removeRows(first, 1);
        expected.removeAt(first);
        EXPECT_EQ(keys(*chain.owner), expected);
        expectIndexed(*chain.owner);
        expectIndexed(*chain.grand);
    }
    EXPECT_EQ(chain.grand->rowCount(), 0);
}

} // namespace
