#pragma once

#include "orlanthe/com/platform/iunknown.h"

#include <atomic>
#include <new>

// The common base of every object of the module: the reference count, the
// identity (the inner, non-delegating IUnknown) and aggregation. An object
// made with an outer object sends AddRef, Release and QueryInterface of its
// interfaces to the outer one; only its inner IUnknown answers for itself.
//
// Counts are atomic: events fire on the connection's threads and take and
// drop references to objects that the host's thread uses at the same time.
// Each live object holds one lock on the module.
class ComObjectRoot
{
public:
    // The object's QueryInterface for iid, or CLASS_E_NOAGGREGATION when an
    // outer object asks for anything but IUnknown.
    template <class T>
    static HRESULT createInstance(IUnknown *outer, REFIID iid, void **out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer && iid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        T *object = new (std::nothrow) T(outer);
        if (!object)
            return E_OUTOFMEMORY;
        ComObjectRoot *root = object;
        // A reference of our own while the object completes, so that its
        // construction may hand itself around without dying.
        root->inner_.AddRef();
        HRESULT hr = root->finalConstruct();
        if (SUCCEEDED(hr))
            hr = root->inner_.QueryInterface(iid, out);
        root->inner_.Release();
        return hr;
    }

    IUnknown *innerUnknown() { return &inner_; }
    // The outer object when aggregated, else the inner IUnknown.
    IUnknown *controllingUnknown() { return outer_ ? outer_ : &inner_; }

protected:
    explicit ComObjectRoot(IUnknown *outer);
    virtual ~ComObjectRoot();

    // Creation steps that may fail (the object is then destroyed).
    virtual HRESULT finalConstruct() { return S_OK; }
    // Steps before destruction, while the object is still whole.
    virtual void finalRelease() {}
    // One of the object's own interfaces (not IUnknown), or null.
    virtual IUnknown *findInterface(REFIID iid) = 0;
    // An interface another object answers for this one (aggregation);
    // the default answers none.
    virtual HRESULT queryDelegated(REFIID iid, void **out);

    // A reference on this object unless its count has already reached 0
    // (it is being destroyed); for threads that hold only a plain pointer
    // that the object clears under a lock of their own in finalRelease.
    bool tryAddRef();
    ULONG releaseOwn() { return inner_.Release(); }

    HRESULT delegatedQueryInterface(REFIID iid, void **out) { return controllingUnknown()->QueryInterface(iid, out); }
    ULONG delegatedAddRef() { return controllingUnknown()->AddRef(); }
    ULONG delegatedRelease() { return controllingUnknown()->Release(); }

private:
    class Inner final : public IUnknown
    {
    public:
        explicit Inner(ComObjectRoot &owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID iid, void **out) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        ComObjectRoot &owner_;
    };

    std::atomic<ULONG> refs_{0};
    IUnknown *outer_;
    Inner inner_;
};

// The IUnknown methods of every interface of a class derived from
// ComObjectRoot: all go to the controlling IUnknown.
#define KORVEX_COM_DELEGATING_UNKNOWN                                                    \
    HRESULT QueryInterface(REFIID iid, void **out) override                              \
    {                                                                                    \
        return delegatedQueryInterface(iid, out);                                        \
    }                                                                                    \
    ULONG AddRef() override { return delegatedAddRef(); }                                \
    ULONG Release() override { return delegatedRelease(); }
