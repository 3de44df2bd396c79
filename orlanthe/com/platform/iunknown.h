#pragma once

#include "orlanthe/com/platform/guid.h"

// The root of every interface: identity, interface lookup and the reference
// count. Interfaces are abstract classes whose virtual tables stand for the
// COM virtual tables; both sides of the module boundary are built by the
// same compiler, so the layout agrees.
class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects die through Release, never through a pointer to an interface.
    ~IUnknown() = default;
};
