/*
 * Keeps flag bits per row and field, keyed by the row's address and guarded by a weak pointer to
 * the row. Writing replaces an entry whose row is gone, while reading and comparing go through
 * live(), which hides such entries.
 */
#include "config/validation/validationmarks.h"

void ValidationMarks::flag(const DeviceTableRowPtr& row, int field, int bits)
{
    if (!row || field < 0)
        return;
    // operator[] adds an entry with a null weak pointer for an unknown row, so the test below also
    // covers first use.
    RowMarks& marks = m_rows[row.data()];
    // A key left by a row that is gone now names this row.
    if (marks.row.isNull())
        marks = RowMarks{row.toWeakRef(), {}};
    marks.fields[field] |= bits;
}

const ValidationMarks::RowMarks* ValidationMarks::live(const DeviceTableRow* row) const
{
    const auto it = m_rows.constFind(row);
    return it == m_rows.constEnd() || it->row.isNull() ? nullptr : &it.value();
}

int ValidationMarks::flags(const DeviceTableRow* row, int field) const
{
    const RowMarks* marks = live(row);
    return marks ? marks->fields.value(field, 0) : 0;
}

bool ValidationMarks::operator==(const ValidationMarks& other) const
{
    auto covered = [](const ValidationMarks& a, const ValidationMarks& b) {
        for (auto it = a.m_rows.constBegin(); it != a.m_rows.constEnd(); ++it) {
            const RowMarks* mine = a.live(it.key());
            if (!mine)
                continue;
            const RowMarks* theirs = b.live(it.key());
            if (!theirs || theirs->fields != mine->fields)
                return false;
        }
        return true;
    };
    // One pass only checks the rows marked on its left side, so both directions are needed.
    return covered(*this, other) && covered(other, *this);
}
