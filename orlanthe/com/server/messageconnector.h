#pragma once

#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/connectionpoint.h"
#include "orlanthe/com/server/dispatchtables.h"
#include "orlanthe/com/server/singlepointcontainer.h"

// Coclass MessageConnector: IDispatch without members and a connection
// point for an event interface that has none; nothing fires it.
class CMessageConnector final : public ComObjectRoot, public DualInterface<IMessageConnector>, public SinglePointContainer
{
public:
    explicit CMessageConnector(IUnknown *outer);

    KORVEX_COM_DELEGATING_UNKNOWN

    ConnectionPoint &connectionPoint() override { return events_; }

protected:
    IUnknown *findInterface(REFIID iid) override;

private:
    ConnectionPoint events_;
};
