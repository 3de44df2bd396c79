#pragma once

#include <QItemSelection>
#include <QList>
#include <QModelIndex>
#include <QVector>

// The selected cells of a selection model, read from its ranges in the
// order QItemSelectionModel::selectedIndexes() lists them (range by range,
// row by row, left to right), without building that list: a whole-table
// selection of a large table is one range, and listing it would ask the
// model for the flags of every cell.
//
// The table models decide selectability and check boxes by column (by the
// column's field), so the top cell of a range's column answers for the
// whole column of that range: the model is asked once per range column.
class SelectedCells
{
public:
    explicit SelectedCells(const QItemSelection& selection);

    bool isEmpty() const { return m_spans.isEmpty(); }
    // How many cells selectedIndexes() would list.
    qint64 count() const;
    // The first cell selectedIndexes() would list; invalid when none.
    QModelIndex first() const;
    // True when a selected cell has a check box (a valid check state).
    // Asked once: whether a column has check boxes does not change with
    // its values.
    bool anyHasCheckState() const;
    // The first selected cell of each selected row, rows in the order of
    // their first cell in the list.
    QList<QModelIndex> rowLeaders(int rowCount) const;

    // Calls visit(index) for every selected cell, in list order.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const Span& span : m_spans) {
            for (int row = span.range.top(); row <= span.range.bottom(); ++row) {
                const QModelIndex leader = span.range.topLeft().sibling(row, span.range.left());
                for (int column : span.columns)
                    visit(leader.sibling(row, column));
            }
        }
    }

    // One range with the columns in it whose cells can be selected.
    struct Span
    {
        QItemSelectionRange range;
        QVector<int> columns;
    };
    const QVector<Span>& spans() const { return m_spans; }

private:
    QVector<Span> m_spans;
    mutable int m_anyCheckState = -1; // not asked yet
};
