/*
 * Condenses a Qt selection into spans, each a range with those of its columns that are selectable
 * and enabled. The constructor settles the spans and the other methods only read them, so a
 * whole-table selection stays small however many rows it has. A span is kept only with at least
 * one column, which is why first and rowLeaders can take columns.first() unchecked.
 */
#include "widgets/table/selectedcells.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <vector>

SelectedCells::SelectedCells(const QItemSelection& selection)
{
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || !range.model())
            continue;
        Span span{range, {}};
        for (int column = range.left(); column <= range.right(); ++column) {
            // The top row's flags stand for the column's whole height.
            const Qt::ItemFlags flags = range.model()->flags(range.topLeft().sibling(range.top(), column));
            if ((flags & Qt::ItemIsSelectable) && (flags & Qt::ItemIsEnabled))
                span.columns.append(column);
        }
        if (!span.columns.isEmpty())
            m_spans.append(span);
    }
}

qint64 SelectedCells::count() const
{
    qint64 cells = 0;
    for (const Span& span : m_spans)
        cells += qint64(span.range.height()) * span.columns.size();
    return cells;
}

QModelIndex SelectedCells::first() const
{
    if (m_spans.isEmpty())
        return QModelIndex();
    const Span& span = m_spans.first();
    return span.range.topLeft().sibling(span.range.top(), span.columns.first());
}

bool SelectedCells::anyHasCheckState() const
{
    // A negative value means not worked out yet; the answer is then kept as 0 or 1.
    if (m_anyCheckState < 0) {
        m_anyCheckState = 0;
        for (const Span& span : m_spans) {
            for (int column : span.columns) {
                if (span.range.topLeft().sibling(span.range.top(), column).data(Qt::CheckStateRole).isValid())
                    m_anyCheckState = 1;
            }
        }
    }
    return m_anyCheckState == 1;
}

QList<QModelIndex> SelectedCells::rowLeaders(int rowCount) const
{
    QList<QModelIndex> leaders;
    std::vector<bool> seen(size_t(std::max(rowCount, 0)), false);
    for (const Span& span : m_spans) {
        for (int row = span.range.top(); row <= span.range.bottom() && row < rowCount; ++row) {
            // A row covered by several spans is listed once, under the first span that reaches it.
            if (seen[size_t(row)])
                continue;
            seen[size_t(row)] = true;
            leaders.append(span.range.topLeft().sibling(row, span.columns.first()));
        }
    }
    return leaders;
}
