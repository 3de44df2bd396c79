#pragma once

#include "config/table/devicetablerow.h"

#include <QVariant>
#include <QWeakPointer>

// One recorded edit of a table model. The entry follows its row wherever
// the row moves and names the field, not the visible column, so that undo
// and redo always write into the cell that was edited; once the row is gone
// the entry no longer applies.
struct CellChange
{
    QWeakPointer<DeviceTableRow> row;
    int field = 0;
    QVariant before; // as DeviceTableRow::value gave it, template values included
    QVariant after;  // as written, after clamping
};
