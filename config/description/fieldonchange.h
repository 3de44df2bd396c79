#pragma once

#include <QString>
#include <QStringList>

// When a cell of the field is set to one of the trigger values, the table
// model sets the target column of the same row to the target value.
struct FieldOnChange
{
    QStringList triggerValues;
    QString targetColumn;
    QString targetValue;

    bool isSet() const { return !targetColumn.isEmpty(); }
};
