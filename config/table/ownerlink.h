#pragma once

#include "config/table/devicetablerowdata.h"

#include <QStringList>

class DeviceTable;

// A dependency of one table on an owner table: which owner rows get a
// dependent row, and whether they expand into one row per member.
struct OwnerLink
{
    DeviceTable* dependentTable = nullptr; // not owned
    int filterNumber = -1;
    int expandFilterNumber = -1;
    int idColumn = -1; // dependent column that holds the owner's identifier

    OwnerLink() = default;
    explicit OwnerLink(DeviceTable* table) : dependentTable(table) {}
    OwnerLink& setDependentTable(DeviceTable* table) { dependentTable = table; return *this; }
    OwnerLink& setFilterNumber(int number) { filterNumber = number; return *this; }
    OwnerLink& setExpandFilterNumber(int number) { expandFilterNumber = number; return *this; }

    // Whether the owner row described by data has dependent rows.
    bool included(const DeviceTableRowData& data) const
    {
        return !data.key.isEmpty() && data.filterResults.value(filterNumber, true);
    }
    bool expanded(const DeviceTableRowData& data) const
    {
        return data.filterResults.value(expandFilterNumber, true);
    }
    // The member names a dependent row is made for; the single empty name
    // when the row does not expand.
    static QStringList fields(const DeviceTableRowData& data, bool expand)
    {
        if (expand && data.expansion.kind() == DataTree::Map && data.expansion.mapSize() > 0)
            return data.expansion.keys();
        return QStringList{QString()};
    }
};
