#include "config/params/paramsmodelfilter.h"

#include "config/params/paramrole.h"

ParamsModelFilter::ParamsModelFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

bool ParamsModelFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // A group answers no hidden flag, which reads as 0: groups always stay.
    const QModelIndex index = sourceModel()->index(sourceRow, 1, sourceParent);
    return sourceModel()->data(index, ParamRole::paramHidden).toInt() == 0;
}
