/*
 * Operations report to the shared ServerState through enter() first, and the callback a client
 * registers is kept there for CommandRunner's "tags" command.
 */
#pragma once

#include "brenmoor/testserver/serverstate.h"

// The server's tag accessor: remembers the client's callback and counts
// the liveness probes.
class ItemsAccessorServant : public POA_KORVEX_ORB::ItemsAccessor
{
public:
    explicit ItemsAccessorServant(ServerState &state) : state_(state) {}

    KORVEX_ORB::SeqTagsValue *GetTags(const KORVEX_ORB::SeqLong &) override
    {
        state_.enter("GetTags");
        // The caller takes ownership, so each call needs a new sequence.
        return new KORVEX_ORB::SeqTagsValue;
    }

    void SetCallBack(KORVEX_ORB::CallBackItemsAccessor_ptr callback) override
    {
        state_.enter("ItemsAccessor.SetCallBack");
        state_.setItemsCallback(callback);
        // Printed after the callback is stored, so a test may push once it reads this.
        ServerState::printLine(CORBA::is_nil(callback) ? "SETCALLBACK items nil" : "SETCALLBACK items");
    }

private:
    ServerState &state_;
};
