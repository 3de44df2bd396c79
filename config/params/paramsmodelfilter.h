#pragma once

#include <QSortFilterProxyModel>

// Hides the parameters whose field is marked hidden; groups stay.
class ParamsModelFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ParamsModelFilter(QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
