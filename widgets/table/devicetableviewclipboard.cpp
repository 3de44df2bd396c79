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

#include <algorithm>
#include <vector>

namespace {

const QString pasteSection = QStringLiteral("pasteTable");
const QString setDataSection = QStringLiteral("setData");

// The type the cell holds decides, not how its text looks: a string "12" is no number, so
// pasteTable writes such a cell as text.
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

} // namespace

// Holds one index per selected row. The indexes are persistent so that a caller such as removeRow
// can change the table while it walks the list.
QList<QPersistentModelIndex> DeviceTableView::selectedRows() const
{
    QList<QPersistentModelIndex> rows;
    if (!model())
        return rows;
    for (const QModelIndex& leader : selectedCells().rowLeaders(model()->rowCount()))
        rows.append(QPersistentModelIndex(leader));
    return rows;
}

// Goes over the spans twice: first to find which rows and columns take part, then to mark the
// selected cells. Cells at row 2, column 1 and row 5, column 3 give a grid of two rows by two
// columns with two cells marked.
SelectionGrid DeviceTableView::selectionGrid() const
{
    const QAbstractItemModel* viewModel = model();
    const SelectedCells& cells = selectedCells();
    if (!viewModel || cells.isEmpty())
        return {};
    // Marks by model row and column first: a whole-table selection is a
    // single range however many cells it has.
    const int rowCount = viewModel->rowCount();
    const int columnCount = viewModel->columnCount();
    std::vector<bool> rowUsed(size_t(rowCount), false);
    std::vector<bool> columnUsed(size_t(columnCount), false);
    bool any = false;
    for (const SelectedCells::Span& span : cells.spans()) {
        bool visible = false;
        for (int column : span.columns) {
            // Hidden columns never enter the grid. The bounds checks here and on rows keep a range
            // that reaches past the model's present size from indexing outside the vectors.
            if (column < columnCount && !isColumnHidden(column))
                visible = columnUsed[size_t(column)] = true;
        }
        // A span with nothing but hidden columns adds no rows, otherwise the grid would hold rows
        // without a marked cell.
        if (!visible)
            continue;
        any = true;
        for (int row = span.range.top(); row <= span.range.bottom() && row < rowCount; ++row)
            rowUsed[size_t(row)] = true;
    }
    if (!any)
        return {};

    // Grid order is visual order.
    QVector<int> rows;
    for (int row = 0; row < rowCount; ++row) {
        if (rowUsed[size_t(row)])
            rows.append(row);
    }
    QVector<int> columns;
    for (int column = 0; column < columnCount; ++column) {
        if (columnUsed[size_t(column)])
            columns.append(column);
    }
    const auto byVisual = [](const QHeaderView* header) {
        return [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); };
    };
    // Without moved sections the ascending model order built above already is the visual order, so
    // the sort is needed only after a move.
    if (verticalHeader()->sectionsMoved())
        std::sort(rows.begin(), rows.end(), byVisual(verticalHeader()));
    if (horizontalHeader()->sectionsMoved())
        std::sort(columns.begin(), columns.end(), byVisual(horizontalHeader()));

    // The inverse of rows: it turns a model row into its grid row, with -1 for rows not in use.
    // Rows 2 and 5 give rowPlace[2] = 0 and rowPlace[5] = 1.
    std::vector<int> rowPlace(size_t(rowCount), -1);
    for (int i = 0; i < rows.size(); ++i)
        rowPlace[size_t(rows.at(i))] = i;
    std::vector<int> columnPlace(size_t(columnCount), -1);
    for (int j = 0; j < columns.size(); ++j)
        columnPlace[size_t(columns.at(j))] = j;

    SelectionGrid grid(viewModel, rows, columns);
    for (const SelectedCells::Span& span : cells.spans()) {
        for (int row = span.range.top(); row <= span.range.bottom() && row < rowCount; ++row) {
            for (int column : span.columns) {
                // The row needs no check of its own: a column passes only when it is visible, and
                // then the first pass has already taken in this span's rows.
                if (column < columnCount && columnPlace[size_t(column)] >= 0)
                    grid.mark(rowPlace[size_t(row)], columnPlace[size_t(column)]);
            }
        }
    }
    return grid;
}

bool DeviceTableView::pasteTarget(int width, int height, QList<QPersistentModelIndex>& rows, QVector<int>& columns)
{
    QAbstractItemModel* viewModel = model();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    // Columns first: the current cell may move once rows are added.
    const int firstColumn = horizontalHeader()->visualIndex(current.column());
    // Steps through visual positions, so moved columns are taken in the order seen on screen. A
    // block that runs past the last column loses its extra fields; only missing rows make the
    // method fail.
    for (int visual = firstColumn; visual < firstColumn + width && visual < viewModel->columnCount(); ++visual)
        columns.append(horizontalHeader()->logicalIndex(visual));

    const int rowCount = viewModel->rowCount();
    for (int row = current.row(); row < current.row() + height && row < rowCount; ++row)
        rows.append(QPersistentModelIndex(viewModel->index(row, 0)));
    // The model is asked for permission only when the block runs past the last row.
    if (rows.size() < height && viewModel->data(current, DeviceTableRole::canInsert).toBool()) {
        // Behind a sorting proxy an added row lands where its values sort:
        // take each one from the insertion notice, not from its position.
        QList<QPersistentModelIndex> added;
        // The lambda refers to the local list, so the connection has to end before that list goes
        // out of scope. It relies on the notice arriving while insertRow is still running, as a
        // direct connection in one thread does.
        const QMetaObject::Connection watch = connect(
            viewModel, &QAbstractItemModel::rowsInserted, this,
            [&added, viewModel](const QModelIndex& parent, int first, int last) {
                for (int row = first; row <= last && !parent.isValid(); ++row)
                    added.append(QPersistentModelIndex(viewModel->index(row, 0)));
            });
        // With 10 rows, the current row 8 and a block 4 high, rows 8 and 9 exist already and p
        // takes 10 and 11.
        for (int p = rowCount; p < current.row() + height; ++p) {
            added.clear();
            viewModel->insertRow(p);
            // A refused insertion leaves the list empty. The loop then stops, rows stays shorter
            // than height and the caller pastes nothing.
            if (added.size() != 1)
                break;
            rows.append(added.first());
        }
        disconnect(watch);
    }
    return rows.size() == height;
}

void DeviceTableView::selectRows(const QList<QPersistentModelIndex>& rows, const QVector<int>& columns)
{
    // One range per column and run of adjacent rows, as a block has.
    std::vector<int> positions;
    for (const QPersistentModelIndex& row : rows)
        positions.push_back(row.row());
    // Sorted because rows added behind a sorting proxy can land anywhere, and runs are found only
    // between neighbours. Positions 3, 4, 5 and 9 become the ranges 3 to 5 and 9 to 9 in each
    // column.
    std::sort(positions.begin(), positions.end());
    QItemSelection block;
    for (int column : columns) {
        for (size_t k = 0; k < positions.size();) {
            size_t end = k;
            while (end + 1 < positions.size() && positions[end + 1] == positions[end] + 1)
                ++end;
            block.append(QItemSelectionRange(model()->index(positions[k], column), model()->index(positions[end], column)));
            k = end + 1;
        }
    }
    // Select adds to what is selected already, so pasteTable clears the selection first.
    if (!block.isEmpty())
        selectionModel()->select(block, QItemSelectionModel::Select);
}

void DeviceTableView::copySelection(bool withHeader)
{
    const SelectionGrid grid = selectionGrid();
    QString text;
    for (int i = 0; i < grid.size(); ++i) {
        QStringList cells;
        for (int j = 0; j < grid.columnCount(); ++j) {
            const QModelIndex cell = grid.cell(i, j);
            QString value = cell.data(DeviceTableRole::copyText).toString();
            // The display value's type decides on the comma, since the copied value has been
            // turned into a string by now.
            if (cell.data(Qt::DisplayRole).userType() == QMetaType::Double)
                value = TabSeparatedText::withDecimalComma(value);
            cells.append(value);
        }
        if (i == 0 && withHeader) {
            QStringList headers;
            for (int j = 0; j < grid.columnCount(); ++j) {
                const QModelIndex cell = grid.cell(0, j);
                // A column whose first grid cell has no valid index gets an empty heading, which
                // keeps the later headings above their own fields.
                headers.append(cell.isValid()
                                   ? model()->headerData(cell.column(), Qt::Horizontal, Qt::DisplayRole).toString()
                                   : QString());
            }
            text += TabSeparatedText::line(headers);
        }
        text += TabSeparatedText::line(cells);
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// With at most one cell selected, the block spreads from the current cell; with more, it is cut to
// the selection. Both ways first settle the target cells, and one shared loop then writes them.
void DeviceTableView::pasteTable()
{
    QAbstractItemModel* viewModel = model();
    if (!viewModel || !selectionModel())
        return;
    Profiling::clear();
    Profiling::start(pasteSection);

    const QVector<QStringList> block = TabSeparatedText::parse(QApplication::clipboard()->text(QClipboard::Clipboard));
    const int height = block.size();
    // An empty block has height and width 0. pasteTarget then finds no columns, so the loop below
    // does not reach rows.first().
    const int width = height > 0 ? block.first().size() : 0;

    // The cells to write, row by row in the clipboard's order.
    QVector<QVector<QModelIndex>> targets;
    if (selectedCells().count() <= 1) {
        QList<QPersistentModelIndex> rows;
        QVector<int> columns;
        const bool fits = pasteTarget(width, height, rows, columns);
        selectionModel()->clearSelection();
        if (fits) {
            selectRows(rows, columns);
            // Only the visible columns that take a selection take a field.
            QVector<int> kept;
            for (int column : qAsConst(columns)) {
                // The flags in the first target row decide for the whole column.
                const Qt::ItemFlags flags = viewModel->flags(viewModel->index(rows.first().row(), column));
                if (!isColumnHidden(column) && (flags & Qt::ItemIsSelectable) && (flags & Qt::ItemIsEnabled))
                    kept.append(column);
            }
            for (const QPersistentModelIndex& row : qAsConst(rows)) {
                QVector<QModelIndex> cells;
                for (int column : qAsConst(kept))
                    cells.append(viewModel->index(row.row(), column));
                targets.append(cells);
            }
        }
    } else {
        const SelectionGrid grid = selectionGrid();
        for (int m = 0; m < height && m < grid.size(); ++m) {
            QVector<QModelIndex> cells;
            for (int n = 0; n < width && n < grid.columnCount(); ++n)
                cells.append(grid.cell(m, n));
            targets.append(cells);
        }
    }

    // The batch commands concern the model as a whole, hence the index that is not valid. There
    // must be no return between this call and endChanges, or the batch would stay open.
    viewModel->setData(QModelIndex(), QVariant(), DeviceTableRole::beginChanges);
    // The smaller size wins: three clipboard lines pasted over five selected rows write three rows
    // and leave two alone.
    for (int m = 0; m < height && m < targets.size(); ++m) {
        for (int n = 0; n < width && n < targets.at(m).size(); ++n) {
            const QModelIndex& cell = targets.at(m).at(n);
            // A skipped cell still uses up its field, so the fields after it stay in their own
            // columns.
            if (!isWritable(cell))
                continue;
            QVariant value = block.at(m).at(n);
            // Text is converted only where the cell holds a number at present; elsewhere the field
            // is written as it came.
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
