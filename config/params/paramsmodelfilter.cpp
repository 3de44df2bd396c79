#include "config/params/paramsmodelfilter.h"

#include "config/model/devicetablerole.h"

ParamsModelFilter::ParamsModelFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

bool ParamsModelFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // A group answers no hidden flag, which reads as 0: groups always stay.
    const QModelIndex index = sourceModel()->index(sourceRow, 1, sourceParent);
    return sourceModel()->data(index, DeviceTableRole::paramHidden).toInt() == 0;
}
