#include "orlanthe/com/server/korvexobject.h"

#include "orlanthe/com/server/tagconnector.h"

CKorvexObject::CKorvexObject(IUnknown *outer)
    : ComObjectRoot(outer), events_(controllingUnknown(), DIID__IKorvexObjectEvents)
{
}

HRESULT CKorvexObject::finalConstruct()
{
    IUnknown *inner = nullptr;
    if (FAILED(ComObjectRoot::createInstance<CTagConnector>(controllingUnknown(), IID_IUnknown,
                                                            reinterpret_cast<void **>(&inner))))
        return E_FAIL;
    connectorUnknown_ = inner;
    // The inner object answers for this one; its interface pointers count
    // on us, so the plain pointer is taken without a reference.
    ITagConnector *connector = nullptr;
    if (FAILED(inner->QueryInterface(IID_ITagConnector, reinterpret_cast<void **>(&connector))))
        return E_FAIL;
    connector_ = static_cast<CTagConnector *>(connector);
    connector->Release();
    return S_OK;
}

void CKorvexObject::finalRelease()
{
    if (connectorUnknown_)
        connectorUnknown_->Release();
    connectorUnknown_ = nullptr;
    connector_ = nullptr;
}

IUnknown *CKorvexObject::findInterface(REFIID iid)
{
    if (iid == IID_IKorvexObject || iid == IID_IDispatch)
        return static_cast<IKorvexObject *>(this);
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(this);
    return nullptr;
}

HRESULT CKorvexObject::queryDelegated(REFIID iid, void **out)
{
    if (iid == IID_ITagConnector && connectorUnknown_)
        return connectorUnknown_->QueryInterface(iid, out);
    return E_NOINTERFACE;
}

HRESULT CKorvexObject::AddPLC_IP(BSTR)
{
    return E_NOTIMPL;
}

HRESULT CKorvexObject::StartPLCConnection()
{
    return E_NOTIMPL;
}

HRESULT CKorvexObject::ConnectToMasterOnly(VARIANT_BOOL)
{
    return E_NOTIMPL;
}

HRESULT CKorvexObject::SetCorbaInitPort(LONG)
{
    return E_NOTIMPL;
}

HRESULT CKorvexObject::StopPLCConnection()
{
    return E_NOTIMPL;
}
