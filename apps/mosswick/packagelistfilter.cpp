/*
 * Decides which package rows are shown, by column 0 of the source model or by one flag shared by
 * all filters; setting the flag does not make an existing filter look at its rows again, so it
 * belongs before the list is built.
 */
#include "apps/mosswick/packagelistfilter.h"

#include "config/model/devicetablerole.h"

#include <atomic>

namespace {
std::atomic<bool> g_showAll{false};
}

void PackageListFilter::setShowAll(bool on)
{
    g_showAll = on;
}

bool PackageListFilter::showAll()
{
    return g_showAll;
}

bool PackageListFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (g_showAll)
        return true;
    const QModelIndex visible = sourceModel()->index(sourceRow, 0, sourceParent);
    // Text that is not a number converts to 0, so such a row is hidden.
    return sourceModel()->data(visible, DeviceTableRole::copyText).toInt() == 1;
}
