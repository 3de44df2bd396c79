#pragma once

#include "orlanthe/com/platform/iunknown.h"

// The error a method left for its caller beside its HRESULT.
class IErrorInfo : public IUnknown
{
public:
    virtual HRESULT GetGUID(GUID *guid) = 0;
    virtual HRESULT GetSource(BSTR *source) = 0;
    virtual HRESULT GetDescription(BSTR *description) = 0;
    virtual HRESULT GetHelpFile(BSTR *helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD *helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};
