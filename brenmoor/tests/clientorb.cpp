/*
 * Sets up the ORB and the bidirectional POA on which the tests' own callback servants live. Both
 * sit in one function-local object, so whichever accessor is called first builds them.
 */
#include "brenmoor/tests/clientorb.h"

#include "brenmoor/bidirpoa.h"

#include <mutex>

namespace ClientOrb {

namespace {

struct Instance
{
    CORBA::ORB_var orb;
    PortableServer::POA_var bidir;

    Instance()
    {
        // The end point is bound to loopback with a port the system picks, and the "none" rule
        // turns incoming connections away. The null pair ends the list.
        const char *options[][2] = {{"endPoint", "giop:tcp:127.0.0.1:"},
                                    {"offerBiDirectionalGIOP", "1"},
                                    {"clientTransportRule", "* unix,tcp,bidir"},
                                    {"serverTransportRule", "* none"},
                                    {nullptr, nullptr}};
        // An empty argument list keeps the test program's own command line out of the ORB's
        // options.
        int argc = 0;
        char *argv[] = {nullptr};
        orb = CORBA::ORB_init(argc, argv, "omniORB4", options);
        CORBA::Object_var rootObject = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
        bidir = Korvex::createBidirPoa(orb, root);
        PortableServer::POAManager_var manager = root->the_POAManager();
        // A new POA manager holds requests back until it is activated.
        manager->activate();
    }

    // Before the process's exit tears down omniORB's own statics under its
    // still running threads.
    ~Instance()
    {
        // An exception must not leave a destructor.
        try {
            bidir = PortableServer::POA::_nil();
            orb->destroy();
        } catch (const CORBA::Exception &) {
        }
    }
};

Instance &instance()
{
    static Instance one;
    return one;
}

} // namespace

CORBA::ORB_ptr orb()
{
    // Lends the pointer: the instance keeps ownership, whereas the reference from locator()
    // belongs to the caller.
    return instance().orb.in();
}

PortableServer::POA_ptr bidirPoa()
{
    return instance().bidir.in();
}

CORBA::Object_ptr locator(int port)
{
    const std::string address = "corbaloc:iiop:127.0.0.1:" + std::to_string(port) + "/KorvexIORLocator";
    return orb()->string_to_object(address.c_str());
}

} // namespace ClientOrb
