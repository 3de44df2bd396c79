/*
 * Splits a flat list into a condition: "mode", "1", "2" gives column mode with accepted values 1
 * and 2.
 */
#include "config/description/addresscondition.h"

void AddressCondition::set(const QStringList& list)
{
    if (list.size() < 2) {
        column.clear();
        return;
    }
    column = list.first();
    values.clear();
    for (int i = 1; i < list.size(); ++i)
        values.insert(list.at(i));
}
