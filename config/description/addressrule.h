#pragma once

#include "config/description/addresscondition.h"

#include <QStringList>

// A group of columns that together form an address, optionally only when a
// condition on the row holds.
struct AddressRule
{
    QStringList fields;
    AddressCondition condition;
    bool checkParents = false;
};
