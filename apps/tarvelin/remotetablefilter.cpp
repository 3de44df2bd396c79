/*
 * Keeps the source rows whose link cell, read as a number, equals the filter id, and filters again
 * only when column or id changes.
 */
#include "apps/tarvelin/remotetablefilter.h"

void RemoteTableFilter::setFilter(int column, int id)
{
    if (column == m_filterColumn && id == m_filterId)
        return;
    m_filterColumn = column;
    m_filterId = id;
    invalidateFilter();
}

bool RemoteTableFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filterColumn < 1)
        return true;
    const QModelIndex cell = sourceModel()->index(sourceRow, m_filterColumn, sourceParent);
    // Text that is no number reads as 0.
    return sourceModel()->data(cell, Qt::DisplayRole).toInt() == m_filterId;
}
