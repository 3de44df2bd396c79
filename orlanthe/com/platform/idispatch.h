#pragma once

#include "orlanthe/com/platform/iunknown.h"
#include "orlanthe/com/platform/variant.h"

class ITypeInfo;

// Arguments of IDispatch::Invoke, last argument first.
struct DISPPARAMS
{
    VARIANTARG *rgvarg;
    DISPID *rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// What a failed method reports through Invoke (DISP_E_EXCEPTION). The
// strings belong to the caller once Invoke returns.
struct EXCEPINFO
{
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void *pvReserved;
    void *pfnDeferredFillIn;
    HRESULT scode;
};

// Late-bound calls by name and DISPID.
class IDispatch : public IUnknown
{
public:
    virtual HRESULT GetTypeInfoCount(UINT *count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID locale, DISPID *ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                           VARIANT *result, EXCEPINFO *exception, UINT *argumentError) = 0;

protected:
    ~IDispatch() = default;
};
