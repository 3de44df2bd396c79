#pragma once

#include "orlanthe/com/platform/iunknown.h"

struct CONNECTDATA
{
    IUnknown *pUnk;
    DWORD dwCookie;
};

class IEnumConnections : public IUnknown
{
public:
    // Up to count connections; each pUnk carries a reference for the caller.
    // S_FALSE when fewer than count were left.
    virtual HRESULT Next(ULONG count, CONNECTDATA *connections, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections **copy) = 0;

protected:
    ~IEnumConnections() = default;
};
