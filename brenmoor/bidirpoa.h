#pragma once

#include <omniORB4/CORBA.h>

namespace Korvex {

// Creates under `parent` a POA that shares its manager and carries the
// bidirectional GIOP policy with the value BOTH, so that objects on it can
// be called back over a connection their peer opened. Throws what the POA
// throws (AdapterAlreadyExists when the name is taken).
inline PortableServer::POA_ptr createBidirPoa(CORBA::ORB_ptr orb, PortableServer::POA_ptr parent,
                                              const char *name = "bidir")
{
    CORBA::Any both;
    both <<= BiDirPolicy::BOTH;
    CORBA::PolicyList policies;
    policies.length(1);
    policies[0] = orb->create_policy(BiDirPolicy::BIDIRECTIONAL_POLICY_TYPE, both);
    PortableServer::POAManager_var manager = parent->the_POAManager();
    return parent->create_POA(name, manager, policies);
}

} // namespace Korvex
