#include "orlanthe/com/server/comobjectroot.h"

#include "orlanthe/com/server/orlanthemodule.h"

ComObjectRoot::ComObjectRoot(IUnknown *outer)
    : outer_(outer), inner_(*this)
{
    COrlantheModule::instance().lock();
}

ComObjectRoot::~ComObjectRoot()
{
    COrlantheModule::instance().unlock();
}

HRESULT ComObjectRoot::queryDelegated(REFIID, void **)
{
    return E_NOINTERFACE;
}

HRESULT ComObjectRoot::Inner::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
        *out = this;
        AddRef();
        return S_OK;
    }
    if (IUnknown *found = owner_.findInterface(iid)) {
        // Through the interface, so that an aggregated object counts on
        // its outer object.
        found->AddRef();
        *out = found;
        return S_OK;
    }
    return owner_.queryDelegated(iid, out);
}

bool ComObjectRoot::tryAddRef()
{
    // Final release parks the count at 1 << 30; at or above that, or at 0,
    // the object is going.
    ULONG count = refs_.load();
    while (count != 0 && count < (1u << 29)) {
        if (refs_.compare_exchange_weak(count, count + 1))
            return true;
    }
    return false;
}

ULONG ComObjectRoot::Inner::AddRef()
{
    return ++owner_.refs_;
}

ULONG ComObjectRoot::Inner::Release()
{
    const ULONG left = --owner_.refs_;
    if (left == 0) {
        // References taken and dropped during the final steps must not
        // bring the count to zero a second time.
        owner_.refs_ = 1u << 30;
        owner_.finalRelease();
        delete &owner_;
    }
    return left;
}
