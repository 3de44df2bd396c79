#pragma once
// A table's rows taken through a saved layout and a document form and read
// back, shared by the table tests and the table fuzz target.

#include "config/document/datatree.h"
#include "config/table/devicetable.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace tableroundtrip {

// The forms a table document is saved in; "" keeps the tree as it is.
inline QStringList forms()
{
    return {QString(), QStringLiteral("yaml"), QStringLiteral("ubjson"), QStringLiteral("json")};
}

// The "colsRowsIndexed" layout of a table with one key column: each row's
// key text maps to its own cells by column name.
inline DataTree indexedExport(const DeviceTable &table)
{
    const DataTree exported = table.exportData();
    const QStringList cols = exported.value(QStringLiteral("cols")).toStringList();
    DataTree document;
    DataTree &indexed = document[QStringLiteral("colsRowsIndexed")];
    indexed.setKind(DataTree::Map);
    const DataTree rows = exported.value(QStringLiteral("rows"));
    for (int r = 0; r < rows.size(); ++r) {
        DataTree &rowMap = indexed[table.rowAt(r)->key()];
        rowMap.setKind(DataTree::Map);
        for (int c = 0; c < cols.size(); ++c)
            rowMap[cols.at(c)] = rows.at(r).at(c);
    }
    return document;
}

// A JSON value read by Qt's JSON reader, as any other program would read it:
// null as the empty value, objects in their reader's key order.
inline DataTree fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array: {
        DataTree list;
        list.setKind(DataTree::List);
        for (const QJsonValue &item : value.toArray())
            list.append(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        DataTree map;
        map.setKind(DataTree::Map);
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map[it.key()] = fromJson(it.value());
        return map;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return DataTree();
    default:
        return DataTree(value.toVariant());
    }
}

// The document written in form and read back.
inline DataTree throughForm(const DataTree &document, const QString &form)
{
    if (form.isEmpty())
        return document;
    QByteArray bytes;
    if (!document.saveToBuffer(bytes, form))
        return DataTree();
    if (form == QLatin1String("json")) {
        const QJsonDocument json = QJsonDocument::fromJson(bytes);
        return fromJson(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()));
    }
    DataTree back;
    back.parse(bytes, form);
    return back;
}

// A cell's text: a scalar's own, a list's or map's YAML text with the keys
// of every map in sorted order (Qt's JSON reader sorts them).
inline QString cellText(const DataTree &cell)
{
    if (cell.kind() == DataTree::Scalar)
        return cell.scalar().toString();
    QString text;
    DataTree::fromVariant(cell.toVariant()).emitText(text, false, 0);
    return text;
}

// Every row's cell texts in column order, rows in table order.
inline QList<QStringList> rowTexts(const DeviceTable &table)
{
    QList<QStringList> result;
    for (const DeviceTableRowPtr &row : table.rows()) {
        QStringList cells;
        for (const QString &column : table.columns())
            cells.append(cellText(row->value(column)));
        result.append(cells);
    }
    return result;
}

} // namespace tableroundtrip
