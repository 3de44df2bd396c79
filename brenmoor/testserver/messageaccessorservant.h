/*
 * Message counterpart of the tag accessor: calls go through enter() on the shared ServerState,
 * which also keeps the callback for "message" and "nomessages".
 */
#pragma once

#include "brenmoor/testserver/serverstate.h"

// The server's message accessor: remembers the client's callback and counts
// the liveness probes.
class MessageAccessorServant : public POA_KORVEX_ORB::MessageAccessor
{
public:
    explicit MessageAccessorServant(ServerState &state) : state_(state) {}

    void SendMessages(const KORVEX_ORB::SeqMessages &) override { state_.enter("SendMessages"); }

    void SetCallBack(KORVEX_ORB::CallBackMessageAccessor_ptr callback) override
    {
        state_.enter("MessageAccessor.SetCallBack");
        state_.setMessageCallback(callback);
        // Comes after the store, so a test that waits for this line can push messages right away.
        ServerState::printLine(CORBA::is_nil(callback) ? "SETCALLBACK messages nil"
                                                       : "SETCALLBACK messages");
    }

private:
    ServerState &state_;
};
