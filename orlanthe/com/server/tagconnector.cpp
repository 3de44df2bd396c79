#include "orlanthe/com/server/tagconnector.h"

CTagConnector::CTagConnector(IUnknown *outer)
    : ComObjectRoot(outer), events_(controllingUnknown(), DIID__ITagConnectorEvents)
{
}

IUnknown *CTagConnector::findInterface(REFIID iid)
{
    if (iid == IID_ITagConnector || iid == IID_IDispatch)
        return static_cast<ITagConnector *>(this);
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(this);
    return nullptr;
}

HRESULT CTagConnector::SubscribeOnTag(LONG, BSTR, VARIANT_BOOL *)
{
    return S_OK;
}

HRESULT CTagConnector::UnsubscribeTag(LONG, BSTR, VARIANT_BOOL *)
{
    return S_OK;
}

HRESULT CTagConnector::ActivateCollection(LONG)
{
    return S_OK;
}

HRESULT CTagConnector::DeactivateCollection(LONG)
{
    return S_OK;
}

HRESULT CTagConnector::GetChangedTags(LONG, LONG *TagCount, TComTagRefference2 **TagArray)
{
    // No batches reach the connector yet: the answer of an empty queue.
    if (!TagCount || !TagArray)
        return E_POINTER;
    *TagCount = 0;
    *TagArray = nullptr;
    return S_OK;
}

HRESULT CTagConnector::WriteTag(LONG, VARIANT, VARIANT_BOOL *ActionResult)
{
    if (ActionResult)
        *ActionResult = VARIANT_FALSE;
    return E_NOTIMPL;
}
