// Saving and loading table data as document trees.
#include "config/table/devicetable.h"

#include "config/description/tabledescription.h"

#include <QSet>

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

// "colsRowsIndexed" -> "colsRows": rows in ascending order of their index
// texts, each left-out cell carried over from the row before it. Only the
// table's own columns are carried: the rows are read by those names alone,
// and carrying every name a document mentions made the work and memory grow
// with rows times names.
DataTree expandIndexedRows(const DataTree& indexed, const QString& keyName, const QStringList& columns)
{
    QStringList indexTexts = indexed.keys();
    indexTexts.removeDuplicates();
    std::sort(indexTexts.begin(), indexTexts.end());

    const QSet<QString> wanted(columns.begin(), columns.end());
    QStringList names;
    QSet<QString> seen;
    for (const QString& index : indexTexts) {
        const DataTree rowMap = indexed.value(index);
        for (const QString& name : rowMap.keys()) {
            if (wanted.contains(name) && !seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    DataTree running;
    running.setKind(DataTree::Map);
    for (const QString& name : names)
        running[name] = DataTree();

    DataTree list;
    list.setKind(DataTree::List);
    for (const QString& index : indexTexts) {
        const DataTree rowMap = indexed.value(index);
        DataTree cells;
        cells.setKind(DataTree::Map);
        for (const QString& name : rowMap.keys()) {
            if (seen.contains(name))
                cells[name] = rowMap.value(name);
        }
        // Cells present replace the carried ones whole: a list cell is a
        // value of its own, not one to append to.
        running.merge(cells, names, false, false);
        DataTree row = running;
        row[keyName] = DataTree(index);
        list.append(row);
    }
    return list;
}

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

void DeviceTable::importData(const DataTree& source, const TableDescription* description)
{
    DataTree document = source;
    const QString keyName = keyColumns_.size() == 1 && keyColumns_.first() >= 0
        ? keyColumnNames_.first()
        : QStringLiteral("name");

    if (document.contains(indexedKey)) {
        document[colsRowsKey] = expandIndexedRows(document.value(indexedKey), keyName, columns_);
        document.remove(indexedKey);
    }

    if (document.contains(colsRowsKey)) {
        const DataTree rowMaps = document.value(colsRowsKey);
        for (const DataTree& rowMap : rowMaps.list()) {
            QStringList parts;
            for (const QString& name : keyColumnNames_)
                parts.append(rowMap.value(name).scalar().toString());
            const DeviceTableRowPtr row = rowForKey(*this, parts.join(QLatin1Char('#')));
            for (const QString& name : columns_)
                row->setValue(name, rowMap.value(name), false);
        }
    } else {
        const QStringList cols = document.value(colsKey).toStringList();
        if (description && columns_.isEmpty())
            setColumns(cols);
        QList<int> keyPositionsInCols;
        for (const QString& name : keyColumnNames_)
            keyPositionsInCols.append(cols.indexOf(name));
        QHash<int, int> columnMap; // position in "cols" -> table column
        for (int j = 0; j < cols.size(); ++j) {
            if (cols.indexOf(cols.at(j)) == j)
                columnMap.insert(j, columnIndex(cols.at(j)));
        }
        // One change map for all rows: a short row keeps the cells of the
        // row before it in the columns it lacks.
        QMap<int, DataTree> changes;
        const DataTree rowLists = document.value(rowsKey);
        for (const DataTree& cells : rowLists.list()) {
            QStringList parts;
            for (int position : keyPositionsInCols)
                parts.append(cells.at(position).scalar().toString());
            const DeviceTableRowPtr row = rowForKey(*this, parts.join(QLatin1Char('#')));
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
