#pragma once

#include <QSortFilterProxyModel>

// Shows only the rows of a detail table that belong to the master's current
// row: those whose link column holds the master's id. A column below 1
// shows every row (the first column is a table's own id, never a link).
class RemoteTableFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilter(int column, int id);
    int filterColumn() const { return m_filterColumn; }
    int filterId() const { return m_filterId; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_filterColumn = -1;
    int m_filterId = -1;
};
