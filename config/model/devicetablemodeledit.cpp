// Edits of DeviceTableModel: setData and its cascade, batches, rows added,
// removed and moved, import and export.

#include "config/model/devicetablemodel.h"

#include "config/description/tabledescription.h"
#include "config/model/devicetablerole.h"

#include <QDebug>

#include <limits>

namespace {

// An on-change rule that sets a cell whose own rule sets the first one
// again ends after this many steps.
constexpr int maxCascadeDepth = 16;

} // namespace

// The command roles act before any cell is looked up, so an invalid index does for them; moveRow
// alone reads the index's row. The other accepted roles need a real cell and go through applyEdit,
// which writes copyText just as it does EditRole.
bool DeviceTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    switch (role) {
    case DeviceTableRole::beginChanges:
        m_batch = true;
        return true;
    case DeviceTableRole::endChanges:
        endBatch();
        return true;
    case DeviceTableRole::redo:
        Redo();
        return true;
    case DeviceTableRole::undo:
        Undo();
        return true;
    case DeviceTableRole::moveRow:
        return moveRow(index.row(), value.toInt());
    case Qt::EditRole:
    case Qt::CheckStateRole:
    case DeviceTableRole::copyText:
    case DeviceTableRole::clearCell:
        break;
    default:
        return false;
    }
    Cell cell;
    if (!cellAt(index, cell))
        return false;
    return applyEdit(cell, value, role, 0);
}

// Serves direct edits, cascades and the replays of Undo and Redo. It returns false only when a
// check box edit is refused; a value that changes nothing counts as success.
bool DeviceTableModel::applyEdit(const Cell& cell, QVariant value, int role, int depth)
{
    const TreeItemConfigField& field = *cell.desc;
    if (role == DeviceTableRole::clearCell)
        value = field.defaultValue;
    if (role == Qt::CheckStateRole) {
        if (!field.isEditable(m_templateMode) || field.type != QLatin1String("checkbox") || !useConditionHolds(cell))
            return false;
        value = value.toInt() == Qt::Checked;
    }
    field.options.clampIndex(value);
    if (role == DeviceTableRole::clearCell && !field.primary)
        value = QVariant(); // the template row's value shows again

    // Read ahead of the write, as both the no-change test and the value Undo puts back. Equal
    // values leave no undo entry, cascade or signal.
    const QVariant before = cell.row->value(cell.field).scalar();
    if (before == value)
        return true;
    if (!cell.row->setValue(cell.field, DataTree(value)))
        return true;
    if (role == DeviceTableRole::clearCell && field.id == QLatin1String("activate_ack"))
        qDebug() << "resetTo2 " << cell.row->value(cell.field).scalar();

    // Recorded before the cascade, so the undo list holds a change ahead of the ones it sets off.
    recordChange(cell, before, value);

    const FieldOnChange& onChange = field.onChange;
    // Triggers are compared as text, so a bool true matches "true". Depths 0 to 15 may go one step
    // further: at most 16 cascaded edits follow a direct one.
    if (onChange.isSet() && onChange.triggerValues.contains(value.toString()) && depth < maxCascadeDepth) {
        Cell target;
        if (cellOf(cell.row, m_table.columnIndex(onChange.targetColumn), target))
            applyEdit(target, onChange.targetValue, Qt::EditRole, depth + 1);
    }

    // In a batch the cell stays silent; endBatch signals once for the whole table.
    if (!m_batch) {
        emit dependentDataChanged(m_owner);
        // A hidden field has no cell to redraw.
        const int column = columnOfField(cell.field);
        if (column < columnCount() && fieldOfColumn(column) == cell.field) {
            const QModelIndex changed = index(cell.rowIndex, column);
            emit dataChanged(changed, changed);
        }
    }
    return true;
}

// Batches do not nest: beginChanges only sets a flag, so the first endChanges closes the batch and
// a further one does nothing.
void DeviceTableModel::endBatch()
{
    if (!m_batch)
        return;
    emit dependentDataChanged(m_owner);
    emitWholeTableChanged();
    m_batch = false;
}

void DeviceTableModel::emitWholeTableChanged()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

bool DeviceTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // The views insert one row at a time; a larger count still inserts one.
    if (parent.isValid() || count < 1)
        return false;
    // With 3 rows, -1, 3 and 7 all append at 3, while 1 stays 1.
    const int position = row < 0 || row >= m_table.rowCount() ? m_table.rowCount() : row;

    // While set, it keeps startTableChanges from scheduling a reset on top of the row signals sent
    // here.
    m_structureChange = true;
    beginInsertRows(QModelIndex(), position, position);
    const DeviceTableRowPtr added = m_table.insertRow(position);
    if (m_description) {
        QMap<int, DataTree> defaults;
        const QStringList& columns = m_table.columns();
        for (int i = 0; i < columns.size(); ++i)
            defaults.insert(i, DataTree(m_description->defaultValue(columns.at(i))));
        added->setValues(defaults);
        const int counter = m_description->autoincrementColumnIndex();
        if (counter >= 0) {
            // A counter read from a file may stand at the top of the range.
            const qint64 next = qint64(m_table.maxIntValue(counter)) + 1;
            // The sum is made in 64 bits: a highest value of 7 gives 8 as an int, while 2147483647
            // gives 2147483648, stored as a qint64 instead of wrapping.
            added->setValue(counter, DataTree(next <= std::numeric_limits<int>::max() ? QVariant(int(next))
                                                                                      : QVariant(next)));
        }
    }
    endInsertRows();
    m_structureChange = false;
    emit dependentDataChanged(m_owner);
    return true;
}

bool DeviceTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Subtracting row, rather than adding it to count, cannot overflow. With 5 rows, row 3 may
    // lose 2 rows but not 3; such a request is refused whole.
    if (parent.isValid() || row < 0 || count < 1 || count > m_table.rowCount() - row)
        return false;
    m_structureChange = true;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_table.removeRows(row, count);
    endRemoveRows();
    m_structureChange = false;
    emit dependentDataChanged(m_owner);
    return true;
}

bool DeviceTableModel::moveRow(int row, int delta)
{
    const int rows = m_table.rowCount();
    if (delta == 0 || row < 0 || row >= rows)
        return false;
    // Summed in 64 bits, because delta comes from the caller unchecked and could overflow an int.
    const qint64 target = qint64(row) + delta;
    if (target < 0 || target >= rows)
        return false;
    // Qt names the position before which the row lands, counted before the
    // move: one past the target when moving down.
    const int destination = delta > 0 ? int(target) + 1 : int(target);
    // Row 2 moved by 1 has target 3 and destination 4; moved by -1, both are 1.
    if (!beginMoveRows(QModelIndex(), row, row, QModelIndex(), destination))
        return false;
    m_table.moveRow(row, delta);
    endMoveRows();
    emit dependentDataChanged(m_owner);
    return true;
}

void DeviceTableModel::importData(const DataTree& document)
{
    // Keeps tableRowChanged from refreshing types for each row while the import runs.
    m_suppressRowChanges = true;
    m_table.importData(document, m_description);
    m_suppressRowChanges = false;
    // Rows updated in place change no row count; let the views see them too.
    startTableChanges();
}

DataTree DeviceTableModel::exportData(bool withInheritedColumns, bool withReadOnly) const
{
    if (!m_description)
        return m_table.exportData();
    QStringList columns;
    QStringList types;
    const QStringList keys = m_description->keyColumns();
    const QList<TreeItemConfigField>& fields = m_description->columns();
    for (int i = 0; i < fields.size(); ++i) {
        const TreeItemConfigField& field = fields.at(i);
        // Key columns and _use go out whatever the flags say. The index i is used for the
        // description and the table alike, so both must list their columns in the same order.
        bool chosen = keys.contains(field.id) || field.id == QLatin1String("_use");
        if (!chosen) {
            // A column every row inherits says nothing of this table.
            chosen = (field.editable || withReadOnly) && !field.id.startsWith(QLatin1Char('_'))
                     && (withInheritedColumns || !m_table.columnIsEmpty(i));
        }
        if (chosen) {
            columns.append(field.id);
            types.append(field.typeHint);
        }
    }
    if (columns.isEmpty()) {
        // The table reads an empty list as "every column".
        DataTree none;
        none[QStringLiteral("cols")].setKind(DataTree::List);
        DataTree& rows = none[QStringLiteral("rows")];
        rows.setKind(DataTree::List);
        DataTree emptyRow;
        emptyRow.setKind(DataTree::List);
        // One empty list per row keeps the row count: 3 rows give three empty lists.
        for (int i = 0; i < m_table.rowCount(); ++i)
            rows.append(emptyRow);
        return none;
    }
    return m_table.exportData(columns, types);
}
