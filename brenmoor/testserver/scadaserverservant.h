/*
 * Answers status queries from the shared ServerState, with the skeleton as a template parameter so
 * both interface forms use one implementation.
 */
#pragma once

#include "brenmoor/testserver/serverstate.h"

// Liveness and redundancy, as SCADAServer (V1 form) or SCADAServerX2.
template <class Skeleton>
class ScadaServerServant : public Skeleton
{
public:
    explicit ScadaServerServant(ServerState &state) : state_(state) {}

    KORVEX_ORB::RedundanceStatus GetRedundanceStatus() override
    {
        state_.enter("GetRedundanceStatus");
        // Read on each call, so a "slave" or "master" command shows in the next answer.
        return state_.slave() ? KORVEX_ORB::RedundanceSlave : KORVEX_ORB::RedundanceMaster;
    }

    CORBA::Boolean CheckIsAlive() override
    {
        state_.enter("CheckIsAlive");
        return true;
    }

private:
    ServerState &state_;
};
