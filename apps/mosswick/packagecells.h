#pragma once

#include "config/table/devicetable.h"

#include <QString>

// Reading the cells of a package row by column name. A column the table
// does not have reads as empty, false and 0.
namespace PackageCells {

inline QString text(const DeviceTableRowPtr &row, const QString &column)
{
    return row->value(column).scalar().toString();
}

inline QString text(const DeviceTableRowPtr &row, const char *column)
{
    return text(row, QString::fromLatin1(column));
}

inline bool flag(const DeviceTableRowPtr &row, const QString &column)
{
    return row->value(column).scalar().toBool();
}

// False when the cell holds no number.
inline bool number(const DeviceTableRowPtr &row, const char *column, int *value)
{
    bool ok = false;
    *value = row->value(QString::fromLatin1(column)).scalar().toInt(&ok);
    return ok;
}

} // namespace PackageCells
