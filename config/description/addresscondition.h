#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// A test on another column of the same row: the condition holds when that
// column's value, as text, is one of the accepted values.
struct AddressCondition
{
    QString column; // empty: no condition
    QSet<QString> values;
    bool fromDeviceParameters = false;

    bool isSet() const { return !column.isEmpty(); }

    // list: column id, then the accepted values. Fewer than two items clears
    // the column only; the values stay as they were.
    void set(const QStringList& list);
};
