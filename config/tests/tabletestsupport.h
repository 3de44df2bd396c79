#pragma once

#include "config/table/devicetable.h"
#include "config/tests/yamltext.h"

#include <QStringList>

#include <memory>

// Small helpers shared by the table tests.
namespace tabletest {

inline std::unique_ptr<DeviceTable> makeTable(const QString& id, const QStringList& columns,
                                              const QStringList& keys)
{
    auto table = std::make_unique<DeviceTable>();
    table->setColumns(columns);
    table->setKeyColumns(keys);
    table->setIdAndTitle(id, id + QStringLiteral(" title"));
    return table;
}

inline QString text(const DataTree& tree)
{
    return tree.scalar().toString();
}

inline QString text(const DeviceTableRowPtr& row, const QString& column)
{
    return row ? row->valueVariant(column).toString() : QStringLiteral("<null>");
}

// A map of texts by column name.
inline DataTree cellMap(const QList<QPair<QString, QString>>& cells)
{
    DataTree map;
    for (const auto& cell : cells)
        map[cell.first] = DataTree(cell.second);
    return map;
}

// Adds a row and writes its cells by name, in one change.
inline DeviceTableRowPtr addRow(DeviceTable& table, const QList<QPair<QString, QString>>& cells)
{
    DeviceTableRowPtr row = table.insertRow(-1);
    row->setValues(cellMap(cells));
    return row;
}

// Every row's key in table order.
inline QStringList keys(const DeviceTable& table)
{
    QStringList result;
    for (const DeviceTableRowPtr& row : table.rows())
        result.append(row->key());
    return result;
}

// The model pointer is only compared with null; tests that need a table
// "inside a model" give it this marker.
inline DeviceTableModel* fakeModel()
{
    static int marker = 0;
    return reinterpret_cast<DeviceTableModel*>(&marker);
}

} // namespace tabletest
