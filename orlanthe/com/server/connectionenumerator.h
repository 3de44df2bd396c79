#pragma once

#include "orlanthe/com/platform/ienumconnections.h"
#include "orlanthe/com/server/comobjectroot.h"

#include <vector>

// The connections of a point as they stood when the enumerator was made;
// it holds a reference on each sink.
class ConnectionEnumerator final : public ComObjectRoot, public IEnumConnections
{
public:
    // Takes over the references in connections.
    static HRESULT create(std::vector<CONNECTDATA> connections, IEnumConnections **out);
    explicit ConnectionEnumerator(IUnknown *outer) : ComObjectRoot(outer) {}

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT Next(ULONG count, CONNECTDATA *connections, ULONG *fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumConnections **copy) override;

protected:
    IUnknown *findInterface(REFIID iid) override;
    void finalRelease() override;

private:
    std::vector<CONNECTDATA> connections_;
    std::size_t position_ = 0;
};
