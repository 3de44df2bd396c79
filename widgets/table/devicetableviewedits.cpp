// DeviceTableView: commands that change the table (rows added, removed and
// moved, cells cleared, ticked, filled and repeated, undo and redo). Every
// write goes through the model's setData; writes to many cells are one
// batch.

#include "widgets/table/devicetableview.h"

#include "config/model/devicetablerole.h"
#include "widgets/table/fillprogression.h"

#include <QItemSelectionModel>

// Either flag is enough. The validity check also filters out grid places that have no cell.
bool DeviceTableView::isWritable(const QModelIndex& index) const
{
    return index.isValid() && (index.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
}

// Each record is resolved to an index just before its write and keeps the result in applied. With
// force the flags are not asked; without it a refused cell is skipped and its applied is left as
// it was.
void DeviceTableView::writeBatch(QList<CellValue>& values, bool forward, bool force)
{
    QAbstractItemModel* viewModel = model();
    viewModel->setData(QModelIndex(), QVariant(), DeviceTableRole::beginChanges);
    const int count = values.size();
    for (int k = 0; k < count; ++k) {
        // Backward order mirrors the position: three records are written as 2, 1, 0.
        CellValue& record = values[forward ? k : count - 1 - k];
        const QModelIndex index = viewModel->index(record.row, record.column);
        if (force || isWritable(index))
            record.applied = viewModel->setData(index, record.value, record.role);
    }
    viewModel->setData(QModelIndex(), QVariant(), DeviceTableRole::endChanges);
}

// Callers fill m_pendingValues first. The records remain afterwards, which lets moveRows read
// which writes were applied.
void DeviceTableView::setCellValues(bool forward, bool force)
{
    if (model())
        writeBatch(m_pendingValues, forward, force);
}

// Rows

void DeviceTableView::insertRow()
{
    QAbstractItemModel* viewModel = model();
    if (!viewModel || !selectionModel())
        return;
    const QModelIndex cur = selectionModel()->currentIndex();
    // The new row goes below the current one, or to the end when there is no current cell.
    const int position = cur.isValid() ? cur.row() + 1 : viewModel->rowCount();
    if (!viewModel->insertRow(position, cur.parent()))
        return;

    // Read again after the insertion. With the current cell still in row 4, the new row went in at
    // 5 and the target is 4 + 1 = 5, in the same column.
    QModelIndex target = currentIndex();
    if (target.isValid()) {
        if (viewModel->rowCount() > 1)
            target = viewModel->index(target.row() + 1, target.column());
    } else {
        target = viewModel->index(position, 0);
    }
    setFocus();
    setCurrentIndex(target);
    selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
    updateActions();
}

void DeviceTableView::removeRow()
{
    QAbstractItemModel* viewModel = model();
    if (!viewModel)
        return;
    const QList<QPersistentModelIndex> rows = selectedRows();
    if (rows.isEmpty())
        return;
    bool firstRemoved = false;
    bool lastRemoved = false;
    int column = 0;
    // Walks from the end of the list, so column ends up as that of the list's first entry.
    for (int k = rows.size() - 1; k >= 0; --k) {
        const QPersistentModelIndex& entry = rows.at(k);
        // Compared with the row count at this moment, before the removal: of 5 rows, taking out 4
        // and then 3 matches both times.
        if (entry.row() == viewModel->rowCount() - 1)
            lastRemoved = true;
        if (entry.row() == 0)
            firstRemoved = true;
        column = entry.column();
        viewModel->removeRow(entry.row(), entry.parent());
    }

    const int remaining = viewModel->rowCount();
    if (remaining > 0) {
        QModelIndex cur = currentIndex();
        // When both the first and the last row went, the first one decides and the current cell
        // goes to the top.
        if (firstRemoved)
            cur = viewModel->index(0, column);
        else if (lastRemoved)
            cur = viewModel->index(remaining - 1, column);
        else if (remaining >= 2)
            cur = viewModel->index(cur.row() + 1, cur.column()); // the row after the removed one
        setCurrentIndex(cur);
    }
    updateActions();
}

void DeviceTableView::moveUp()
{
    moveRows(-1);
}

void DeviceTableView::moveDown()
{
    moveRows(+1);
}

// Sends each selected row's delta to the model as a moveRow write, then selects the rows at their
// new places.
void DeviceTableView::moveRows(int delta)
{
    QAbstractItemModel* viewModel = model();
    if (!viewModel || !selectionModel())
        return;
    const QList<QPersistentModelIndex> rows = selectedRows();
    m_pendingValues.clear();
    int smallest = 100000000;
    int largest = -1;
    for (const QPersistentModelIndex& entry : rows) {
        m_pendingValues.append(CellValue(entry.row(), entry.column(), delta, DeviceTableRole::moveRow));
        smallest = std::min(smallest, entry.row());
        largest = std::max(largest, entry.row());
    }
    if (m_pendingValues.isEmpty())
        return;
    const bool up = delta < 0;
    // One row at the edge holds back the whole move: with rows 0 and 3 selected, moving up changes
    // neither.
    if ((up && smallest == 0) || (!up && largest == viewModel->rowCount() - 1))
        return;

    // Up walks from the top, down from the bottom, so that each row swaps
    // with a neighbour that is not itself about to move.
    setCellValues(up, true);

    selectionModel()->clearSelection();
    QModelIndex target;
    for (const CellValue& record : qAsConst(m_pendingValues)) {
        // A row the model refused to move is selected where it was: row 4 moved up is looked up at
        // 3, a refused one at 4.
        const int row = record.applied ? record.row + delta : record.row;
        const QModelIndex index = viewModel->index(row, record.column);
        selectionModel()->select(index, QItemSelectionModel::Select);
        if (!target.isValid() || !up)
            target = index;
    }
    // Goes one row further in the direction of the move, if there is one, so that the next
    // neighbour is visible too.
    if (up && target.row() > 0)
        target = viewModel->index(target.row() - 1, target.column());
    else if (!up && target.row() < viewModel->rowCount() - 1)
        target = viewModel->index(target.row() + 1, target.column());
    scrollTo(target, QAbstractItemView::EnsureVisible);
}

// Cells

void DeviceTableView::clearSelected()
{
    if (!model() || !selectionModel())
        return;
    QList<CellValue> values;
    // Cells are collected first and written afterwards, so the walk over the selection is finished
    // before the model changes.
    selectedCells().forEach([&](const QModelIndex& index) {
        if (isWritable(index))
            values.append(CellValue(index.row(), index.column(), QVariant(), DeviceTableRole::clearCell));
    });
    writeBatch(values, true, false);
}

void DeviceTableView::selectCheckboxes()
{
    setCheckStates(Qt::Checked);
}

void DeviceTableView::unselectCheckboxes()
{
    setCheckStates(Qt::Unchecked);
}

void DeviceTableView::setCheckStates(Qt::CheckState state)
{
    if (!model() || !selectionModel())
        return;
    // The model refuses cells without a check box, so flags are not asked.
    QList<CellValue> values;
    selectedCells().forEach([&](const QModelIndex& index) {
        values.append(CellValue(index.row(), index.column(), int(state), Qt::CheckStateRole));
    });
    writeBatch(values, true, true);
}

void DeviceTableView::fillValues()
{
    const SelectionGrid grid = selectionGrid();
    // Two rows supply the pattern, so there must be a third to fill.
    if (grid.size() < 3)
        return;
    QVector<FillProgression> columns;
    QVector<QVariant> firstRows[2];
    for (int j = 0; j < grid.columnCount(); ++j) {
        firstRows[0].append(grid.cell(0, j).data(DeviceTableRole::copyText));
        firstRows[1].append(grid.cell(1, j).data(DeviceTableRole::copyText));
        columns.append(FillProgression(firstRows[0].at(j).toString(), firstRows[1].at(j).toString()));
    }
    m_pendingValues.clear();
    m_pendingValues.reserve((grid.size() - 2) * grid.columnCount());
    for (int i = 2; i < grid.size(); ++i) {
        for (int j = 0; j < grid.columnCount(); ++j) {
            // Columns that do not progress alternate the first two rows.
            const QModelIndex cell = grid.cell(i, j);
            // A column starting 1, 3 gets 2 * 2 + 1 = 5 in row 2. One starting A, B falls back on
            // firstRows[i % 2]: A in row 2, B in row 3.
            m_pendingValues.append(CellValue(cell.row(), cell.column(), columns.at(j).valueAt(i, firstRows[i % 2].at(j)),
                                             DeviceTableRole::copyText));
        }
    }
    // Not forced, so read-only cells inside the grid keep their values.
    setCellValues(true, false);
}

void DeviceTableView::repeatValues()
{
    const SelectionGrid grid = selectionGrid();
    // The first row is the source, so at least one more is needed below it.
    if (grid.size() < 2)
        return;
    QVector<QVariant> firstRow;
    for (int j = 0; j < grid.columnCount(); ++j)
        firstRow.append(grid.cell(0, j).data(DeviceTableRole::copyText));
    m_pendingValues.clear();
    for (int i = 1; i < grid.size(); ++i) {
        for (int j = 0; j < grid.columnCount(); ++j) {
            const QModelIndex cell = grid.cell(i, j);
            m_pendingValues.append(CellValue(cell.row(), cell.column(), firstRow.at(j), DeviceTableRole::copyText));
        }
    }
    setCellValues(true, false);
}

// Undo

void DeviceTableView::makeUndo()
{
    if (!model())
        return;
    // Undo concerns the model rather than a cell, so it is sent with an index that is not valid.
    model()->setData(QModelIndex(), 1, DeviceTableRole::undo);
    updateActions();
}

void DeviceTableView::makeRedo()
{
    if (!model())
        return;
    model()->setData(QModelIndex(), 1, DeviceTableRole::redo);
    updateActions();
}
