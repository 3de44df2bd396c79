#pragma once

#include "config/table/devicetable.h"
#include "config/table/devicetablerow.h"

#include <QHash>
#include <QMap>
#include <QWeakPointer>

// The validation flag sets of a table's cells, held by row rather than by
// row position: a mark stays on its row when rows above it are removed,
// inserted or moved, and is gone with its row. A row that left the table
// and a later row that happens to reuse its memory never share marks.
class ValidationMarks
{
public:
    void clear() { m_rows.clear(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Adds bits to the flag set of a cell (field index of the description).
    void flag(const DeviceTableRowPtr& row, int field, int bits);
    // The flag set of a cell; 0 for a row without marks or one that is gone.
    int flags(const DeviceTableRow* row, int field) const;

    bool operator==(const ValidationMarks& other) const;
    bool operator!=(const ValidationMarks& other) const { return !(*this == other); }

private:
    struct RowMarks
    {
        QWeakPointer<DeviceTableRow> row;
        QMap<int, int> fields;
    };
    // Marks of a row whose row is gone, read as none.
    const RowMarks* live(const DeviceTableRow* row) const;

    QHash<const DeviceTableRow*, RowMarks> m_rows;
};
