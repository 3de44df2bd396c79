#pragma once

#include "brenmoor/idl/KorvexServer.hh"

#include <string>

// The test process's one ORB, a plain omniORB client that offers
// bidirectional GIOP and accepts no connection of its own: whatever the
// server calls back must arrive over the client's connection. Built on
// first use, kept for the life of the process.
namespace ClientOrb {

CORBA::ORB_ptr orb();
// A POA with the bidirectional policy, for callback servants.
PortableServer::POA_ptr bidirPoa();
// The locator object at the test server's port.
CORBA::Object_ptr locator(int port);

} // namespace ClientOrb
