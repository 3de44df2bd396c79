#pragma once

#include <omniORB4/CORBA.h>
#include <omniORB4/IIOP.h>
#include <omniORB4/omniIOR.h>

#include <string>

// The port and object key (and, when asked, the host) of the first IIOP
// profile of a reference: how a test learns where an ORB listens when the
// system chose the port, and which address it publishes.
inline bool iiopAddress(CORBA::Object_ptr reference, int &port, std::string &key, std::string *host = nullptr)
{
    omniIOR_var ior = reference->_PR_getobj()->_getIOR();
    const IOP::TaggedProfileList &profiles = ior->iopProfiles();
    for (CORBA::ULong i = 0; i < profiles.length(); ++i) {
        if (profiles[i].tag != IOP::TAG_INTERNET_IOP)
            continue;
        IIOP::ProfileBody body;
        IIOP::unmarshalProfile(profiles[i], body);
        port = body.address.port;
        if (host)
            *host = body.address.host.in();
        key.assign(reinterpret_cast<const char *>(body.object_key.get_buffer()), body.object_key.length());
        return true;
    }
    return false;
}
