#pragma once

#include "orlanthe/com/platform/iconnectionpoint.h"
#include "orlanthe/com/platform/idispatch.h"
#include "orlanthe/com/server/eventargument.h"

#include <mutex>
#include <vector>

// The one connection point of an object for its source dispinterface. It
// lives inside its object and counts references on it.
//
// Sinks are advised and unadvised on the host's threads while events fire
// on the connection's threads, so the list is locked; an event goes to a
// snapshot of the sinks, each held by a reference while it is called, and
// no lock is held during the calls, so a sink may advise or unadvise from
// inside its handler.
class ConnectionPoint final : public IConnectionPoint
{
public:
    // owner: the controlling IUnknown of the object that holds the point.
    ConnectionPoint(IUnknown *owner, REFIID source);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint &) = delete;
    ConnectionPoint &operator=(const ConnectionPoint &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID *iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer **container) override;
    HRESULT Advise(IUnknown *sink, DWORD *cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections **connections) override;

    // Calls the event on every sink advised when the call begins. Arguments
    // are given in declaration order. Returns the last sink's HRESULT (S_OK
    // without sinks); a sink's failure does not stop the others.
    HRESULT fire(DISPID event, const std::vector<EventArgument> &arguments);

    std::size_t connectionCount() const;

private:
    IUnknown *owner_;
    IID source_;
    mutable std::mutex mutex_;
    // A cookie is a place in this list plus one; an unadvised place stays
    // empty until a later Advise takes it.
    std::vector<IDispatch *> sinks_;
};
