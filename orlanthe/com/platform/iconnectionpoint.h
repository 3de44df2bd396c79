/*
 * Declares the interface through which a client connects a sink: Advise hands out a cookie, and
 * Unadvise takes it to end that connection.
 */
#pragma once

#include "orlanthe/com/platform/iunknown.h"

class IConnectionPointContainer;
class IEnumConnections;

class IConnectionPoint : public IUnknown
{
public:
    virtual HRESULT GetConnectionInterface(IID *iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **container) = 0;
    virtual HRESULT Advise(IUnknown *sink, DWORD *cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections **connections) = 0;

protected:
    ~IConnectionPoint() = default;
};
