// Device table import from any document in every saved layout ("cols" with
// "rows", "colsRows", "colsRowsIndexed"); the first byte picks the table's
// key columns, the rest is YAML. The table's export must import into an
// empty table of the same columns that exports the same document again.

#include "fuzz/documentroundtrip.h"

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
    return 0;
}
