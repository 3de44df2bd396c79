/*
 * Hands out class objects through the creator function it was built with, and ties one module lock
 * to its own reference count.
 */
#include "orlanthe/com/server/classfactory.h"

#include "orlanthe/com/server/orlanthemodule.h"

HRESULT ClassFactory::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory)
        return E_NOINTERFACE;
    *out = static_cast<IClassFactory *>(this);
    AddRef();
    return S_OK;
}

ULONG ClassFactory::AddRef()
{
    const ULONG count = ++refs_;
    // Only the step from 1 to 2 takes the lock: with three outside references the count is 4, yet
    // the factory holds one lock, which Release gives back when the count returns to 1.
    if (count == 2)
        COrlantheModule::instance().lock();
    return count;
}

ULONG ClassFactory::Release()
{
    const ULONG left = --refs_;
    if (left == 1)
        COrlantheModule::instance().unlock();
    else if (left == 0)
        delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown *outer, REFIID iid, void **out)
{
    return creator_(outer, iid, out);
}

HRESULT ClassFactory::LockServer(BOOL lock)
{
    if (lock)
        COrlantheModule::instance().lock();
    else
        COrlantheModule::instance().unlock();
    return S_OK;
}
