// Rows that share a key, keys built from the table identifier, and key
// values that hold the key separator themselves.
#include "config/table/tablekey.h"
#include "config/tests/tabletestsupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabletest;

namespace {

// Collects the owner row behind each row, in table order, with a null entry for a row that has
// none. Comparing the raw pointers tests identity, so a row relinked to another owner row with the
// same key still shows up as a difference.
QList<DeviceTableRow*> templates(const DeviceTable& table)
{
    QList<DeviceTableRow*> result;
    for (const DeviceTableRowPtr& row : table.rows())
        result.append(row->templateRow());
    return result;
}

// Every dependent row carries the key of the owner row it inherits from.
void expectKeysFollowTemplates(const DeviceTable& table)
{
    for (const DeviceTableRowPtr& row : table.rows()) {
        // A failed assertion returns from this helper alone, which keeps the next line from
        // following a null template; the calling test goes on.
        ASSERT_TRUE(row->templateRow());
        EXPECT_EQ(row->key(), row->templateRow()->key());
    }
}

TEST(RepeatedOwnerKeys, RenamingMovesTheOwnersOwnDependentRow)
{
    // Two owner rows named alike (one is being edited), and two owner
    // tables naming the same key.
    auto owner = makeTable("o", {"name"}, {"name"});
    auto other = makeTable("p", {"name"}, {"name"});
    auto dependent = makeTable("d", {"name", "v"}, {"name"});
    owner->addDependent(OwnerLink(dependent.get()), false);
    other->addDependent(OwnerLink(dependent.get()), false);
    DeviceTableRowPtr first = addRow(*owner, {{"name", "A"}});
    DeviceTableRowPtr second = addRow(*owner, {{"name", "A"}});
    DeviceTableRowPtr foreign = addRow(*other, {{"name", "A"}});
    ASSERT_EQ(templates(*dependent), QList<DeviceTableRow*>({first.data(), second.data(), foreign.data()}));

    // The keys go from A, A, A to B, A, A and then to B, C, A. At the second rename two rows still
    // carry "A", so the row to move has to be found by its link to the owner row and not by its
    // key.
    first->setValue("name", DataTree("B"));
    expectKeysFollowTemplates(*dependent);
    second->setValue("name", DataTree("C"));
    expectKeysFollowTemplates(*dependent);
    EXPECT_EQ(keys(*dependent), QStringList({"B", "C", "A"}));
}

TEST(RepeatedOwnerKeys, RemovingTakesTheOwnersOwnDependentRowNotATypedOne)
{
    auto owner = makeTable("o", {"name"}, {"name"});
    auto dependent = makeTable("d", {"name", "v"}, {"name"});
    owner->addDependent(OwnerLink(dependent.get()), false);
    DeviceTableRowPtr a = addRow(*owner, {{"name", "A"}});
    // Holding this pointer keeps the row object usable after the table has dropped it, which the
    // selfRef() check below depends on.
    const DeviceTableRowPtr own = dependent->rowAt(0);
    DeviceTableRowPtr typed = addRow(*dependent, {{"name", "A"}, {"v", "typed by hand"}});
    ASSERT_EQ(typed->templateRow(), nullptr);

    owner->removeRows(0, 1);
    ASSERT_EQ(dependent->rowCount(), 1);
    EXPECT_EQ(dependent->rowAt(0), typed);
    EXPECT_EQ(own->selfRef(), nullptr);

    // With no own dependent row left, the owner row takes one nobody owns.
    DeviceTableRowPtr again = addRow(*owner, {{"name", "A"}});
    // The count staying at 1 shows that the typed row was adopted; a second "A" row beside it
    // would make it 2.
    EXPECT_EQ(dependent->rowCount(), 1);
    EXPECT_EQ(typed->templateRow(), again.data());
}

TEST(KeySeparatorInValues, SingleKeyColumnKeepsTheWholeText)
{
    auto owner = makeTable("o", {"name"}, {"name"});
    auto dependent = makeTable("d", {"name"}, {"name"});
    owner->addDependent(OwnerLink(dependent.get()), false);
    DeviceTableRowPtr row = addRow(*owner, {{"name", "a#b"}});
    EXPECT_EQ(keys(*dependent), QStringList({"a#b"}));
    // Either flag, and a repeat, has to find the existing row under its whole text "a#b". A key
    // cut at '#' would miss it and could add a second row.
    for (bool fresh : {false, true, false}) {
        owner->announceRows(fresh);
        EXPECT_EQ(keys(*dependent), QStringList({"a#b"}));
    }
    row->setValue("name", DataTree("c#d#e"));
    EXPECT_EQ(keys(*dependent), QStringList({"c#d#e"}));
    owner->removeRows(0, 1);
    EXPECT_EQ(dependent->rowCount(), 0);

    // With more key columns the last one takes the rest.
    auto pair = makeTable("t", {"a", "b"}, {"a", "b"});
    DeviceTableRowPtr split = pair->insertRow(-1);
    // With two key columns the text is cut once: "1" goes to a and "2#3" to b. Joining the cells
    // gives the same key back, so the lookup finds the row.
    split->setKey("1#2#3");
    EXPECT_EQ(text(split, "a"), "1");
    EXPECT_EQ(text(split, "b"), "2#3");
    EXPECT_EQ(pair->rowByKey("1#2#3", false), split);
}

// A table keyed by its identifier and a name, as every tree table is.
struct IdKeyed : ::testing::Test
{
    // "#ID" in the key columns stands for the table's own identifier, so the name x is keyed
    // "dev#x" here and "par#x" in the dependent table. Linked rows thus agree in the name part but
    // not in the leading one.
    std::unique_ptr<DeviceTable> owner = makeTable("dev", {"name", "port"}, {"#ID", "name"});
    std::unique_ptr<DeviceTable> dependent = makeTable("par", {"name", "port", "note"}, {"#ID", "name"});

    // The link comes first, so each added owner row makes its dependent row at once and rowAt(1)
    // exists for the note. Port is inherited in both dependent rows; the note is the second row's
    // own value.
    void SetUp() override
    {
        owner->addDependent(OwnerLink(dependent.get()), false);
        addRow(*owner, {{"name", "x"}, {"port", "1"}});
        addRow(*owner, {{"name", "y"}, {"port", "2"}});
        dependent->rowAt(1)->setValue("note", DataTree("mine"));
    }
};

TEST_F(IdKeyed, ReimportingTheSameDataChangesNothing)
{
    const QList<QPair<const char*, const char*>> layouts = {
        {"cols and rows", "cols: [name, port]\nrows:\n  - [x, 5]\n  - [z, 6]\n"},
        {"colsRows", "colsRows:\n  - name: x\n    port: 5\n  - name: z\n    port: 6\n"},
        {"colsRowsIndexed", "colsRowsIndexed:\n  x:\n    port: 5\n  z:\n    port: 6\n"},
    };
    for (const auto& layout : layouts) {
        auto table = makeTable("t", {"name", "port"}, {"#ID", "name"});
        const DataTree document = parseYaml(layout.second);
        // The document names no identifier, so the key "t#x" has to be completed from the table
        // before rows are matched. Otherwise the second import would add x and z again.
        table->importData(document, nullptr);
        table->importData(document, nullptr);
        EXPECT_EQ(keys(*table), QStringList({"t#x", "t#z"})) << layout.first;
        const DataTree saved = table->exportData();
        table->importData(saved, nullptr);
        EXPECT_EQ(keys(*table), QStringList({"t#x", "t#z"})) << layout.first;
    }
}

TEST_F(IdKeyed, ReimportedDependentRowsStayLinked)
{
    const DataTree saved = dependent->exportData();
    const QList<DeviceTableRow*> linked = templates(*dependent);
    dependent->importData(saved, nullptr);
    EXPECT_EQ(keys(*dependent), QStringList({"par#x", "par#y"}));
    EXPECT_EQ(templates(*dependent), linked);
    EXPECT_EQ(text(dependent->rowAt(1), "port"), "2") << "still inherited";
    EXPECT_EQ(text(dependent->rowAt(1), "note"), "mine");

    dependent->removeOrphanRows(nullptr);
    EXPECT_EQ(templates(*dependent), linked);
}

TEST_F(IdKeyed, OrphanRemovalKeepsTheLinkedOfTwoRowsSharingAKey)
{
    const DeviceTableRowPtr linked = dependent->rowAt(0);
    DeviceTableRowPtr loose = addRow(*dependent, {{"name", "x"}, {"note", "loose"}});
    ASSERT_EQ(keys(*dependent), QStringList({"par#x", "par#y", "par#x"}));
    QStringList removed;
    // Two rows have the key "par#x", so the key cannot tell which one is the orphan; the template
    // link does. The list receives the name "x", without the table identifier.
    dependent->removeOrphanRows(&removed);
    EXPECT_EQ(keys(*dependent), QStringList({"par#x", "par#y"}));
    EXPECT_EQ(dependent->rowAt(0), linked);
    EXPECT_EQ(text(dependent->rowAt(0), "port"), "1");
    EXPECT_EQ(removed, QStringList({"x"}));
}

// Names holding the separator in a table keyed by its identifier and a
// name: the last key part keeps every '#'.
TEST_F(IdKeyed, NamesHoldingTheSeparatorKeepTheirRows)
{
    // The separator comes inside, leading, trailing, doubled, alone and repeated. The name "#"
    // gives the key "par##", whose last part is again "#".
    const QStringList names = {"a#b", "#lead", "trail#", "a##b", "#", "x#y#z"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        auto own = makeTable("dev", {"name", "port"}, {"#ID", "name"});
        auto dep = makeTable("par", {"name", "port", "note"}, {"#ID", "name"});
        own->addDependent(OwnerLink(dep.get()), false);
        DeviceTableRowPtr row = addRow(*own, {{"name", name}, {"port", "7"}});
        ASSERT_EQ(keys(*dep), QStringList({"par#" + name}));
        EXPECT_EQ(text(dep->rowAt(0), "name"), name);
        // With true, a key led by the owner's identifier finds the row: "dev#a#b" reaches the one
        // keyed "par#a#b".
        EXPECT_EQ(dep->rowByKey("dev#" + name, true), dep->rowAt(0));
        dep->rowAt(0)->setValue("note", DataTree("mine"));

        // Announcing again, re-importing, dropping orphans: nothing moves.
        own->announceRows(false);
        own->announceRows(true);
        const QList<DeviceTableRow*> linked = templates(*dep);
        dep->importData(dep->exportData(), nullptr);
        own->importData(own->exportData(), nullptr);
        dep->removeOrphanRows(nullptr);
        EXPECT_EQ(keys(*own), QStringList({"dev#" + name}));
        EXPECT_EQ(keys(*dep), QStringList({"par#" + name}));
        EXPECT_EQ(templates(*dep), linked);
        EXPECT_EQ(text(dep->rowAt(0), "note"), "mine");
        EXPECT_EQ(text(dep->rowAt(0), "port"), "7") << "still inherited";

        // Renaming to and from names with '#' re-keys the linked row.
        row->setValue("name", DataTree(name + "#2"));
        EXPECT_EQ(keys(*dep), QStringList({"par#" + name + "#2"}));
        row->setValue("name", DataTree("plain"));
        EXPECT_EQ(keys(*dep), QStringList({"par#plain"}));
        row->setValue("name", DataTree(name));
        EXPECT_EQ(keys(*dep), QStringList({"par#" + name}));
        EXPECT_EQ(templates(*dep), linked);

        // A new table identifier renames the keys, names included.
        dep->setIdAndTitle("kit", QString());
        EXPECT_EQ(dep->rowByKey("kit#" + name, false), dep->rowAt(0));
        EXPECT_EQ(dep->rowByKey("dev#" + name, true), dep->rowAt(0));

        own->removeRows(0, 1);
        EXPECT_EQ(dep->rowCount(), 0);
    }
}

TEST(TableKeyRule, LastPartTakesTheRest)
{
    struct Case
    {
        QString key;
        int count;
        QStringList parts;
    };
    const QList<Case> cases = {
        {"a", 1, {"a"}},           {"a#b", 1, {"a#b"}},         {"id#a#b", 2, {"id", "a#b"}},
        {"id#", 2, {"id", ""}},     {"#a", 2, {"", "a"}},        {"id##", 2, {"id", "#"}},
        {"1#2#3#4", 3, {"1", "2", "3#4"}}, {"1", 3, {"1"}},      {"", 2, {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TableKey::split(c.key, c.count), c.parts) << c.key.toStdString();
        // Short keys are not padded: "1" split for three columns gives one part, and "" gives one
        // empty part. Those two cases skip the join check.
        if (c.parts.size() == c.count) {
            EXPECT_EQ(TableKey::join(c.parts), c.key);
        }
    }
    EXPECT_EQ(TableKey::withLeadingPart("old#a#b", "new"), "new#a#b");
    EXPECT_EQ(TableKey::withLeadingPart("#a#b", "new"), "new#a#b");
    EXPECT_EQ(TableKey::withLeadingPart("bare", "new"), "new#bare");
}

} // namespace
