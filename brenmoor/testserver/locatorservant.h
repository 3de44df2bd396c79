#pragma once

#include "brenmoor/testserver/serverstate.h"

#include <map>
#include <string>

// The locator under the object key "KorvexIORLocator", in the V1 form
// (Skeleton = KorvexIORLocator: the three Get*IOR operations). `services`
// maps a service name to the IOR text of its object; a service that is
// switched off is absent and answers the empty text.
template <class Skeleton>
class LocatorServant : public Skeleton
{
public:
    LocatorServant(ServerState &state, std::map<std::string, std::string> services)
        : state_(state), services_(std::move(services))
    {
    }

    char *GetKorvexServerIOR() override { return answer("GetKorvexServerIOR", "TagSync"); }
    char *GetMessageServerIOR() override { return answer("GetMessageServerIOR", "MessageServer"); }
    char *GetSCADAServerIOR() override { return answer("GetSCADAServerIOR", "SCADAServer"); }

protected:
    char *answer(const char *operation, const std::string &service)
    {
        state_.enter(operation);
        auto it = services_.find(service);
        return CORBA::string_dup(it == services_.end() ? "" : it->second.c_str());
    }

    ServerState &state_;

private:
    const std::map<std::string, std::string> services_;
};

// The V2 form: the V1 operations, the version and the lookup by name.
class LocatorServantV2 : public LocatorServant<POA_KORVEX_ORB::KorvexIORLocatorX2>
{
public:
    LocatorServantV2(ServerState &state, std::map<std::string, std::string> services, std::string version)
        : LocatorServant(state, std::move(services)), version_(std::move(version))
    {
    }

    char *KorvexVersion() override
    {
        state_.enter("KorvexVersion");
        return CORBA::string_dup(version_.c_str());
    }

    char *GetServiceIOR(const char *service) override { return answer("GetServiceIOR", service ? service : ""); }

private:
    const std::string version_;
};
