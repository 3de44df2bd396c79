// Device table import from any document in every saved layout ("cols" with
// "rows", "colsRows", "colsRowsIndexed"); the first byte picks the table's
// key columns, the rest is YAML. The table's export must import into an
// empty table of the same columns that exports the same document again, and
// a table with one key column must come back with the same key and cell
// texts from both saved layouts in every form (tree, YAML, UBJSON, JSON).

#include "fuzz/documentroundtrip.h"

#include "config/tests/tableroundtrip.h"

#include "config/document/datatree.h"
#include "config/table/devicetable.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<DeviceTable> makeTable(std::uint8_t choice)
{
    static const QStringList columns = {QStringLiteral("name"), QStringLiteral("value"),
                                        QStringLiteral("unit"), QStringLiteral("id"),
                                        QStringLiteral("list")};
    static const QList<QStringList> keySets = {
        {QStringLiteral("name")}, {QStringLiteral("id")}, {QStringLiteral("name"), QStringLiteral("unit")}, {}};
    auto table = std::make_unique<DeviceTable>();
    table->setColumns(columns);
    table->setKeyColumns(keySets.at(choice % keySets.size()));
    table->setIdAndTitle(QStringLiteral("T"), QStringLiteral("T title"));
    return table;
}

QString joined(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &cells : rows)
        lines.append(cells.join(QStringLiteral(" | ")));
    return lines.join(QLatin1Char('\n'));
}

// Rows with distinct, non-empty keys of one key column come back with the
// same texts through both layouts in every form; the indexed layout brings
// them back in ascending key order.
void checkSavedLayouts(const DeviceTable &table, std::uint8_t choice)
{
    if (table.keyColumnNames().size() != 1)
        return;
    QMap<QString, QStringList> byKey;
    const QList<QStringList> rows = tableroundtrip::rowTexts(table);
    for (int r = 0; r < table.rowCount(); ++r) {
        const QString key = table.rowAt(r)->key();
        if (key.isEmpty() || byKey.contains(key))
            return;
        byKey.insert(key, rows.at(r));
    }
    const QList<QStringList> sorted = byKey.values();
    const std::pair<DataTree, QList<QStringList>> layouts[] = {
        {tableroundtrip::indexedExport(table), sorted},
        {table.exportData(), rows},
    };
    for (const auto &[document, expected] : layouts) {
        for (const QString &form : tableroundtrip::forms()) {
            auto back = makeTable(choice);
            back->importData(tableroundtrip::throughForm(document, form), nullptr);
            const QList<QStringList> texts = tableroundtrip::rowTexts(*back);
            if (texts != expected)
                documentfuzz::fail(qPrintable(QStringLiteral("table texts change through a saved form: ") + form),
                                   joined(expected), joined(texts));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    DataTree document;
    document.parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, int(size - 1)),
                   QStringLiteral("yaml"));

    auto table = makeTable(data[0]);
    table->importData(document, nullptr);
    const DataTree exported = table->exportData();

    // Import merges rows by key, so a table that came to hold one key twice
    // (a short row keeps the key cells of the row before it) exports rows
    // that merge: then only the merged table must come back whole.
    DataTree expected = exported;
    QSet<QString> keys;
    for (const DeviceTableRowPtr &row : table->rows()) {
        const QString key = row->key();
        if (!key.isEmpty() && keys.contains(key)) {
            auto merged = makeTable(data[0]);
            merged->importData(exported, nullptr);
            expected = merged->exportData();
            break;
        }
        keys.insert(key);
    }

    auto again = makeTable(data[0]);
    again->importData(expected, nullptr);
    const DataTree second = again->exportData();
    if (!documentfuzz::sameTree(second, expected))
        documentfuzz::fail("exported table imports to another table", documentfuzz::yamlText(expected),
                           documentfuzz::yamlText(second));
    checkSavedLayouts(*table, data[0]);
    return 0;
}
