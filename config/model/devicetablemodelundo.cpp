// Memory of edits, the deferred reset and the slots through which
// DeviceTableModel follows changes that bypass its own edit operations.

#include "config/model/devicetablemodel.h"

#include "config/table/tablekey.h"

#include "config/tree/configurationitem.h"

#include <QSet>
#include <QTimerEvent>
#include <QVector>

namespace {

// Clears a flag for the life of a scope.
class FlagOff
{
public:
    explicit FlagOff(bool& flag)
        : flag_(flag)
    {
        flag_ = false;
    }
    ~FlagOff() { flag_ = true; }
    FlagOff(const FlagOff&) = delete;
    FlagOff& operator=(const FlagOff&) = delete;

private:
    bool& flag_;
};

} // namespace

bool DeviceTableModel::canUndo() const
{
    return !m_undoList.isEmpty() && m_undoPosition >= 0;
}

bool DeviceTableModel::canRedo() const
{
    return !m_undoList.isEmpty() && m_undoPosition < m_undoList.size() - 1;
}

void DeviceTableModel::recordChange(const Cell& cell, const QVariant& before, const QVariant& after)
{
    if (!m_recordUndo)
        return;
    m_undoList.resize(m_undoPosition + 1); // the redo tail goes
    CellChange change;
    change.row = cell.row.toWeakRef();
    change.field = cell.field;
    change.before = before;
    change.after = after;
    m_undoList.append(change);
    m_undoPosition = m_undoList.size() - 1;
}

void DeviceTableModel::applyRecorded(const CellChange& change, const QVariant& value)
{
    // A row that has left the table (or no longer exists) is skipped.
    Cell cell;
    if (cellOf(change.row.toStrongRef(), change.field, cell))
        applyEdit(cell, value, Qt::EditRole, 0);
}

void DeviceTableModel::Undo()
{
    if (!canUndo())
        return;
    {
        FlagOff off(m_recordUndo);
        const CellChange change = m_undoList.at(m_undoPosition);
        applyRecorded(change, change.before);
    }
    --m_undoPosition;
}

void DeviceTableModel::Redo()
{
    if (!canRedo())
        return;
    FlagOff off(m_recordUndo);
    ++m_undoPosition;
    const CellChange change = m_undoList.at(m_undoPosition);
    applyRecorded(change, change.after);
}

void DeviceTableModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void DeviceTableModel::startTableChanges()
{
    if (m_resetTimer != -1 || m_structureChange)
        return;
    const int id = startTimer(1, Qt::CoarseTimer);
    m_resetTimer = id > 0 ? id : -1; // 0: no event loop to run it
}

void DeviceTableModel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_resetTimer || m_resetTimer == -1)
        return;
    killTimer(m_resetTimer);
    m_resetTimer = -1;
    Reset();
}

void DeviceTableModel::ParamModelChanges()
{
    // Parameters of the owner can hide or show columns.
    beginResetModel();
    m_columnCount = -1;
    m_columnToField.clear();
    m_fieldToColumn.clear();
    endResetModel();
    emit dependentDataChanged(m_owner);
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void DeviceTableModel::tableRowChanged(DeviceTableRowPtr row, QList<int> cols)
{
    if (m_suppressRowChanges)
        return;
    if (m_typeColumn >= 0 && cols.contains(m_typeColumn))
        refreshTypes(row);
}

void DeviceTableModel::syncRows(const DataTree& entries, const QString& keyColumn)
{
    const int keyIndex = m_table.columnIndex(keyColumn);
    QSet<QString> present;
    for (const DeviceTableRowPtr& row : m_table.rows())
        present.insert(row->value(keyIndex).scalar().toString());
    const QStringList& keys = entries.keys();
    const QSet<QString> wanted(keys.begin(), keys.end());
    if (present == wanted)
        return;

    // Rows come and go with their own signals, so views keep their
    // selection and scroll position; the table's own count signals are ours.
    m_structureChange = true;
    // An empty identifier part lets the table put in its own.
    const auto rowKey = [this](const QString& key) {
        return m_table.hasTableId() ? TableKey::join({QString(), key}) : key;
    };
    QStringList missing;
    for (const QString& key : keys) {
        if (m_table.rowPosition(rowKey(key), true) < 0)
            missing.append(key);
    }
    if (!missing.isEmpty()) {
        const int first = m_table.rowCount();
        beginInsertRows(QModelIndex(), first, first + missing.size() - 1);
        for (const QString& key : missing) {
            const DeviceTableRowPtr row = m_table.insertRow(-1);
            row->setKey(rowKey(key));
            row->setValues(entries.value(key));
        }
        endInsertRows();
    }

    // Runs of unwanted rows go in one removal each, the last run first so
    // the positions of the runs before it stay as found.
    QVector<bool> doomed(m_table.rowCount(), false);
    for (int i = 0; i < doomed.size(); ++i) {
        const DeviceTableRowPtr row = m_table.rowAt(i);
        doomed[i] = row && !wanted.contains(row->value(keyIndex).scalar().toString());
    }
    int last = doomed.size() - 1;
    while (last >= 0) {
        if (!doomed.at(last) || last >= m_table.rowCount()) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && doomed.at(first - 1))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        m_table.removeRows(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    m_structureChange = false;
    emit dependentDataChanged(m_owner);
}
