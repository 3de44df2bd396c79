#pragma once

#include "orlanthe/com/platform/iunknown.h"

class IConnectionPoint;

class IEnumConnectionPoints : public IUnknown
{
public:
    // Up to count points, each with a reference for the caller; S_FALSE
    // when fewer than count were left.
    virtual HRESULT Next(ULONG count, IConnectionPoint **points, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints **copy) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};
