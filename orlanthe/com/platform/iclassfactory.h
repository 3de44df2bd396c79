/*
 * Declares the interface that creates objects, requested by IID, and locks their server.
 */
#pragma once

#include "orlanthe/com/platform/iunknown.h"

class IClassFactory : public IUnknown
{
public:
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};
