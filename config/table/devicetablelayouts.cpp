// Saving and loading table data as document trees.
#include "config/table/devicetable.h"
#include "config/table/tablekey.h"

#include "config/description/tabledescription.h"

namespace {

// An empty key names no row: merging every keyless row into one would lose
// all but the last of them.
DeviceTableRowPtr rowForKey(DeviceTable& table, const QString& key)
{
    return key.isEmpty() ? table.insertRow(-1) : table.row(key, false);
}

const QString colsKey = QStringLiteral("cols");
const QString rowsKey = QStringLiteral("rows");
const QString colsRowsKey = QStringLiteral("colsRows");
const QString indexedKey = QStringLiteral("colsRowsIndexed");

} // namespace

DataTree DeviceTable::exportData(const QStringList& columns, const QStringList& types) const
{
    const QStringList names = columns.isEmpty() ? columns_ : columns;
    const QList<int> indexes = columnIndexes(names);

    DataTree result;
    result.declareLists(colsKey, rowsKey, QString(), QString(), QString());
    DataTree& cols = result[colsKey];
    for (const QString& name : names)
        cols.append(DataTree(name));
    DataTree& rows = result[rowsKey];
    for (const DeviceTableRowPtr& row : rows_) {
        DataTree cells;
        cells.setKind(DataTree::List);
        for (int i = 0; i < indexes.size(); ++i) {
            DataTree cell = row->value(indexes.at(i), true);
            if (i < types.size())
                cell.setType(types.at(i));
            cells.append(cell);
        }
        rows.append(cells);
    }
    return result;
}

QString DeviceTable::importKey(const std::function<QString(const QString&)>& cellText) const
{
    // The key the row will read once its cells are in (as
    // DeviceTableRow::keyText builds it): "#ID" and "#TITLE" are this
    // table's own and never come from a cell, unknown names add nothing,
    // and an empty part leaves the key empty.
    QStringList parts;
    for (const QString& name : keyColumnNames_) {
        const int column = columnIndex(name);
        if (column == DeviceTableRow::NoColumn)
            continue;
        const QString part = column == DeviceTableRow::IdColumn  ? id_
            : column == DeviceTableRow::TitleColumn              ? title_
                                                                 : cellText(name);
        if (part.isEmpty())
            return QString();
        parts.append(part);
    }
    return TableKey::join(parts);
}

void DeviceTable::importData(const DataTree& document, const TableDescription* description)
{
    const QString keyName = keyColumns_.size() == 1 && keyColumns_.first() >= 0
        ? keyColumnNames_.first()
        : QStringLiteral("name");

    // One row from a row map: found by key and updated, or appended; every
    // column written on its own.
    const auto importRowMap = [this](const std::function<DataTree(const QString&)>& cell) {
        const QString key = importKey([&cell](const QString& name) { return cell(name).scalar().toString(); });
        const DeviceTableRowPtr row = rowForKey(*this, key);
        for (const QString& name : columns_)
            row->setValue(name, cell(name), false);
    };

    if (document.contains(indexedKey)) {
        // Rows in ascending order of their index texts (the map's own
        // order), each left-out cell carried over from the nearest row map
        // before it. Only the names the table reads are carried: copying
        // every name of the file into every row would make the work grow
        // with the square of the file.
        QHash<QString, int> slotOf;
        for (const QString& name : columns_ + keyColumnNames_) {
            if (!slotOf.contains(name))
                slotOf.insert(name, slotOf.size());
        }
        QVector<DataTree> running(slotOf.size());
        const DataTree indexedTree = document.value(indexedKey);
        const QMap<QString, DataTree>& indexed = indexedTree.map();
        for (auto it = indexed.constBegin(); it != indexed.constEnd(); ++it) {
            const QMap<QString, DataTree>& cells = it.value().map();
            for (auto cell = cells.constBegin(); cell != cells.constEnd(); ++cell) {
                const auto found = slotOf.constFind(cell.key());
                if (found != slotOf.constEnd())
                    running[found.value()] = cell.value();
            }
            const QString& index = it.key();
            importRowMap([&](const QString& name) {
                return name == keyName ? DataTree(index) : running.value(slotOf.value(name, -1));
            });
        }
    } else if (document.contains(colsRowsKey)) {
        const DataTree rowMaps = document.value(colsRowsKey);
        for (const DataTree& rowMap : rowMaps.list())
            importRowMap([&rowMap](const QString& name) { return rowMap.value(name); });
    } else {
        const QStringList cols = document.value(colsKey).toStringList();
        if (description && columns_.isEmpty())
            setColumns(cols);
        QHash<QString, int> firstPositions; // name -> its first position in "cols"
        QHash<int, int> columnMap;          // position in "cols" -> table column
        for (int j = 0; j < cols.size(); ++j) {
            if (!firstPositions.contains(cols.at(j))) {
                firstPositions.insert(cols.at(j), j);
                columnMap.insert(j, columnIndex(cols.at(j)));
            }
        }
        // One change map for all rows: a short row keeps the cells of the
        // row before it in the columns it lacks.
        QMap<int, DataTree> changes;
        const DataTree rowLists = document.value(rowsKey);
        for (const DataTree& cells : rowLists.list()) {
            const QString key = importKey([&cells, &firstPositions](const QString& name) {
                return cells.at(firstPositions.value(name, -1)).scalar().toString();
            });
            const DeviceTableRowPtr row = rowForKey(*this, key);
            for (int j = 0; j < cells.size(); ++j) {
                const int column = columnMap.value(j, -1);
                if (column >= 0)
                    changes.insert(column, cells.at(j));
            }
            row->setValues(changes);
        }
    }

    if (!description)
        return;
    for (int i = 0; i < columns_.size(); ++i) {
        const int field = description->fieldIndex(columns_.at(i));
        if (field < 0)
            continue;
        const QMap<QString, QString>& migrate = description->column(field).options.migrate;
        if (migrate.isEmpty())
            continue;
        for (const DeviceTableRowPtr& row : rows_) {
            const QString text = row->ownValue(i).scalar().toString();
            const auto it = migrate.constFind(text);
            if (it != migrate.constEnd())
                row->storeValue(i, DataTree(it.value()));
        }
    }
}
