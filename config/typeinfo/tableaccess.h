#pragma once

#include "config/model/devicetablemodel.h"
#include "config/table/devicetable.h"

// The rows behind what a node answers for a table kind: the table itself, or
// the table a table model embeds. Readers of node tables go through these so
// they do not care which of the two the node hands out.
inline DeviceTable* rowTable(DeviceTable* table)
{
    return table;
}

inline DeviceTable* rowTable(DeviceTableModel* model)
{
    return model ? &model->table() : nullptr;
}
