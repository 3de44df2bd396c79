/*
 * Checks a table of rows whose empty cells can be filled from a template row in another table.
 * Rows link to a template, and the template keeps a list of the rows derived from it by table, so
 * both ends must stay in step when links change or either side dies. The tables also find rows by
 * a key joined from key columns, which has to follow each insertion, removal, move and edit. The
 * tests build tables and rows with shared helpers, change them, and compare values, keys,
 * positions and signals.
 */
#include "config/tests/tabletestsupport.h"

#include <gtest/gtest.h>

#include <QDebug>

#include <limits>
#include <stdexcept>

using namespace tabletest;

namespace {

// Counts the signals of one table; the connections end with the counter,
// which may go before the table does.
struct SignalCounter : QObject
{
    int rowCountChanged = 0;
    // The changed columns of each signal, in order of arrival, so a test can check both how often
    // and what.
    QList<QList<int>> rowChanged;

    // Connecting to lambdas needs no slots of its own, so the struct gets by without the Q_OBJECT
    // macro.
    explicit SignalCounter(DeviceTable& table)
    {
        QObject::connect(&table, &DeviceTable::rowCountChanged, this, [this] { ++rowCountChanged; });
        QObject::connect(&table, &DeviceTable::rowChanged, this,
                         [this](DeviceTableRowPtr, QList<int> cols) { rowChanged.append(cols); });
    }
};

TEST(DeviceTableColumns, IndexMapAndSpecialNames)
{
    DeviceTable table;
    table.setColumns({"a", "b", "a", "#ID"});
    // A repeated name answers its last position. "#ID" stands at position 3 of the list but still
    // gives its fixed negative code, which can't collide with a real position or with -1 for
    // unknown.
    EXPECT_EQ(table.columnIndex("a"), 2);
    EXPECT_EQ(table.columnIndex("b"), 1);
    EXPECT_EQ(table.columnIndex("#ID"), -100);
    EXPECT_EQ(table.columnIndex("#TITLE"), -98);
    EXPECT_EQ(table.columnIndex("zz"), -1);
    table.setKeyColumns({"#ID", "b", "zz"});
    // Unknown key columns stay in the list as -1, so the indexes still line up with the names.
    EXPECT_EQ(table.keyColumnIndexes(), QList<int>({-100, 1, -1}));
    EXPECT_TRUE(table.hasTableId());
    EXPECT_EQ(kindNames().value(2), "table-slave");
    EXPECT_EQ(kindNames().value(12), "devices");
    EXPECT_EQ(kindNames().size(), 13);
}

TEST(DeviceTableRows, InheritanceThroughAChainOfTemplates)
{
    // Three tables ordering their columns differently.
    auto top = makeTable("top", {"name", "port", "mode"}, {"name"});
    // "name" is at 0, 1 and 2 in the three tables, so a value inherited by position instead of by
    // name would come from the wrong column.
    auto middle = makeTable("mid", {"mode", "name", "port", "local"}, {"name"});
    auto bottom = makeTable("bot", {"port", "local", "name", "mode"}, {"name"});
    // The flags go by position; in this table index 1 is "local".
    bottom->setOwnOnlyColumns({false, true, false, false});

    DeviceTableRowPtr a = addRow(*top, {{"name", "X"}, {"port", "502"}, {"mode", "rw"}});
    DeviceTableRowPtr b = addRow(*middle, {{"mode", "ro"}, {"local", "m"}});
    DeviceTableRowPtr c = addRow(*bottom, {});
    // The chain runs c to b to a. c has no values, so name and port come all the way from a, while
    // mode stops at b's "ro" before reaching a's "rw".
    b->setTemplateRow(a);
    c->setTemplateRow(b);

    EXPECT_EQ(text(c, "name"), "X");
    EXPECT_EQ(text(c, "port"), "502");
    EXPECT_EQ(text(c, "mode"), "ro");
    EXPECT_EQ(text(c, "local"), "") << "own-only columns never inherit";
    // The second argument asks for the row's own value, which is empty even though the inherited
    // one is "X". The key is built from the inherited value.
    EXPECT_EQ(text(c->value(bottom->columnIndex("name"), true)), "");
    EXPECT_FALSE(c->hasOwnValue(bottom->columnIndex("name")));
    EXPECT_EQ(c->key(), "X");

    c->setValue("port", DataTree("1502"));
    EXPECT_EQ(text(c, "port"), "1502");
    EXPECT_TRUE(c->hasOwnValue(bottom->columnIndex("port")));

    // Special columns inherit as special columns: the template's table answers.
    EXPECT_EQ(text(c->value(DeviceTableRow::IdColumn)), "bot");
    EXPECT_EQ(text(c->value(DeviceTableRow::TitleColumn)), "bot title");
    // Derived rows are grouped by the table they live in, and each link is registered with its
    // direct template: b under a, and c under b.
    EXPECT_EQ(a->derivedRows().value(middle.get()).size(), 1);
    EXPECT_EQ(b->derivedRows().value(bottom.get()), QList<DeviceTableRow*>({c.data()}));
}

TEST(DeviceTableRows, TemplateLoopsAreCutNotFollowed)
{
    auto table = makeTable("t", {"name", "x"}, {"name"});
    DeviceTableRowPtr a = addRow(*table, {{"name", "a"}});
    DeviceTableRowPtr b = addRow(*table, {{"name", "b"}});
    // a and b become each other's template. Each search has to end when it comes round again, with
    // an empty text or -1 for a type code found nowhere.
    a->setTemplateRow(b);
    b->setTemplateRow(a);
    EXPECT_EQ(text(a, "x"), "");
    EXPECT_EQ(a->typeCode(), -1);
    EXPECT_EQ(a->resolvedType(), "");
    EXPECT_EQ(a->typeOf("m"), "");
    // b is one step from a, so cutting the loop must not stop the search before b has been asked.
    b->setTypeCode(4);
    EXPECT_EQ(a->typeCode(), 4);
}

TEST(DeviceTableRows, SelfTemplateIsRefused)
{
    auto table = makeTable("t", {"name"}, {"name"});
    DeviceTableRowPtr a = addRow(*table, {{"name", "a"}});
    DeviceTableRowPtr b = addRow(*table, {{"name", "b"}});
    a->setTemplateRow(b);
    // Caught by hand so that the message can be compared as well; FAIL reports the case where
    // nothing is thrown.
    try {
        a->setTemplateRow(a);
        FAIL() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "recursive this.");
    }
    // The refusal leaves the old link whole at both ends. If the row were unlinked before the
    // check, a would lose its template b.
    EXPECT_EQ(a->templateRow(), b.data());
    EXPECT_EQ(b->derivedRows().value(table.get()), QList<DeviceTableRow*>({a.data()}));
    EXPECT_TRUE(a->derivedRows().isEmpty());
}

TEST(DeviceTableRows, CompositeColumnPrefixesInheritedValues)
{
    auto owner = makeTable("o", {"name"}, {"name"});
    auto table = makeTable("t", {"name", "P"}, {"name"});
    table->setCompositeColumn("name", "P", ".");
    // The second column does not exist in the table, so this call must leave the pairing above
    // intact.
    table->setCompositeColumn("name", "missing", "-");
    DeviceTableRowPtr templ = addRow(*owner, {{"name", "B"}});
    DeviceTableRowPtr row = addRow(*table, {{"P", "A"}});
    row->setTemplateRow(templ);
    // The row's own P, "A", goes before the inherited name "B", joined by the point. Once the row
    // has a name of its own, as below, that is shown without prefix.
    EXPECT_EQ(text(row, "name"), "A.B");
    row->setValue("name", DataTree("C"));
    EXPECT_EQ(text(row, "name"), "C");
}

TEST(DeviceTableRows, SpecialAndComputedColumns)
{
    auto table = makeTable("T", {"name", "pos", "twice"}, {"#ID", "name"});
    table->setIndexColumn("pos");
    // The function gets the row and reads another column through it, so "x" gives "xx" without a
    // value being stored.
    table->setComputedColumn("twice", [](const DeviceTableRow& row) {
        return DataTree(row.valueVariant("name").toString().repeated(2));
    });
    addRow(*table, {{"name", "a"}});
    addRow(*table, {{"name", "b"}});
    DeviceTableRowPtr third = addRow(*table, {{"name", "x"}});
    EXPECT_EQ(third->value(DeviceTableRow::PositionColumn).scalar().toInt(), 2);
    // Positions count from 0, so the third row shows 2.
    EXPECT_EQ(text(third, "pos"), "2");
    EXPECT_EQ(text(third, "twice"), "xx");
    EXPECT_EQ(text(third->value(DeviceTableRow::NoColumn)), "");
    // The table's id comes first because "#ID" is the first key column; the parts are joined by #.
    EXPECT_EQ(third->key(), "T#x");
    EXPECT_EQ(table->rowByKey("T#x", false), third);
}

TEST(DeviceTableRows, KeyTexts)
{
    auto table = makeTable("t", {"a", "b"}, {"a", "b"});
    DeviceTableRowPtr row = addRow(*table, {{"a", "1"}});
    // One empty key column makes the whole key empty, so a half-filled row is not found under a
    // partial key such as "1#".
    EXPECT_EQ(row->key(), "");
    row->setValue("b", DataTree("2"));
    EXPECT_EQ(row->key(), "1#2");
    // The order of the names decides the order of the parts, and unknown names are skipped without
    // leaving an empty part.
    EXPECT_EQ(row->keyText(QStringList{"b", "zz", "a"}), "2#1");
    auto keyless = makeTable("k", {"a"}, {});
    EXPECT_EQ(addRow(*keyless, {{"a", "1"}})->key(), "");

    DataTree members;
    members["m1"] = DataTree("int");
    members["m2"] = DataTree("bool");
    row->setExpansion(members);
    EXPECT_EQ(row->keyVariants(false), QStringList({"1#2"}));
    // Each member name is appended to the key, giving one variant per member. Without expansion
    // there is just the key itself.
    EXPECT_EQ(row->keyVariants(true), QStringList({"1#2m1", "1#2m2"}));
}

TEST(DeviceTableRows, SettersNotifyOnlyRealChanges)
{
    auto table = makeTable("t", {"a", "b", "c"}, {"a", "b"});
    // Rows report changes only in a table with a model; the modelless table at the end stays
    // silent.
    table->setModel(fakeModel());
    SignalCounter counter(*table);
    DeviceTableRowPtr row = table->insertRow(-1);

    EXPECT_TRUE(row->setKey("1#2"));
    ASSERT_EQ(counter.rowChanged.size(), 1);
    // The key text is split at # over both key columns, and the change is reported once for both
    // rather than once per column.
    EXPECT_EQ(counter.rowChanged.at(0), QList<int>({0, 1}));
    EXPECT_EQ(text(row, "a"), "1");
    EXPECT_EQ(text(row, "b"), "2");
    EXPECT_EQ(table->rowByKey("1#2", false), row);

    // Writing what is already there returns false and sends nothing, as does an empty set of
    // values.
    EXPECT_FALSE(row->setKey("1#2"));
    EXPECT_FALSE(row->setValues(QMap<int, DataTree>()));
    EXPECT_EQ(counter.rowChanged.size(), 1);

    EXPECT_TRUE(row->setValue("c", DataTree("x"), true));
    EXPECT_EQ(text(row, "c"), "x");
    // With true as third argument a value is written just into an empty cell, so "x" stays.
    EXPECT_FALSE(row->setValue("c", DataTree("y"), true));
    EXPECT_EQ(text(row, "c"), "x");
    EXPECT_FALSE(row->setValue("zz", DataTree("y")));

    // A key text with fewer parts empties the missing key column.
    EXPECT_TRUE(row->setKey("5"));
    EXPECT_EQ(text(row, "b"), "");
    EXPECT_EQ(row->key(), "");

    DeviceTable modelless;
    modelless.setColumns({"a"});
    SignalCounter silent(modelless);
    modelless.insertRow(-1)->setValue(0, DataTree("v"));
    EXPECT_TRUE(silent.rowChanged.isEmpty());
}

TEST(DeviceTableRows, WidenedWhenColumnsWereAddedLater)
{
    auto table = makeTable("t", {"a"}, {"a"});
    DeviceTableRowPtr row = addRow(*table, {{"a", "1"}});
    // The existing row is not widened with the table: it still holds one value, and reading past
    // it gives empty. The first write to "c" fills it up to three.
    table->setColumns({"a", "b", "c"});
    EXPECT_EQ(row->valueCount(), 1);
    EXPECT_EQ(text(row, "c"), "");
    EXPECT_TRUE(row->isValueEmpty(2));
    EXPECT_TRUE(row->setValue("c", DataTree("3")));
    EXPECT_EQ(row->valueCount(), 3);
    EXPECT_EQ(text(row, "c"), "3");
    row->clearValue(7); // beyond the row: nothing happens
    EXPECT_EQ(row->toTree().keys(), QStringList({"a", "b", "c"}));
}

TEST(DeviceTableRows, CopyDropAndOwnValues)
{
    auto owner = makeTable("o", {"name", "port"}, {"name"});
    auto table = makeTable("t", {"name", "port", "local"}, {"name"});
    table->setOwnOnlyColumns({false, false, true});
    DeviceTableRowPtr templ = addRow(*owner, {{"name", "n"}, {"port", "1"}});
    DeviceTableRowPtr row = addRow(*table, {{"name", "n"}, {"port", "1"}, {"local", "1"}});
    row->setTemplateRow(templ);
    // Clears the cells that equal what the template gives: name and port. Reading them gives the
    // same as before, but they now follow later changes in the template.
    row->dropInheritedDuplicates();
    EXPECT_TRUE(row->isValueEmpty(0));
    EXPECT_TRUE(row->isValueEmpty(1));
    EXPECT_FALSE(row->isValueEmpty(2)) << "own-only values stay";
    EXPECT_EQ(text(row, "port"), "1");

    DeviceTableRowPtr copy = table->insertRow(-1);
    // Set before copying, since the copy is expected to take the row's own type code along.
    row->setTypeCode(6);
    copy->copyFrom(*row);
    EXPECT_EQ(copy->ownTypeCode(), 6);
    const QMap<QString, QVariant> own = copy->ownValues();
    // Every column has an entry; a cell without a value of its own gives an invalid QVariant,
    // which tells it apart from an inherited text.
    EXPECT_EQ(own.size(), 3);
    EXPECT_FALSE(own.value("name").isValid());
    EXPECT_EQ(own.value("local"), QVariant("1"));
}

TEST(DeviceTableIndex, InsertRemoveAndMoveKeepKeysFound)
{
    auto table = makeTable("t", {"name"}, {"name"});
    for (const char* name : {"a", "b", "c"})
        addRow(*table, {{"name", name}});
    SignalCounter counter(*table);

    DeviceTableRowPtr inserted = table->insertRow(1);
    EXPECT_EQ(counter.rowCountChanged, 1);
    // The new row at 1 pushes b from 1 to 2 and c from 2 to 3, so the stored positions must move
    // with the rows.
    EXPECT_EQ(table->rowPosition("b", false), 2);
    EXPECT_EQ(table->rowPosition("c", false), 3);
    EXPECT_EQ(table->rowByKey("a", false), table->rowAt(0));
    inserted->setValue("name", DataTree("n"));
    EXPECT_EQ(keys(*table), QStringList({"a", "n", "b", "c"}));
    EXPECT_EQ(table->rowPosition("n", false), 1);

    const DeviceTableRowPtr beyond = table->insertRow(4);
    EXPECT_EQ(beyond, table->rowAt(4)) << "out of range appends";
    const DeviceTableRowPtr appended = table->insertRow(-1);
    EXPECT_EQ(appended, table->rowAt(5));
    EXPECT_TRUE(table->removeRows(4, 2));

    // Four rows remain, so two from position 3 would end past the last. The call is refused whole
    // and removes nothing.
    EXPECT_FALSE(table->removeRows(3, 2));
    EXPECT_FALSE(table->removeRows(-1, 1));
    EXPECT_FALSE(table->removeRows(0, 0));
    // Counts and offsets at the ends of the integer range are refused, not
    // wrapped around.
    EXPECT_FALSE(table->removeRows(1, std::numeric_limits<int>::max()));
    EXPECT_FALSE(table->moveRow(1, std::numeric_limits<int>::max()));
    EXPECT_FALSE(table->moveRow(1, std::numeric_limits<int>::min()));
    EXPECT_EQ(table->rowCount(), 4);

    EXPECT_TRUE(table->removeRows(1, 1));
    EXPECT_EQ(table->rowPosition("n", false), -1);
    EXPECT_EQ(table->rowPosition("c", false), 2);

    // The second argument is an offset, not a target. With three rows, 0 + 3 is past the end and
    // row 3 does not exist, while 2 - 2 below moves c to the front.
    EXPECT_FALSE(table->moveRow(0, 3));
    EXPECT_FALSE(table->moveRow(3, -1));
    EXPECT_FALSE(table->moveRow(-1, 1));
    EXPECT_TRUE(table->moveRow(2, -2));
    EXPECT_EQ(keys(*table), QStringList({"c", "a", "b"}));
    for (const QString& key : keys(*table))
        EXPECT_EQ(table->rowByKey(key, false)->key(), key);

    counter.rowCountChanged = 0;
    EXPECT_TRUE(table->removeRows(0, 3));
    // Three rows removed in one call give one signal.
    EXPECT_EQ(counter.rowCountChanged, 1);
    table->clear();
    EXPECT_EQ(counter.rowCountChanged, 1) << "clearing an empty table is silent";
}

TEST(DeviceTableIndex, RepeatedKeysAnswerTheLaterRow)
{
    auto table = makeTable("t", {"name", "v"}, {"name"});
    DeviceTableRowPtr first = addRow(*table, {{"name", "k"}, {"v", "1"}});
    DeviceTableRowPtr second = addRow(*table, {{"name", "k"}, {"v", "2"}});
    EXPECT_EQ(table->row("k", false), second);
    // Later rows come first, in line with the lookup for a single row.
    EXPECT_EQ(table->keyPositions("k", false), QList<int>({1, 0}));
    // With true a missing row is made and its key columns are filled from the key text.
    DeviceTableRowPtr made = table->row("new", true);
    EXPECT_EQ(made->key(), "new");
    EXPECT_EQ(table->rowCount(), 3);
    // The row "new" exists, but the search tries the key extended by the given texts, not the
    // plain one.
    EXPECT_EQ(table->findRowPosition("new", {"x"}), -1);
}

TEST(DeviceTableIndex, WithIdRewritesTheKey)
{
    auto table = makeTable("dep", {"name"}, {"#ID", "name"});
    addRow(*table, {{"name", "x"}});
    // With true the first part of the key is replaced by this table's own id, so "owner#x" is
    // looked up as "dep#x".
    EXPECT_EQ(table->rowPosition("owner#x", true), 0);
    EXPECT_EQ(table->rowPosition("owner#x", false), -1);
    EXPECT_EQ(table->rowPosition("dep#x", false), 0);
    // The texts are tried in turn as endings of the id part: "d" with "zz" finds nothing, "d" with
    // "ep" gives "dep#x".
    EXPECT_EQ(table->findRowPosition("d#x", {"zz", "ep"}), 0);
}

TEST(DeviceTableDefaults, ApplyToOwnOnlyColumnsOfNewRows)
{
    auto table = makeTable("t", {"a", "b", "c"}, {"a"});
    // a has a default but can inherit, so it stays empty and leaves the template's value visible.
    // b is own-only and gets "db". c is own-only but has no default, the list being shorter than
    // the columns.
    table->setDefaultValues({QVariant("da"), QVariant("db")});
    table->setOwnOnlyColumns({false, true, true});
    DeviceTableRowPtr row = table->insertRow(-1);
    EXPECT_EQ(text(row, "a"), "");
    EXPECT_EQ(text(row, "b"), "db");
    EXPECT_EQ(text(row, "c"), "");
    EXPECT_TRUE(table->isOwnOnly(1));
    EXPECT_FALSE(table->isOwnOnly(9));
    EXPECT_FALSE(table->columnIsEmpty(1));
    EXPECT_TRUE(table->columnIsEmpty(0));
}

TEST(DeviceTableValues, QueriesAcrossRows)
{
    auto table = makeTable("t", {"name", "addr", "_use", "n"}, {"name"});
    // The filter is registered under number 1; asking for a number nobody registered lets all rows
    // pass, as 9 and 2 do below.
    table->setFilter(1, [](DeviceTableRow& row) { return row.valueVariant("_use").toBool(); });
    addRow(*table, {{"name", "a"}, {"addr", "10%1"}, {"_use", "true"}, {"n", "7"}});
    addRow(*table, {{"name", "b"}, {"addr", "10%2"}, {"_use", "false"}, {"n", "-3"}});
    addRow(*table, {{"name", "c"}, {"addr", "20"}, {"_use", "true"}, {"n", "12"}});

    EXPECT_EQ(table->columnValues("name", 1), QStringList({"a", "c"}));
    EXPECT_EQ(table->columnValues("name", 9), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(table->columnValues("zz", -1).isEmpty());
    // With true the part from the percent sign on is cut off, so "10%1" and "10%2" meet under
    // "10".
    EXPECT_EQ(table->valueIndex("addr", true).value("10"), QList<int>({0, 1}));
    EXPECT_EQ(table->valueIndex("addr", false).value("10%2"), QList<int>({1}));
    EXPECT_EQ(table->valueMap("name", "addr").value("c"), "20");
    EXPECT_EQ(table->maxIntValue(3), 12);
    EXPECT_EQ(table->toList(false).size(), 3);
    const DataTree used = table->toList(true);
    ASSERT_EQ(used.size(), 2);
    EXPECT_EQ(text(used.at(1).value("name")), "c");
    EXPECT_TRUE(table->rowPassesFilter(1, 2));
    EXPECT_FALSE(table->rowPassesFilter(1, 1));

    // With false the part before the percent sign is compared and replaced, and the rest stays:
    // "10%1" becomes "30%1". The shorter call below replaces a whole value.
    table->replaceColumnValue("addr", "10", "30", false);
    EXPECT_EQ(table->columnValues("addr", -1), QStringList({"30%1", "30%2", "20"}));
    table->replaceColumnValue("addr", "20", "21");
    EXPECT_EQ(text(table->rowAt(2), "addr"), "21");
    table->replaceInColumns({"addr", "zz"}, "%", "/");
    EXPECT_EQ(table->columnValues("addr", -1), QStringList({"30/1", "30/2", "21"}));
    table->clearColumns({"n"});
    EXPECT_TRUE(table->columnIsEmpty(3));

    // b holds "30/2", which is not in the list, so its row goes.
    EXPECT_TRUE(table->removeRowsWithValueNotIn({"30/1", "21"}, "addr"));
    EXPECT_EQ(keys(*table), QStringList({"a", "c"}));
    EXPECT_TRUE(table->removeRowsWithKeyNotIn({"c"}));
    EXPECT_EQ(keys(*table), QStringList({"c"}));
    EXPECT_EQ(table->rowPosition("c", false), 0);
}

TEST(DeviceTableLifetime, RowOutlivesItsTable)
{
    DeviceTableRowPtr kept;
    {
        auto table = makeTable("t", {"name"}, {"name"});
        kept = addRow(*table, {{"name", "a"}});
    }
    EXPECT_EQ(kept->table(), nullptr);
    EXPECT_TRUE(kept->selfRef().isNull());
    // Reading by position works on the row's own values. A name has to be resolved by the table,
    // which is gone, so that gives empty, the key is empty too and setKey is refused.
    EXPECT_EQ(text(kept->value(0)), "a");
    EXPECT_EQ(text(kept, "name"), "");
    EXPECT_EQ(kept->key(), "");
    EXPECT_FALSE(kept->setKey("b"));
}

TEST(DeviceTableLifetime, TemplateAndDerivedRowsDieInEitherOrder)
{
    for (bool templateFirst : {true, false}) {
        auto owners = makeTable("o", {"name"}, {"name"});
        auto derived = makeTable("d", {"name"}, {"name"});
        DeviceTableRowPtr templ = addRow(*owners, {{"name", "a"}});
        // These rows are held by their table alone, while the template is also held by the test.
        for (int i = 0; i < 3; ++i)
            derived->insertRow(-1)->setTemplateRow(templ);
        EXPECT_EQ(templ->derivedRows().value(derived.get()).size(), 3);
        if (templateFirst) {
            // Both holders have to let go before the template row is destroyed; its end must clear
            // the pointer in each derived row.
            templ.reset();
            owners.reset();
            for (const DeviceTableRowPtr& row : derived->rows())
                EXPECT_EQ(row->templateRow(), nullptr);
        } else {
            // The other way round, the derived rows die with their table and take themselves off
            // the template's list.
            derived.reset();
            EXPECT_TRUE(templ->derivedRows().isEmpty());
        }
    }
}

TEST(DeviceTableLifetime, UnlinkingWhileWalkingACopy)
{
    auto owners = makeTable("o", {"name"}, {"name"});
    auto derived = makeTable("d", {"name"}, {"name"});
    DeviceTableRowPtr templ = addRow(*owners, {{"name", "a"}});
    for (int i = 0; i < 4; ++i)
        derived->insertRow(-1)->setTemplateRow(templ);
    // Unlinking a row edits the template's own list, so the loop walks a copy; iterating over the
    // original would change it underfoot.
    const auto copy = templ->derivedRows();
    for (DeviceTableRow* row : copy.value(derived.get()))
        row->setTemplateRow(nullptr);
    EXPECT_TRUE(templ->derivedRows().isEmpty());
    // The four links were already cut by the loop, so the result counts the rows and not the links
    // removed.
    EXPECT_EQ(derived->detachTemplates(), 4);

    for (int i = 0; i < 4; ++i)
        derived->rowAt(i)->setTemplateRow(templ);
    derived->removeRows(0, 4);
    EXPECT_TRUE(templ->derivedRows().isEmpty()) << "rows nobody holds are gone and unlinked";
}

} // namespace

namespace {

TEST(DeviceTableRows, SnapshotsCarryKeyFiltersAndExpansion)
{
    auto table = makeTable("t", {"name", "on"}, {"name"});
    table->setFilter(3, [](DeviceTableRow& row) { return row.valueVariant("on").toBool(); });
    DeviceTableRowPtr row = addRow(*table, {{"name", "a"}, {"on", "true"}});
    DataTree members;
    members["m"] = DataTree("int");
    row->setExpansion(members);

    // With true the snapshot also holds the result of each filter by its number; with false that
    // map stays empty.
    const DeviceTableRowData full = row->rowData(true);
    EXPECT_EQ(full.key, "a");
    EXPECT_EQ(full.filterResults, (QMap<int, bool>{{3, true}}));
    EXPECT_EQ(full.expansion.keys(), QStringList({"m"}));
    EXPECT_TRUE(row->rowData(false).filterResults.isEmpty());
    EXPECT_TRUE(table->rowPassesFilter(0, 3));
    row->setValue("on", DataTree(false));
    // The answer follows the edited value, so a result worked out earlier must not be reused after
    // a change.
    EXPECT_FALSE(table->rowPassesFilter(0, 3));
}

TEST(DeviceTableDebug, WritesColumnsThenRows)
{
    auto table = makeTable("t", {"name", "v"}, {"name"});
    DeviceTableRowPtr row = addRow(*table, {{"name", "a"}, {"v", "1"}});
    row->setTypeName("T");
    row->setTypeCode(4);
    QString out;
    // The temporary QDebug ends with this statement, which completes the text in out before it is
    // compared.
    QDebug(&out) << *table;
    // Column names are joined by commas, cells by tabs, and the type name and code close the row.
    // Comparing just the beginning leaves open what may follow.
    EXPECT_TRUE(out.startsWith("name, v\r\na\t1\t(T, TC:4)\r\n")) << out.toStdString();
}

} // namespace
