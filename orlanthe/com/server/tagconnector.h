#pragma once

#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/connectionpoint.h"
#include "orlanthe/com/server/dispatchtables.h"
#include "orlanthe/com/server/singlepointcontainer.h"

// Coclass TagConnector: the host's road to changed tags and tag writes. It
// stands alone or as the inner object of a KorvexObject.
class CTagConnector final : public ComObjectRoot, public DualInterface<ITagConnector>, public SinglePointContainer
{
public:
    explicit CTagConnector(IUnknown *outer);

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT SubscribeOnTag(LONG CollectionID, BSTR Ident, VARIANT_BOOL *ActionResult) override;
    HRESULT UnsubscribeTag(LONG CollectionID, BSTR Ident, VARIANT_BOOL *ActionResult) override;
    HRESULT ActivateCollection(LONG CollectionID) override;
    HRESULT DeactivateCollection(LONG CollectionID) override;
    HRESULT GetChangedTags(LONG CollectionID, LONG *TagCount, TComTagRefference2 **TagArray) override;
    HRESULT WriteTag(LONG Unique, VARIANT Value, VARIANT_BOOL *ActionResult) override;

    // The point for _ITagConnectorEvents; nothing fires it.
    ConnectionPoint &connectionPoint() override { return events_; }

protected:
    IUnknown *findInterface(REFIID iid) override;

private:
    ConnectionPoint events_;
};
