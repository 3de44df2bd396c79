// A CORBA server for the connection library's tests: the locator under the
// object key "KorvexIORLocator" at the given address and port, in V2 or V1
// form, with the services the command line switches on. It accepts
// bidirectional GIOP unless told not to, so the callbacks it pushes travel
// over the client's own connection. It prints "READY <port>" once it listens, reports
// SetCallBack calls, and runs line commands from standard input (see
// commandrunner.h); the end of standard input ends it, so it never outlives
// the test that started it.

#include "brenmoor/bidirpoa.h"
#include "brenmoor/testserver/commandrunner.h"
#include "brenmoor/testserver/iiopaddress.h"
#include "brenmoor/testserver/itemsaccessorservant.h"
#include "brenmoor/testserver/korvexserverservant.h"
#include "brenmoor/testserver/locatorservant.h"
#include "brenmoor/testserver/messageaccessorservant.h"
#include "brenmoor/testserver/messageserverservant.h"
#include "brenmoor/testserver/scadaserverservant.h"
#include "brenmoor/testserver/serveroptions.h"


#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The port the ORB listens on, read from the locator's own reference.
int listeningPort(CORBA::Object_ptr reference)
{
    int port = -1;
    std::string key;
    return iiopAddress(reference, port, key) ? port : -1;
}

template <class Servant>
std::string activate(CORBA::ORB_ptr orb, PortableServer::POA_ptr poa, Servant *servant)
{
    PortableServer::ObjectId_var id = poa->activate_object(servant);
    servant->_remove_ref(); // the POA holds it from here
    CORBA::Object_var reference = poa->id_to_reference(id);
    CORBA::String_var text = orb->object_to_string(reference);
    return text.in();
}

} // namespace

int main(int argc, char **argv)
{
    ServerOptions options;
    std::string error;
    switch (options.parse(argc, argv, error)) {
    case 1:
        std::fputs(ServerOptions::usage(), stdout);
        return 0;
    case 2:
        std::fprintf(stderr, "korvex_corba_test_server: %s\n%s", error.c_str(), ServerOptions::usage());
        return 2;
    default:
        break;
    }
    std::signal(SIGPIPE, SIG_IGN);

    const std::string endPoint = "giop:tcp:" + options.address + ":"
                                 + (options.port ? std::to_string(options.port) : std::string());
    // A server without bidirectional GIOP calls back over connections of
    // its own, from whichever of its addresses reaches the client's.
    const char *bidir = options.callbacksConnect ? "0" : "1";
    const char *rule = options.callbacksConnect ? "* unix,tcp" : "* unix,tcp,bidir";
    const char *orbOptions[][2] = {{"endPoint", endPoint.c_str()},
                                   {"acceptBiDirectionalGIOP", bidir},
                                   {"serverTransportRule", rule},
                                   {"clientTransportRule", rule},
                                   {nullptr, nullptr}};
    int orbArgc = 1;
    CORBA::ORB_var orb;
    try {
        orb = CORBA::ORB_init(orbArgc, argv, "omniORB4", orbOptions);
    } catch (const CORBA::Exception &e) {
        std::fprintf(stderr, "korvex_corba_test_server: cannot listen on %s: %s\n", endPoint.c_str(), e._name());
        return 1;
    }

    ServerState state;
    state.setSlave(options.slave);
    CommandRunner runner(state);
    try {
        CORBA::Object_var rootObject = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
        PortableServer::POA_var bidir = Korvex::createBidirPoa(orb, root);
        CORBA::Object_var insObject = orb->resolve_initial_references("omniINSPOA");
        PortableServer::POA_var ins = PortableServer::POA::_narrow(insObject);

        std::map<std::string, std::string> services;
        auto items = new ItemsAccessorServant(state);
        const std::string itemsIor = activate(orb, bidir, items);
        CORBA::Object_var itemsObject = orb->string_to_object(itemsIor.c_str());
        KORVEX_ORB::ItemsAccessor_var itemsRef = KORVEX_ORB::ItemsAccessor::_narrow(itemsObject);

        services["TagSync"] = activate(orb, bidir, new KorvexServerServant<POA_KORVEX_ORB::KorvexServer>(state, itemsRef));
        if (!options.v1 && options.has("TagSyncV2"))
            services["TagSyncV2"] =
                activate(orb, bidir, new KorvexServerServant<POA_KORVEX_ORB::KorvexServerV2>(state, itemsRef));
        if (options.v1)
            services["SCADAServer"] = activate(orb, bidir, new ScadaServerServant<POA_KORVEX_ORB::SCADAServer>(state));
        else
            services["SCADAServer"] = activate(orb, bidir, new ScadaServerServant<POA_KORVEX_ORB::SCADAServerX2>(state));
        if (options.has("MessageServer")) {
            CORBA::Object_var accessorObject =
                orb->string_to_object(activate(orb, bidir, new MessageAccessorServant(state)).c_str());
            KORVEX_ORB::MessageAccessor_var accessor = KORVEX_ORB::MessageAccessor::_narrow(accessorObject);
            services["MessageServer"] = activate(orb, bidir, new MessageServerServant(state, accessor));
        }
        if (!options.v1 && options.has("KorvexTool"))
            services["KorvexTool"] = activate(orb, bidir, new POA_KORVEX_ORB::KorvexTools);
        if (!options.v1 && options.has("OPCClient"))
            services["OPCClient"] = activate(orb, bidir, new POA_KORVEX_ORB::KorvexOPCProtocol);

        PortableServer::ObjectId_var locatorId = PortableServer::string_to_ObjectId("KorvexIORLocator");
        PortableServer::ServantBase *locator = nullptr;
        if (options.v1)
            locator = new LocatorServant<POA_KORVEX_ORB::KorvexIORLocator>(state, services);
        else
            locator = new LocatorServantV2(state, services, options.version);
        ins->activate_object_with_id(locatorId, locator);
        locator->_remove_ref();

        PortableServer::POAManager_var rootManager = root->the_POAManager();
        rootManager->activate();
        PortableServer::POAManager_var insManager = ins->the_POAManager();
        insManager->activate();

        CORBA::Object_var locatorRef = ins->id_to_reference(locatorId);
        ServerState::printLine("READY " + std::to_string(listeningPort(locatorRef)));
    } catch (const CORBA::Exception &e) {
        std::fprintf(stderr, "korvex_corba_test_server: set-up failed: %s\n", e._name());
        orb->destroy();
        return 1;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!runner.run(line))
            break;
    }

    // Hung calls must return before the ORB can finish its shutdown.
    state.beginExit();
    try {
        orb->shutdown(true);
        orb->destroy();
    } catch (const CORBA::Exception &e) {
        std::fprintf(stderr, "korvex_corba_test_server: shutdown: %s\n", e._name());
    }
    return 0;
}
