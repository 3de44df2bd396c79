#pragma once

#include <QSortFilterProxyModel>

// Hides the packages the server marks invisible: a row passes when its
// column 0 ("is_visible") copies as 1. With the program-wide debug switch
// on (the setting "DEBUG"), every row passes.
class PackageListFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static void setShowAll(bool on);
    static bool showAll();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
