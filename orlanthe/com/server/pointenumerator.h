#pragma once

#include "orlanthe/com/platform/ienumconnectionpoints.h"
#include "orlanthe/com/server/comobjectroot.h"

// Enumerates the single connection point of a container; the reference it
// holds on the point keeps the container alive.
class PointEnumerator final : public ComObjectRoot, public IEnumConnectionPoints
{
public:
    static HRESULT create(IConnectionPoint *point, IEnumConnectionPoints **out);
    explicit PointEnumerator(IUnknown *outer) : ComObjectRoot(outer) {}

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT Next(ULONG count, IConnectionPoint **points, ULONG *fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumConnectionPoints **copy) override;

protected:
    IUnknown *findInterface(REFIID iid) override;
    void finalRelease() override;

private:
    IConnectionPoint *point_ = nullptr;
    bool done_ = false;
};
