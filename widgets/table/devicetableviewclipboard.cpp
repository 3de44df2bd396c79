// DeviceTableView: the selection as a grid, and clipboard exchange of cell
// blocks as tab-separated text.

#include "widgets/table/devicetableview.h"

#include "config/model/devicetablerole.h"
#include "core/qt/profiling.h"
#include "widgets/table/tabseparatedtext.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString pasteSection = QStringLiteral("pasteTable");
const QString setDataSection = QStringLiteral("setData");

bool isNumber(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Ascending distinct positions, and where a position lies among them.
void sortDistinct(std::vector<int>& positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

int placeOf(const std::vector<int>& positions, int position)
{
    return int(std::lower_bound(positions.begin(), positions.end(), position) - positions.begin());
}

} // namespace

QList<QPersistentModelIndex> DeviceTableView::selectedRows() const
{
    QList<QPersistentModelIndex> rows;
    if (!selectionModel())
        return rows;
    QSet<int> seen;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : indexes) {
        if (seen.contains(index.row()))
            continue;
        seen.insert(index.row());
        rows.append(QPersistentModelIndex(index));
    }
    return rows;
}

SelectionGrid DeviceTableView::selectionGrid() const
{
    if (!selectionModel())
        return {};
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    QModelIndexList kept;
    std::vector<int> visualRows;
    std::vector<int> visualColumns;
    for (const QModelIndex& index : indexes) {
        if (isColumnHidden(index.column()))
            continue;
        kept.append(index);
        visualRows.push_back(verticalHeader()->visualIndex(index.row()));
        visualColumns.push_back(horizontalHeader()->visualIndex(index.column()));
    }
    if (kept.isEmpty())
        return {};
    sortDistinct(visualRows);
    sortDistinct(visualColumns);

    SelectionGrid grid(int(visualRows.size()), QVector<QPersistentModelIndex>(int(visualColumns.size())));
    for (const QModelIndex& index : kept) {
        const int row = placeOf(visualRows, verticalHeader()->visualIndex(index.row()));
        const int column = placeOf(visualColumns, horizontalHeader()->visualIndex(index.column()));
        grid[row][column] = QPersistentModelIndex(index);
    }
    return grid;
}

void DeviceTableView::selectBlock(int width, int height)
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = currentIndex();
    if (!selection)
        return;
    selection->clearSelection();
    if (!current.isValid())
        return;
    const int firstColumn = horizontalHeader()->visualIndex(current.column());
    const int firstRow = current.row();
    const int lastRow = firstRow + height - 1;
    QItemSelection block;
    for (int visual = firstColumn; visual < firstColumn + width; ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        const QModelIndex topLeft = model()->index(firstRow, column);
        const QModelIndex bottomRight = model()->index(lastRow, column);
        // Ends outside the table select nothing.
        if (topLeft.isValid() && bottomRight.isValid())
            block.append(QItemSelectionRange(topLeft, bottomRight));
    }
    if (!block.isEmpty())
        selection->select(block, QItemSelectionModel::Select);
}

void DeviceTableView::copySelection(bool withHeader)
{
    const SelectionGrid grid = selectionGrid();
    QString text;
    for (int i = 0; i < grid.size(); ++i) {
        QStringList cells;
        for (const QPersistentModelIndex& cell : grid.at(i)) {
            QString value = cell.data(DeviceTableRole::copyText).toString();
            if (cell.data(Qt::DisplayRole).userType() == QMetaType::Double)
                value = TabSeparatedText::withDecimalComma(value);
            cells.append(value);
        }
        if (i == 0 && withHeader) {
            QStringList headers;
            for (const QPersistentModelIndex& cell : grid.at(0)) {
                headers.append(cell.isValid() && model()
                                   ? model()->headerData(cell.column(), Qt::Horizontal, Qt::DisplayRole).toString()
                                   : QString());
            }
            text += TabSeparatedText::line(headers);
        }
        text += TabSeparatedText::line(cells);
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void DeviceTableView::pasteTable()
{
    QAbstractItemModel* viewModel = model();
    if (!viewModel || !selectionModel())
        return;
    Profiling::clear();
    Profiling::start(pasteSection);

    const QVector<QStringList> block = TabSeparatedText::parse(QApplication::clipboard()->text(QClipboard::Clipboard));
    const int height = block.size();
    const int width = height > 0 ? block.first().size() : 0;

    const int rowCount = viewModel->rowCount();
    const QModelIndex current = currentIndex();
    const int currentRow = current.row();
    if (selectionModel()->selectedIndexes().size() <= 1) {
        if (viewModel->data(current, DeviceTableRole::canInsert).toBool()) {
            for (int p = std::max(currentRow, rowCount); p < currentRow + height; ++p)
                viewModel->insertRow(p);
        }
        selectBlock(width, height);
    }

    const SelectionGrid cells = selectionGrid();
    viewModel->setData(QModelIndex(), QVariant(), DeviceTableRole::beginChanges);
    for (int m = 0; m < height && m < cells.size(); ++m) {
        for (int n = 0; n < width && n < cells.at(m).size(); ++n) {
            const QModelIndex cell = cells.at(m).at(n);
            if (!isWritable(cell))
                continue;
            QVariant value = block.at(m).at(n);
            if (isNumber(cell.data(DeviceTableRole::copyText)))
                value = TabSeparatedText::parseNumber(value.toString());
            Profiling::start(setDataSection);
            viewModel->setData(cell, value, DeviceTableRole::copyText);
            Profiling::stop(setDataSection);
        }
    }
    viewModel->setData(QModelIndex(), QVariant(), DeviceTableRole::endChanges);

    Profiling::stop(pasteSection);
    Profiling::report();
}
