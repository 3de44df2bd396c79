#pragma once

#include "config/document/datatree.h"
#include "config/table/devicetable.h"
#include "config/tests/treetestsupport.h"
#include "config/tree/configurationitem.h"

#include <QVariant>

#include <initializer_list>
#include <ostream>
#include <utility>

// Helpers of the type information and tree editing tests.
namespace treeedit {

// A table with the given columns held by a node under a table kind.
inline DeviceTable* giveTable(ConfigurationItem* node, int kind, const QStringList& columns)
{
    DeviceTable* table = treetest::bareTable(columns);
    node->setTableModel(kind, table->model());
    return table;
}

// Appends a row and writes its cells by column name.
inline DeviceTableRowPtr addRow(DeviceTable& table, std::initializer_list<std::pair<const char*, QVariant>> cells)
{
    DeviceTableRowPtr row = table.insertRow(-1);
    DataTree values;
    for (const auto& cell : cells)
        values[QString::fromUtf8(cell.first)] = DataTree(cell.second);
    row->setValues(values);
    return row;
}

inline QString yaml(const DataTree& tree)
{
    QString text;
    tree.emitText(text, false, 0);
    return text;
}

inline DataTree parseYaml(const char* text)
{
    DataTree tree;
    tree.parse(QByteArray(text), QStringLiteral("yaml"));
    return tree;
}

} // namespace treeedit

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
