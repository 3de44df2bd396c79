#pragma once

#include <QString>
#include <QVariant>

// One choice of a select field: what it shows, what it stores and what the
// choice implies for the row (access mode, address scope, type).
struct SelectOption
{
    QString title;
    QVariant value;
    int accessMode = -1;   // "rw_mode"; -1 = none
    int addressScope = -1; // "address_scope"; -1 = none
    QString type;
    QString description;   // "desc"
};
