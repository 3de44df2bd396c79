#pragma once

#include <QVariant>

#include <Qt>

// One pending cell write of the table view: fills, repeats and row moves
// collect these first and write them in one batch. `applied` holds the
// model's answer once the record has been written.
struct CellValue
{
    CellValue(int row, int column, const QVariant& value, int role = Qt::EditRole)
        : row(row)
        , column(column)
        , role(role)
        , value(value)
    {
    }

    int row;
    int column;
    int role;
    QVariant value;
    bool applied = true;
};
