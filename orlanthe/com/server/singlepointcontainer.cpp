/*
 * Answers a host's search for event sources from the one point the derived object supplies, either
 * through an enumerator or by matching its IID.
 */
#include "orlanthe/com/server/singlepointcontainer.h"

#include "orlanthe/com/server/pointenumerator.h"

HRESULT SinglePointContainer::EnumConnectionPoints(IEnumConnectionPoints **points)
{
    if (!points)
        return E_POINTER;
    *points = nullptr;
    return PointEnumerator::create(&connectionPoint(), points);
}

HRESULT SinglePointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint **point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    IID source;
    connectionPoint().GetConnectionInterface(&source);
    if (iid != source)
        return CONNECT_E_NOCONNECTION;
    *point = &connectionPoint();
    (*point)->AddRef();
    // The caller owns the reference just added and must release it.
    return S_OK;
}
