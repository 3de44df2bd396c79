#pragma once

#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/connectionpoint.h"
#include "orlanthe/com/server/dispatchtables.h"
#include "orlanthe/com/server/singlepointcontainer.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

class CTagConnector;

// Coclass KorvexObject: the host's handle on the process's connection. It
// carries a TagConnector as an aggregated inner object and answers
// ITagConnector through it; its own IDispatch is that of IKorvexObject.
class CKorvexObject final : public ComObjectRoot, public DualInterface<IKorvexObject>, public SinglePointContainer
{
public:
    explicit CKorvexObject(IUnknown *outer);

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT AddPLC_IP(BSTR IP) override;
    HRESULT StartPLCConnection() override;
    HRESULT ConnectToMasterOnly(VARIANT_BOOL flag) override;
    HRESULT SetCorbaInitPort(LONG port) override;
    HRESULT StopPLCConnection() override;

    // The point for _IKorvexObjectEvents.
    ConnectionPoint &connectionPoint() override { return events_; }
    // The inner connector, for pushing batches.
    CTagConnector *tagConnector() const { return connector_; }

protected:
    HRESULT finalConstruct() override;
    void finalRelease() override;
    IUnknown *findInterface(REFIID iid) override;
    HRESULT queryDelegated(REFIID iid, void **out) override;

private:
    // What the connection's slots hold instead of this object: they may run
    // on other threads after this object is gone.
    struct HandlerState;

    void dropSubscriptions();

    ConnectionPoint events_;
    std::shared_ptr<HandlerState> handlers_;
    // Every subscription this object made; all are dropped at release.
    std::vector<boost::signals2::connection> connections_;
    // Whether this object has raised the connection's user count.
    bool counted_ = false;
    // The inner object's own IUnknown (its only counted reference) and a
    // plain pointer to it.
    IUnknown *connectorUnknown_ = nullptr;
    CTagConnector *connector_ = nullptr;
};
