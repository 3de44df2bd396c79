/*
 * Hands every client a reference to the one message accessor it was built with.
 */
#pragma once

#include "brenmoor/testserver/serverstate.h"

class MessageServerServant : public POA_KORVEX_ORB::MessageServer
{
public:
    MessageServerServant(ServerState &state, KORVEX_ORB::MessageAccessor_ptr accessor)
        : state_(state), accessor_(KORVEX_ORB::MessageAccessor::_duplicate(accessor))
    {
    }

    KORVEX_ORB::MessageAccessor_ptr GetMessagesInterface() override
    {
        state_.enter("GetMessagesInterface");
        /* The returned reference is released after the reply, so accessor_ must keep its own. */
        return KORVEX_ORB::MessageAccessor::_duplicate(accessor_.in());
    }

private:
    ServerState &state_;
    KORVEX_ORB::MessageAccessor_var accessor_;
};
