#pragma once

#include "orlanthe/com/platform/iclassfactory.h"

#include <atomic>

// The standard factory of one class. The module holds the first reference
// for as long as it is loaded; every further reference locks the module,
// so that a host holding a factory keeps the library loaded.
class ClassFactory final : public IClassFactory
{
public:
    using Creator = HRESULT (*)(IUnknown *outer, REFIID iid, void **out);

    explicit ClassFactory(Creator creator) : creator_(creator) {}

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override;
    HRESULT LockServer(BOOL lock) override;

private:
    ~ClassFactory() = default;

    Creator creator_;
    std::atomic<ULONG> refs_{1};
};
