/*
 * Exercises how tables are written to and read from three layouts: "cols" with "rows", "colsRows"
 * and "colsRowsIndexed". The import tests read small YAML documents and compare keys and cell
 * texts; importing twice shows whether rows are matched by key or added anew. The layouts differ
 * in what a missing cell means: a short list row and an indexed row take the cell of the row
 * before, whereas "colsRows" writes an empty value. The round-trip tests send exports through
 * saved forms and compare the result with the source table.
 */
#include "config/description/tabledescription.h"
#include "config/tests/tableroundtrip.h"
#include "config/tests/tabletestsupport.h"

#include "config/tests/yamltext.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

// "~" marks a cell with no value at all, which keeps it apart from a cell holding an empty text.
QStringList cells(const DataTree& rowList)
{
    QStringList result;
    for (const DataTree& cell : rowList.list())
        result.append(cell.scalar().isValid() ? cell.scalar().toString() : QStringLiteral("~"));
    return result;
}

TEST(TableExport, ColsThenRowsWithOwnValuesOnly)
{
    auto owner = makeTable("o", {"name", "value"}, {"name"});
    auto table = makeTable("T", {"name", "value"}, {"name"});
    DeviceTableRowPtr templ = addRow(*owner, {{"name", "t"}, {"value", "inherited"}});
    addRow(*table, {{"name", "a"}, {"value", "1"}});
    addRow(*table, {{"name", "b"}})->setTemplateRow(templ);

    const DataTree all = table->exportData();
    EXPECT_EQ(all.keys(), QStringList({"cols", "rows"}));
    EXPECT_EQ(all.value("cols").toStringList(), QStringList({"name", "value"}));
    ASSERT_EQ(all.value("rows").size(), 2);
    EXPECT_EQ(cells(all.value("rows").at(0)), QStringList({"a", "1"}));
    EXPECT_EQ(cells(all.value("rows").at(1)), QStringList({"b", "~"}));

    // Columns can be picked freely: an unknown name gives an empty cell, and "#ID" and "#TITLE"
    // give the table's identifier and title. Types go by position; the third column is past the
    // two given and keeps code 0.
    const DataTree chosen = table->exportData({"value", "nope", "#ID", "#TITLE"}, {"int", "string"});
    EXPECT_EQ(cells(chosen.value("rows").at(0)), QStringList({"1", "~", "T", "T title"}));
    EXPECT_EQ(chosen.value("rows").at(0).at(0).typeCode(), DataTree::typeCode("int"));
    EXPECT_EQ(chosen.value("rows").at(0).at(1).typeCode(), DataTree::typeCode("string"));
    EXPECT_EQ(chosen.value("rows").at(0).at(2).typeCode(), 0);
    EXPECT_EQ(table->rowCount(), 2);
}

TEST(TableImport, ColsAndRowsMergesByKey)
{
    auto table = makeTable("t", {"name", "value", "extra"}, {"name"});
    const DataTree document = parseYaml(
        "cols: [value, name, unknown, value]\n"
        "rows:\n"
        "  - [1, a, u, ignored]\n"
        "  - [2, b]\n"
        "  - [3]\n");
    table->importData(document, nullptr);
    table->importData(document, nullptr);
    // The third row has no key cell: its key text is empty, so it is a new
    // row each time, and it keeps the name cell of the row before it. The
    // second import's "b" then updates the later-entered of the two b rows.
    EXPECT_EQ(keys(*table), QStringList({"a", "b", "b", "b"}));
    EXPECT_EQ(text(table->rowAt(1), "value"), "2");
    // After the first import the rows are a/1, b/2, b/3. The second sets the last of them to 2 and
    // then adds a new b/3, so this row has changed from 3 to 2.
    EXPECT_EQ(text(table->rowAt(2), "value"), "2");
    EXPECT_EQ(text(table->rowAt(3), "value"), "3");
}

TEST(TableImport, ColsAndRowsFillsColumnsByName)
{
    auto table = makeTable("t", {"name", "value", "extra"}, {"name"});
    const DataTree document = parseYaml(
        "cols: [value, name, unknown, value]\n"
        "rows:\n"
        "  - [1, a, u, ignored]\n"
        "  - [2, b]\n");
    table->importData(document, nullptr);
    table->importData(document, nullptr);
    EXPECT_EQ(keys(*table), QStringList({"a", "b"}));
    // "value" is listed twice and the first one counts, so the cell is "1" and not "ignored". The
    // column "unknown" has no match in the table and is dropped.
    EXPECT_EQ(text(table->rowAt(0), "value"), "1");
    EXPECT_EQ(text(table->rowAt(1), "value"), "2");
    EXPECT_EQ(text(table->rowAt(0), "extra"), "");
}

TEST(TableImport, ShortRowsTakeTheCellsOfTheRowBefore)
{
    auto table = makeTable("t", {"name", "value", "unit"}, {"name"});
    table->importData(parseYaml("cols: [name, value, unit]\nrows:\n  - [a, 1, V]\n  - [b, 2]\n  - [c]\n"),
                      nullptr);
    EXPECT_EQ(text(table->rowAt(1), "unit"), "V");
    // Cells are carried from the row just before, so c takes b's 2 and not a's 1.
    EXPECT_EQ(text(table->rowAt(2), "value"), "2");
}

TEST(TableImport, ColsRows)
{
    auto table = makeTable("t", {"name", "value"}, {"name"});
    addRow(*table, {{"name", "b"}, {"value", "old"}});
    table->importData(parseYaml(
                          "colsRows:\n"
                          "  - name: a\n"
                          "    value: 1\n"
                          "    other: x\n"
                          "  - name: b\n"),
                      nullptr);
    // The b row is updated where it stands and a is added after it, so table order wins over the
    // order in the document.
    EXPECT_EQ(keys(*table), QStringList({"b", "a"}));
    EXPECT_EQ(text(table->rowAt(1), "value"), "1");
    EXPECT_EQ(text(table->rowAt(0), "value"), "") << "an absent cell writes an empty value";
}

TEST(TableImport, ColsRowsIndexedInIndexOrderWithCarriedCells)
{
    auto table = makeTable("t", {"id", "value", "unit"}, {"id"});
    table->importData(parseYaml(
                          "colsRowsIndexed:\n"
                          "  B:\n"
                          "    value: 2\n"
                          "  A:\n"
                          "    value: 1\n"
                          "    unit: V\n"),
                      nullptr);
    // Rows are read in index order, A before B, although the document has B first. That is why B
    // can take the unit V from A while keeping its own value 2.
    EXPECT_EQ(keys(*table), QStringList({"A", "B"}));
    EXPECT_EQ(text(table->rowAt(1), "value"), "2");
    EXPECT_EQ(text(table->rowAt(1), "unit"), "V");

    // A cell the later row map gives replaces the carried one whole, lists
    // included.
    auto listed = makeTable("l", {"id", "bits"}, {"id"});
    listed->importData(parseYaml(
                           "colsRowsIndexed:\n"
                           "  A:\n"
                           "    bits: [1, 2]\n"
                           "  B:\n"
                           "    bits: [3]\n"),
                       nullptr);
    ASSERT_EQ(keys(*listed), QStringList({"A", "B"}));
    EXPECT_EQ(listed->rowAt(0)->ownValue(1).toStringList(), QStringList({"1", "2"}));
    EXPECT_EQ(listed->rowAt(1)->ownValue(1).toStringList(), QStringList({"3"}));

    // Without a single key column the index text goes to "name".
    auto named = makeTable("n", {"name", "value"}, {"#ID", "name"});
    named->importData(parseYaml("colsRowsIndexed:\n  x:\n    value: 1\n"), nullptr);
    ASSERT_EQ(named->rowCount(), 1);
    EXPECT_EQ(text(named->rowAt(0), "name"), "x");
}

TEST(TableImport, MigrateRewritesOldTextsSilently)
{
    TableDescription description;
    // Just the proto column has a migration, and just for the text tcp. So rtu has no entry and
    // stays, and tcp in the undescribed column plain is left alone.
    description.read(parseYaml("t:\n  - id: name\n  - id: proto\n    migrate:\n      tcp: modbus-tcp\n"), "t",
                     {}, {}, 0, {});
    auto table = makeTable("t", {"name", "proto", "plain"}, {"name"});
    table->setModel(fakeModel());
    int changes = 0;
    QObject listener; // ends the connection before `changes` goes
    QObject::connect(table.get(), &DeviceTable::rowChanged, &listener, [&changes] { ++changes; });
    table->importData(parseYaml("cols: [name, proto, plain]\nrows:\n  - [a, tcp, tcp]\n  - [b, rtu, tcp]\n"),
                      &description);
    EXPECT_EQ(changes, 2) << "one notification per imported row, none for the migration";
    EXPECT_EQ(text(table->rowAt(0), "proto"), "modbus-tcp");
    EXPECT_EQ(text(table->rowAt(1), "proto"), "rtu");
    EXPECT_EQ(text(table->rowAt(0), "plain"), "tcp");
}

TEST(TableImport, DescriptionLetsAnEmptyTableTakeTheColumns)
{
    // Nothing is read into this description: its presence alone lets the column-less table take id
    // and v, whereas the null pointer below leaves the table without columns.
    TableDescription description;
    DeviceTable table;
    table.importData(parseYaml("cols: [id, v]\nrows:\n  - [1, x]\n"), &description);
    EXPECT_EQ(table.columns(), QStringList({"id", "v"}));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(text(table.rowAt(0), "v"), "x");

    DeviceTable bare;
    bare.importData(parseYaml("cols: [id]\nrows:\n  - [1]\n"), nullptr);
    EXPECT_TRUE(bare.columns().isEmpty());
}

// Each document has the wrong shape somewhere: an empty tree, scalars where lists or maps belong,
// a list in place of a map. The row count is left open; the check is that no row gets a key text
// from them.
TEST(TableImport, BrokenDocumentsImportNothingHarmful)
{
    auto table = makeTable("t", {"name"}, {"name"});
    table->importData(DataTree(), nullptr);
    table->importData(parseYaml("cols: x\nrows: 5\n"), nullptr);
    table->importData(parseYaml("colsRows: [a, b]\n"), nullptr);
    table->importData(parseYaml("colsRowsIndexed: [a]\n"), nullptr);
    for (const DeviceTableRowPtr& row : table->rows())
        EXPECT_EQ(row->key(), "");
}

TEST(TableLayouts, ExportImportRoundTrips)
{
    auto source = makeTable("t", {"name", "a", "b"}, {"name"});
    addRow(*source, {{"name", "x"}, {"a", "1"}, {"b", "q"}});
    addRow(*source, {{"name", "y"}, {"b", "r"}});
    addRow(*source, {{"name", "z"}, {"a", "3"}});

    // Through the tree, YAML text and UBJSON bytes (with column types).
    for (const QString format : {"", "yaml", "ubjson"}) {
        SCOPED_TRACE(format.toStdString());
        // The types go by position to name, a and b, so the text "1" in a is exported as an int
        // and has to read back as "1". Row y has no a; its cell is exported empty rather than left
        // off, so x's 1 is not carried into it.
        DataTree exported = source->exportData({}, {"string", "int", "string"});
        if (!format.isEmpty()) {
            QByteArray bytes;
            ASSERT_TRUE(exported.saveToBuffer(bytes, format, QDataStream::BigEndian));
            // Two trailing zero bytes must not change what either form reads back.
            bytes.append('\0');
            bytes.append('\0');
            exported = DataTree();
            exported.parse(bytes, format);
        }
        auto target = makeTable("t", {"b", "name", "a"}, {"name"});
        target->importData(exported, nullptr);
        ASSERT_EQ(keys(*target), keys(*source));
        for (int i = 0; i < source->rowCount(); ++i) {
            for (const QString& column : source->columns())
                EXPECT_EQ(text(target->rowAt(i), column), text(source->rowAt(i), column)) << column.toStdString();
        }
    }
}

// Texts that read as numbers stay texts, byte for byte, in both layouts and
// every form a table document is saved in.
TEST(TableLayouts, NumberLikeTextsStayTextsThroughEveryForm)
{
    // This number is beyond what a 64-bit integer or a double can hold exactly, so a detour
    // through a number would change the text.
    const QString digits52(52, QLatin1Char('8'));
    auto source = makeTable("t", {"name", "value", "unit"}, {"name"});
    // In ascending key order: the indexed layout brings rows back so.
    const QList<QStringList> rows = {
        {"05", "07", "1.50"},  {"1.50", "0x1F", "-0"},   {"12", "+5", ".5"},
        {"1e3", "inf", "nan"}, {"2,5", "0012", "1e+20"}, {digits52, digits52 + ".0", "-1.000"},
    };
    for (const QStringList& cells : rows)
        addRow(*source, {{"name", cells.at(0)}, {"value", cells.at(1)}, {"unit", cells.at(2)}});
    ASSERT_EQ(tableroundtrip::rowTexts(*source), rows);

    const std::pair<const char*, DataTree> layouts[] = {
        {"colsRowsIndexed", tableroundtrip::indexedExport(*source)},
        {"cols and rows", source->exportData()},
    };
    for (const auto& [layout, document] : layouts) {
        for (const QString& form : tableroundtrip::forms()) {
            SCOPED_TRACE(std::string(layout) + " as " + form.toStdString());
            auto target = makeTable("t", {"name", "value", "unit"}, {"name"});
            // throughForm() gives back an empty tree when saving fails, which then shows as
            // missing keys below.
            target->importData(tableroundtrip::throughForm(document, form), nullptr);
            EXPECT_EQ(keys(*target), keys(*source));
            EXPECT_EQ(tableroundtrip::rowTexts(*target), rows);
        }
    }
}

TEST(TableLayouts, BulkImportKeepsKeysFound)
{
    auto table = makeTable("t", {"name", "v"}, {"name"});
    DataTree document;
    document.declareLists("cols", "rows", QString(), QString(), QString());
    document["cols"].append(DataTree("name"));
    document["cols"].append(DataTree("v"));
    for (int i = 0; i < 500; ++i) {
        DataTree row;
        row.append(DataTree(QStringLiteral("k%1").arg(i)));
        row.append(DataTree(i));
        document["rows"].append(row);
    }
    table->importData(document, nullptr);
    // The second pass has to find all 500 keys again; rows added anew would make the count 1000.
    table->importData(document, nullptr);
    ASSERT_EQ(table->rowCount(), 500);
    // Samples 14 rows, 0 to 481 in steps of 37, and expects each key at its document position.
    for (int i = 0; i < 500; i += 37)
        EXPECT_EQ(table->rowPosition(QStringLiteral("k%1").arg(i), false), i);
}

} // namespace
