/*
 * Checks how a table that owns others keeps their rows in step with its own. A link makes a
 * dependent row for an owner row, or one per member if the row is expanded, and the dependent row
 * points back to it as its template and inherits cells from it. Edits to the owner are passed on
 * at once, so the tests compare keys right after each change. Later tests cover rows without an
 * owner, order, identifiers in keys, chains and loops of tables, and destruction in either order.
 */
#include "config/tests/tabletestsupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabletest;

namespace {

// An owner table of devices and two dependent tables: one keyed like the
// owner, one that only takes rows whose "_use" is true.
struct OwnerFixture : ::testing::Test
{
    // The second list holds the key columns; rows are matched between the tables by these.
    std::unique_ptr<DeviceTable> owner = makeTable("dev", {"name", "port", "_use"}, {"name"});
    std::unique_ptr<DeviceTable> plain = makeTable("plain", {"name", "port", "note"}, {"name"});
    std::unique_ptr<DeviceTable> used = makeTable("used", {"name", "port"}, {"name"});

    void SetUp() override
    {
        // Links refer to a filter of the owner by its number, so filter 1 is what the link to used
        // selects below.
        owner->setFilter(1, [](DeviceTableRow& row) { return row.valueVariant("_use").toBool(); });
        owner->addDependent(OwnerLink(plain.get()), false);
        owner->addDependent(OwnerLink(used.get()).setFilterNumber(1), false);
    }

    // Plain pointers, for comparing with the owner's rows; the result owns nothing.
    QList<DeviceTableRow*> templates(const DeviceTable& table) const
    {
        QList<DeviceTableRow*> result;
        for (const DeviceTableRowPtr& row : table.rows())
            result.append(row->templateRow());
        return result;
    }
};

TEST_F(OwnerFixture, InsertRenameChangeAndRemoveKeepDependentsInStep)
{
    DeviceTableRowPtr a = addRow(*owner, {{"name", "A"}, {"port", "1"}, {"_use", "true"}});
    DeviceTableRowPtr b = addRow(*owner, {{"name", "B"}, {"_use", "false"}});
    EXPECT_EQ(keys(*plain), QStringList({"A", "B"}));
    EXPECT_EQ(templates(*plain), QList<DeviceTableRow*>({a.data(), b.data()}));
    // B does not pass filter 1, so it reaches plain but not used.
    EXPECT_EQ(keys(*used), QStringList({"A"}));
    EXPECT_EQ(text(used->rowAt(0), "port"), "1") << "inherited from the owner row";

    a->setValue("name", DataTree("A2"));
    EXPECT_EQ(keys(*plain), QStringList({"A2", "B"}));
    EXPECT_EQ(keys(*used), QStringList({"A2"}));
    // The renamed row still belongs to the same owner row.
    EXPECT_EQ(plain->rowByKey("A2", false)->templateRow(), a.data());

    a->setValue("port", DataTree("2")); // not a key: nothing moves
    EXPECT_EQ(plain->rowCount(), 2);
    EXPECT_EQ(text(plain->rowAt(0), "port"), "2");

    // A cell that is not a key can still change the filter's answer, so B enters used here and A2
    // leaves it next.
    b->setValue("_use", DataTree("true"));
    EXPECT_EQ(keys(*used), QStringList({"A2", "B"}));
    a->setValue("_use", DataTree("false"));
    EXPECT_EQ(keys(*used), QStringList({"B"}));

    // Removes one row at position 1, which is B. It was the last row in used.
    owner->removeRows(1, 1);
    EXPECT_EQ(keys(*plain), QStringList({"A2"}));
    EXPECT_TRUE(used->rowCount() == 0);

    // A row inserted without a name has no key, so its dependent rows appear when setValues()
    // names it. C is first in the owner but is appended in plain, because insertion does not carry
    // the order over.
    DeviceTableRowPtr c = owner->insertRow(0);
    c->setValues(cellMap({{"name", "C"}, {"_use", "true"}}));
    EXPECT_EQ(keys(*plain), QStringList({"A2", "C"}));
    EXPECT_EQ(keys(*used), QStringList({"C"}));
}

// A member's name is added to the owner key: A with members x and y gives Ax and Ay, and no row
// for A itself.
TEST_F(OwnerFixture, ExpansionMakesOneRowPerMember)
{
    DeviceTableRowPtr a = addRow(*owner, {{"name", "A"}, {"_use", "true"}});
    DataTree members;
    members["x"] = DataTree("int");
    members["y"] = DataTree("bool");
    a->setExpansion(members);
    EXPECT_EQ(keys(*plain), QStringList({"Ax", "Ay"}));
    EXPECT_EQ(plain->rowAt(0)->memberName(), "x");
    EXPECT_EQ(plain->rowAt(1)->memberName(), "y");
    EXPECT_EQ(plain->rowPosition("A", false), -1);

    a->setValue("name", DataTree("B"));
    EXPECT_EQ(keys(*plain), QStringList({"Bx", "By"}));

    DataTree fewer;
    fewer["y"] = DataTree("bool");
    fewer["z"] = DataTree("int");
    // Members are compared by name: y stays, x goes and z is added.
    a->setExpansion(fewer);
    EXPECT_EQ(keys(*plain), QStringList({"By", "Bz"}));

    // An empty expansion brings back the single row under the owner's key.
    a->setExpansion(DataTree());
    EXPECT_EQ(keys(*plain), QStringList({"B"}));
}

TEST_F(OwnerFixture, ExpandFilterDecidesExpansion)
{
    auto members = makeTable("members", {"name"}, {"name"});
    auto expand = std::make_shared<bool>(false); // the filter outlives this body
    owner->setFilter(2, [expand](DeviceTableRow&) { return *expand; });
    // The link asks filter 2 whether an expanded row is to be split into members here.
    owner->addDependent(OwnerLink(members.get()).setExpandFilterNumber(2), false);
    DeviceTableRowPtr a = addRow(*owner, {{"name", "A"}});
    DataTree m;
    m["x"] = DataTree("int");
    a->setExpansion(m);
    EXPECT_EQ(keys(*members), QStringList({"A"}));
    *expand = true;
    // The table cannot notice that the flag behind the filter changed, so the rows have to be
    // announced again.
    owner->announceRows(false);
    EXPECT_EQ(keys(*members), QStringList({"Ax"}));
}

// A dependent row is tied to its owner row by the template, not by the key alone. The stranger has
// the key A but another template, so the owner's A gets a second row beside it.
TEST_F(OwnerFixture, RowsOfOtherTemplatesAreLeftAlone)
{
    auto elsewhere = makeTable("else", {"name"}, {"name"});
    DeviceTableRowPtr foreign = addRow(*elsewhere, {{"name", "A"}});
    DeviceTableRowPtr stranger = addRow(*plain, {{"name", "A"}});
    stranger->setTemplateRow(foreign);

    DeviceTableRowPtr a = addRow(*owner, {{"name", "A"}});
    ASSERT_EQ(plain->rowCount(), 2);
    EXPECT_EQ(stranger->templateRow(), foreign.data());
    EXPECT_EQ(plain->rowAt(1)->templateRow(), a.data());

    // Two rows now have the key A, and removing by key could hit the wrong one.
    owner->removeRows(0, 1);
    EXPECT_EQ(plain->rowCount(), 1);
    EXPECT_EQ(plain->rowAt(0), stranger);

    // A row with the key and no template is taken over.
    stranger->setTemplateRow(nullptr);
    DeviceTableRowPtr again = addRow(*owner, {{"name", "A"}});
    EXPECT_EQ(plain->rowCount(), 1);
    EXPECT_EQ(stranger->templateRow(), again.data());
}

TEST_F(OwnerFixture, OwnerRowsWithoutKeyTouchNoDependentRow)
{
    // A row just added and not named yet in each table.
    DeviceTableRowPtr unnamed = owner->insertRow(-1);
    DeviceTableRowPtr draft = plain->insertRow(-1);
    draft->setValue("note", DataTree("keep me"));
    plain->rebuildIndex(); // the draft is now indexed under the empty key
    ASSERT_EQ(plain->rowPosition(QString(), false), 0);

    // Both rows have an empty key. Matching on it would adopt the draft here, or delete it when
    // the owner row goes.
    unnamed->setValue("port", DataTree("7"));
    EXPECT_EQ(plain->rowCount(), 1);
    owner->removeRows(0, 1);
    ASSERT_EQ(plain->rowCount(), 1);
    EXPECT_EQ(plain->rowAt(0), draft);
    EXPECT_EQ(text(draft, "note"), "keep me");
}

// Repeating a link does not double it, and unlinking from either side stops later changes while
// the rows already made stay.
TEST_F(OwnerFixture, LinksAreMadeOnceAndFilledFromExistingRows)
{
    addRow(*owner, {{"name", "A"}, {"_use", "true"}});
    auto late = makeTable("late", {"name"}, {"name"});
    addRow(*late, {{"name", "stray"}});
    // With true the link is filled at once from the rows the owner already has.
    owner->addDependent(OwnerLink(late.get()), true);
    owner->addDependent(OwnerLink(late.get()), true);
    EXPECT_EQ(owner->dependentTables().count(late.get()), 1);
    EXPECT_EQ(keys(*late), QStringList({"A"})) << "the stray row is an orphan";
    EXPECT_TRUE(late->hasOwners());

    late->detachFromOwners();
    EXPECT_FALSE(late->hasOwners());
    EXPECT_EQ(owner->dependentTables().count(late.get()), 0);
    // B is added after the detachment, so it does not arrive in late.
    addRow(*owner, {{"name", "B"}});
    EXPECT_EQ(keys(*late), QStringList({"A"}));

    // Dropping the link from the owner's side unlinks the dependent too.
    owner->removeDependent(plain.get());
    EXPECT_FALSE(plain->hasOwners());
    addRow(*owner, {{"name", "C"}});
    EXPECT_EQ(plain->rowPosition("C", false), -1);
    plain->reorderData(); // without owners: nothing to do
    EXPECT_EQ(keys(*plain), QStringList({"A", "B"}));
}

// Z has no owner row and goes. B stands twice, first as the row put in by hand and then as the one
// made by the link.
TEST_F(OwnerFixture, RemoveOrphanRows)
{
    addRow(*owner, {{"name", "A"}, {"_use", "true"}});
    addRow(*owner, {{"name", "B"}, {"_use", "true"}});
    addRow(*plain, {{"name", "Z"}});
    DeviceTableRowPtr early = plain->insertRow(0);
    early->setValue("name", DataTree("B"));
    ASSERT_EQ(keys(*plain), QStringList({"B", "A", "B", "Z"}));
    const DeviceTableRowPtr later = plain->rowAt(2);

    QStringList removed;
    plain->removeOrphanRows(&removed);
    EXPECT_EQ(keys(*plain), QStringList({"A", "B"}));
    EXPECT_EQ(plain->rowAt(1), later) << "of two rows sharing a key the later stays";
    // The names come out from the last row to the first: Z at 3, then the early B at 0.
    EXPECT_EQ(removed, QStringList({"Z", "B"}));
    // The lookup by key has to follow the rows that moved up.
    EXPECT_EQ(plain->rowPosition("B", false), 1);

}

// With "#ID" in the key, the table's own id comes before the name, so the owner's dev#x
// corresponds to par#x. The keys are never equal as a whole.
TEST(OwnerIds, BothTablesKeyedByTheirIdentifier)
{
    auto devices = makeTable("dev", {"name"}, {"#ID", "name"});
    auto params = makeTable("par", {"name", "v"}, {"#ID", "name"});
    devices->addDependent(OwnerLink(params.get()), false);
    DeviceTableRowPtr x = addRow(*devices, {{"name", "x"}});
    EXPECT_EQ(keys(*params), QStringList({"par#x"}));
    // Negative, so not a column position: params is identified by its own id and stores no owner
    // id in a cell.
    EXPECT_EQ(devices->linkTo(params.get())->idColumn, -100);

    x->setValue("name", DataTree("y"));
    EXPECT_EQ(keys(*params), QStringList({"par#y"}));

    // Owner keys are compared without the identifier.
    addRow(*params, {{"name", "q"}});
    // par#y matches dev#y by name and stays; par#q has no counterpart and is removed.
    params->removeOrphanRows(nullptr);
    EXPECT_EQ(keys(*params), QStringList({"par#y"}));

    devices->removeRows(0, 1);
    EXPECT_EQ(params->rowCount(), 0);
}

// Rows whose key is found in the owner come first, in the owner's order, and the others follow in
// the order they had. Bm is among the others, because its key is not that of the owner row B.
TEST_F(OwnerFixture, ReorderKeepsRowsItCannotPlace)
{
    DeviceTableRowPtr a = addRow(*owner, {{"name", "A"}});
    DeviceTableRowPtr b = addRow(*owner, {{"name", "B"}});
    addRow(*plain, {{"name", "stray"}});
    DataTree members;
    members["m"] = DataTree("int");
    b->setExpansion(members);
    // The second argument is a distance: this moves B up by one, and the next call moves A down by
    // two in plain.
    owner->moveRow(1, -1);
    plain->moveRow(0, 2);
    ASSERT_EQ(keys(*plain), QStringList({"stray", "Bm", "A"}));
    int resets = 0;
    QObject listener; // the fixture's tables outlive `resets`
    QObject::connect(plain.get(), &DeviceTable::rowCountChanged, &listener, [&resets] { ++resets; });
    owner->reorderDependents();
    EXPECT_EQ(keys(*plain), QStringList({"A", "stray", "Bm"}));
    // The whole reordering is announced once, not per moved row.
    EXPECT_EQ(resets, 1);
    // Each key must still lead to its own row after the move.
    for (const QString& key : keys(*plain))
        EXPECT_EQ(plain->rowByKey(key, false)->key(), key);

    // An owner order change moves the placed rows.
    owner->moveRow(0, 1);
    addRow(*owner, {{"name", "C"}});
    plain->reorderData();
    EXPECT_EQ(keys(*plain), QStringList({"A", "C", "stray", "Bm"}));
}

// Here the dependent keeps the owner's id in its device cell, so devA#x is made of that cell and
// the name. A new owner id must be written into the cells as well as into the owner's keys.
TEST_F(OwnerFixture, RenamingTheOwnerRewritesIdentifiers)
{
    auto devices = makeTable("devA", {"name"}, {"#ID", "name"});
    auto points = makeTable("points", {"device", "name", "addr"}, {"device", "name"});
    devices->addDependent(OwnerLink(points.get()), false);
    DeviceTableRowPtr x = addRow(*devices, {{"name", "x"}});
    ASSERT_EQ(keys(*points), QStringList({"devA#x"}));
    // The position of the device column, which receives the owner's id.
    EXPECT_EQ(devices->linkTo(points.get())->idColumn, 0);

    devices->setIdAndTitle("devB", "B");
    EXPECT_EQ(x->key(), "devB#x");
    EXPECT_EQ(devices->rowByKey("devB#x", false), x);
    EXPECT_EQ(keys(*points), QStringList({"devB#x"}));

    // A rename after the id change shows that the link still finds its row under the new key.
    x->setValue("name", DataTree("y"));
    EXPECT_EQ(keys(*points), QStringList({"devB#y"}));
    EXPECT_EQ(points->rowAt(0)->templateRow(), x.data());
}

// The middle table is a dependent and an owner at once. The last row's template is the middle row,
// so a name passes through two steps.
TEST_F(OwnerFixture, CascadeReachesDependentsOfDependents)
{
    auto grand = makeTable("grand", {"name"}, {"name"});
    plain->addDependent(OwnerLink(grand.get()), false);
    DeviceTableRowPtr a = addRow(*owner, {{"name", "A"}, {"port", "7"}});
    ASSERT_EQ(keys(*grand), QStringList({"A"}));
    EXPECT_EQ(grand->rowAt(0)->templateRow(), plain->rowAt(0).data());
    EXPECT_EQ(text(grand->rowAt(0), "name"), "A");
    a->setValue("name", DataTree("B"));
    EXPECT_EQ(keys(*grand), QStringList({"B"}));
    // Clearing the first table empties the whole chain.
    owner->clear();
    EXPECT_EQ(plain->rowCount(), 0);
    EXPECT_EQ(grand->rowCount(), 0);
}

// Each table passes its changes to the other. The point is that the calls return, so the number of
// rows is checked loosely.
TEST(OwnerLoops, TablesOwningEachOtherDoNotRecurseForever)
{
    auto first = makeTable("a", {"name"}, {"name"});
    auto second = makeTable("b", {"name"}, {"name"});
    first->addDependent(OwnerLink(second.get()), false);
    second->addDependent(OwnerLink(first.get()), false);
    DeviceTableRowPtr row = addRow(*first, {{"name", "k"}});
    EXPECT_GE(second->rowCount(), 1);
    row->setValue("name", DataTree("j"));
    first->clear();
    second->clear();
    SUCCEED();
}

TEST(OwnerLifetime, TablesDieInEitherOrder)
{
    for (bool ownerFirst : {true, false}) {
        auto owner = makeTable("o", {"name"}, {"name"});
        auto dependent = makeTable("d", {"name"}, {"name"});
        auto grand = makeTable("g", {"name"}, {"name"});
        owner->addDependent(OwnerLink(dependent.get()), false);
        dependent->addDependent(OwnerLink(grand.get()), false);
        for (const char* name : {"a", "b", "c"})
            addRow(*owner, {{"name", name}});
        // Holding the row keeps it alive after its table is gone, so its template pointer can
        // still be looked at.
        DeviceTableRowPtr heldDependentRow = dependent->rowAt(1);
        ASSERT_EQ(grand->rowCount(), 3);
        if (ownerFirst) {
            // The owner's end takes its rows out of the dependent, undoes the link and clears the
            // template of the held row, which would otherwise point to a dead row.
            owner.reset();
            EXPECT_EQ(dependent->rowCount(), 0);
            EXPECT_FALSE(dependent->hasOwners());
            EXPECT_EQ(heldDependentRow->templateRow(), nullptr);
            dependent.reset();
            EXPECT_FALSE(grand->hasOwners());
        } else {
            dependent.reset();
            EXPECT_TRUE(owner->dependentTables().isEmpty());
            EXPECT_FALSE(grand->hasOwners());
            EXPECT_EQ(grand->rowCount(), 0) << "a dying table removes its rows first";
            // The owner row b still exists, so the held row may go on pointing to it.
            EXPECT_EQ(heldDependentRow->templateRow(), owner->rowAt(1).data());
            // Adding a row must not reach the table that has died.
            addRow(*owner, {{"name", "d"}});
            owner.reset();
        }
        // The row is released last, after its own table has been destroyed in both branches.
        heldDependentRow.reset();
    }
}

} // namespace
