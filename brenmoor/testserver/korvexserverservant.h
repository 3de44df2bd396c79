#pragma once

#include "brenmoor/testserver/serverstate.h"

// The tag service, as KorvexServer ("TagSync", and the V1 locator's answer)
// or as KorvexServerV2 ("TagSyncV2"); both hand out the same accessor.
template <class Skeleton>
class KorvexServerServant : public Skeleton
{
public:
    KorvexServerServant(ServerState &state, KORVEX_ORB::ItemsAccessor_ptr accessor)
        : state_(state), accessor_(KORVEX_ORB::ItemsAccessor::_duplicate(accessor))
    {
    }

    KORVEX_ORB::ItemsAccessor_ptr GetItemsInterface() override
    {
        state_.enter("GetItemsInterface");
        return KORVEX_ORB::ItemsAccessor::_duplicate(accessor_.in());
    }

private:
    ServerState &state_;
    KORVEX_ORB::ItemsAccessor_var accessor_;
};
