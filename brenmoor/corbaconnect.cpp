// Connect attempts, the locator sequences and the liveness check of the
// connection singleton. All of these run on the control thread with the
// main lock held.
#include "brenmoor/corbamainobjectsingleton.h"

#include "brenmoor/bidirpoa.h"
#include "brenmoor/corbaerrorreport.h"
#include "brenmoor/debugtrace.h"
#include "brenmoor/serveraddresses.h"

#include <array>
#include <iostream>

namespace {

// The SCADA server's IOR as the V2 locator last gave it; liveness failure
// reasons quote it.
std::string &scadaServerIor()
{
    static std::string ior;
    return ior;
}

} // namespace

// The caller owns the returned reference and keeps it in a _var. A nil object stays nil through
// _narrow, so one nil test after narrowing covers both a service not offered and an object of the
// wrong type.
CORBA::Object_ptr CorbaMainObjectSingleton::objectFromIor(const char *ior)
{
    // An empty text means the server does not offer the object.
    if (!ior || !*ior)
        return CORBA::Object::_nil();
    return orb_->string_to_object(ior);
}

// Makes one attempt at the given address: ORB and locator reference first, then the V2 sequence,
// then V1. On success idlVersion_ names the sequence that worked and the ORB thread has been
// started.
bool CorbaMainObjectSingleton::Connect(const std::string &address)
{
    // The cursor moves on before the attempt, so a failure already leaves it at the next address.
    // With three addresses it goes 0, 1, 2 and back to 0; from end() it restarts at the first.
    if (cursor_ == addresses_.end() || ++cursor_ == addresses_.end())
        cursor_ = addresses_.begin();
    {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        currentAddress_ = address;
    }

    CORBA::Object_var locator = CreateOrb(address);
    if (CORBA::is_nil(locator))
        return false;
    // An Object_var built from a plain pointer takes over its count, so each sequence is given a
    // duplicate and locator stays valid for the second try.
    if (connectSocketV2(CORBA::Object::_duplicate(locator.in()))) {
        idlVersion_ = 2;
    } else if (connectSocketV1(CORBA::Object::_duplicate(locator.in()))) {
        idlVersion_ = 1;
    } else {
        idlVersion_ = 0;
        disconnectSockets("connection error");
        return false;
    }
    // Set before the thread starts, so mainThread finds state_ and idlVersion_ already in place.
    state_ = 1;
    orbThread_.reset(new boost::thread([this] { mainThread(); }));
    return true;
}

// Returns a reference to the locator at the address, or nil on failure. An address that yields no
// server entries counts as one: the TRANSIENT thrown for it is caught below and reported like the
// rest.
CORBA::Object_var CorbaMainObjectSingleton::CreateOrb(const std::string &address)
{
    try {
        const std::vector<std::string> server = Korvex::serverAddresses(address);
        if (server.empty())
            throw CORBA::TRANSIENT();
        const std::string rule = server.front() + " tcp,bidir";
        // The option table holds bare char pointers, so the texts built here are named locals that
        // live until ORB_init returns; a temporary would leave a dangling entry.
        const std::string callTimeout = std::to_string(timing(&CorbaTimings::callTimeoutMs));
        const std::string connectTimeout = std::to_string(timing(&CorbaTimings::connectTimeoutMs));
        const std::string scanPeriod = std::to_string(timing(&CorbaTimings::scanPeriodSeconds));
        std::vector<std::array<const char *, 2>> options{{"clientTransportRule", rule.c_str()},
                                                         {"offerBiDirectionalGIOP", "1"},
                                                         {"endPointPublish", "all(addr)"},
                                                         {"clientCallTimeOutPeriod", callTimeout.c_str()},
                                                         {"clientConnectTimeOutPeriod", connectTimeout.c_str()},
                                                         {"outConScanPeriod", scanPeriod.c_str()},
                                                         {"inConScanPeriod", scanPeriod.c_str()}};
        // Clients of our callback servants: only the server, from every
        // address it can reach our references from.
        const std::vector<std::string> peerRules = Korvex::callbackPeerRules(server);
        for (const std::string &peerRule : peerRules)
            options.push_back({"serverTransportRule", peerRule.c_str()});
        // A call the server leaves unanswered past the time-out is reported
        // as the server being out of reach, not as omniORB's TIMEOUT.
        options.push_back({"throwTransientOnTimeOut", "1"});
        // ORB_init finds the end of the table by this null pair, so it must stay last.
        options.push_back({nullptr, nullptr});
        static_assert(sizeof(std::array<const char *, 2>) == sizeof(const char *[2]), "option rows are plain pairs");
        int argc = 0;
        char *argv[] = {nullptr};
        CORBA::ORB_var orb =
            CORBA::ORB_init(argc, argv, "omniORB4", reinterpret_cast<const char *(*)[2]>(options.data()));
        {
            std::lock_guard<std::recursive_mutex> guard(setupMutex_);
            orb_ = CORBA::ORB::_duplicate(orb.in());
        }
        omniORB::setClientConnectTimeout(timing(&CorbaTimings::connectTimeoutMs));
        omniORB::setClientCallTimeout(timing(&CorbaTimings::callTimeoutMs));
        // The empty protocol part of a corbaloc URL means IIOP. Address, port and object key are
        // enough to reach the locator, so no IOR is needed for the first contact.
        const std::string url = "corbaloc::" + address + ":" + std::to_string(port_) + "/KorvexIORLocator";
        return orb->string_to_object(url.c_str());
    } catch (...) {
        reportCurrentException();
        return CORBA::Object::_nil();
    }
}

// Adds no separator, so both texts must end in their own. The callers hold the set-up lock, under
// which Connect writes currentAddress_.
void CorbaMainObjectSingleton::reportNotFound(const char *line, const char *trace)
{
    std::cerr << line << currentAddress_ << std::endl;
    writeDebugTrace(trace + currentAddress_);
}

// Returns true or throws; the catch-all of the calling sequence turns the throw into a failed
// attempt.
bool CorbaMainObjectSingleton::createBidirPoa()
{
    CORBA::Object_var root = orb_->resolve_initial_references("RootPOA");
    PortableServer::POA_var rootPoa = PortableServer::POA::_narrow(root);
    PortableServer::POAManager_var manager = rootPoa->the_POAManager();
    // A POA manager starts out holding requests. The bidirectional POA shares this one, so without
    // activation the server's callbacks would wait unanswered.
    manager->activate();
    PortableServer::POA_var bidir = Korvex::createBidirPoa(orb_, rootPoa);
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    // The members are set only once both POAs exist; _retn hands over the locals' counts without a
    // further duplicate.
    rootPoa_ = root._retn();
    bidirPoa_ = bidir._retn();
    return true;
}

// Fails without the locator, TagSync or SCADAServer, while TagSyncV2 and KorvexTool may be absent.
// An exception from any step also gives false.
bool CorbaMainObjectSingleton::connectSocketV2(CORBA::Object_var locator)
{
    try {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        // _narrow gives nil for an object of another interface, which is how a server with only
        // the V1 locator ends up in connectSocketV1.
        locatorV2_ = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locator);
        if (CORBA::is_nil(locatorV2_)) {
            reportNotFound("CORBA  KorvexIORLocator is not find ", "connectSocketV2: KorvexIORLocator is not find, IP=");
            return false;
        }
        CORBA::String_var ior = locatorV2_->GetServiceIOR("TagSync");
        CORBA::Object_var object = objectFromIor(ior);
        korvexServer_ = KORVEX_ORB::KorvexServer::_narrow(object);
        if (CORBA::is_nil(korvexServer_)) {
            reportNotFound("CORBA  KorvexServer is not find ", "connectSocketV2: TagSync (KorvexServer) is not find, IP=");
            return false;
        }
        ior = locatorV2_->GetServiceIOR("TagSyncV2");
        object = objectFromIor(ior);
        korvexServerV2_ = KORVEX_ORB::KorvexServerV2::_narrow(object);
        if (CORBA::is_nil(korvexServerV2_))
            reportNotFound("CORBA  KorvexServerV2 is not find ",
                           "connectSocketV2: TagSyncV2 (KorvexServerV2) is not find, IP=");
        createBidirPoa();
        CORBA::String_var version = locatorV2_->KorvexVersion();
        korvexVersion_ = version.in();
        ior = locatorV2_->GetServiceIOR("SCADAServer");
        // Copied as text, since ior is reused for the next service.
        scadaServerIor() = ior.in();
        object = objectFromIor(ior);
        scadaServerX2_ = KORVEX_ORB::SCADAServerX2::_narrow(object);
        if (CORBA::is_nil(scadaServerX2_)) {
            reportNotFound("CORBA SCADAServer is not find ", "connectSocketV2: SCADAServer is not find, IP=");
            return false;
        }
        ior = locatorV2_->GetServiceIOR("KorvexTool");
        if (*ior.in()) {
            object = objectFromIor(ior);
            korvexTools_ = KORVEX_ORB::KorvexTools::_narrow(object);
            std::cerr << "KorvexTool not supported" << currentAddress_ << std::endl;
        }
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

// Same order as the V2 sequence, but this locator is asked through one method per service instead
// of by name, and the version is a fixed text.
bool CorbaMainObjectSingleton::connectSocketV1(CORBA::Object_var locator)
{
    try {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        locatorV1_ = KORVEX_ORB::KorvexIORLocator::_narrow(locator);
        if (CORBA::is_nil(locatorV1_)) {
            reportNotFound("CORBA  KorvexIORLocator is not find ", "connectSocketV1: KorvexIORLocator is not find, IP=");
            return false;
        }
        CORBA::String_var ior = locatorV1_->GetKorvexServerIOR();
        CORBA::Object_var object = objectFromIor(ior);
        korvexServer_ = KORVEX_ORB::KorvexServer::_narrow(object);
        if (CORBA::is_nil(korvexServer_)) {
            reportNotFound("CORBA  KorvexServer is not find ", "connectSocketV1: TagSync (KorvexServer) is not find, IP=");
            return false;
        }
        createBidirPoa();
        korvexVersion_ = "prev. version";
        ior = locatorV1_->GetSCADAServerIOR();
        object = objectFromIor(ior);
        scadaServer_ = KORVEX_ORB::SCADAServer::_narrow(object);
        if (CORBA::is_nil(scadaServer_)) {
            reportNotFound("CORBA SCADAServer is not find ", "connectSocketV1: SCADAServer is not find, IP=");
            return false;
        }
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

// False means that disconnectSockets has already been called with the reason. With masterOnly_
// set, a server that answers but is not the master is dropped the same way.
bool CorbaMainObjectSingleton::checkAlive()
{
    // Names the call under way, so that the catch block can say which one failed.
    std::string label = "start";
    try {
        if (idlVersion_ == 2) {
            label = "V2.CheckIsAlive";
            scadaServerX2_->CheckIsAlive();
            if (masterOnly_) {
                label = "V2.GetRedundanceStatus";
                if (scadaServerX2_->GetRedundanceStatus() != KORVEX_ORB::RedundanceMaster) {
                    disconnectSockets("disconnect from slave");
                    return false;
                }
            }
        } else {
            label = "V1.CheckIsAlive";
            scadaServer_->CheckIsAlive();
            scadaServer_->GetRedundanceStatus();
            if (masterOnly_) {
                label = "V1.GetRedundanceStatus";
                if (scadaServer_->GetRedundanceStatus() != KORVEX_ORB::RedundanceMaster) {
                    disconnectSockets("disconnect from slave");
                    return false;
                }
            }
        }
        // The set-up lock keeps the accessors in place while they are probed. They can be nil, as
        // it is the callback set-up that fetches them.
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        if (!CORBA::is_nil(messageAccessor_)) {
            label = "MessageAccessor.SendMessages";
            // An empty sequence carries no message; what counts is whether the call gets through.
            messageAccessor_->SendMessages(KORVEX_ORB::SeqMessages());
        }
        if (!CORBA::is_nil(itemsAccessor_)) {
            label = "ItemAccessor.GetTags";
            KORVEX_ORB::SeqTagsValue_var dropped = itemsAccessor_->GetTags(KORVEX_ORB::SeqLong());
        }
        return true;
    } catch (...) {
        // Unwinding has released the guard taken above by now, so this function no longer holds
        // the set-up lock when it calls disconnectSockets.
        const std::string text = reportCurrentException();
        disconnectSockets("checkAlive[" + label + "] " + text + " SCADAServerIOR=" + scadaServerIor());
        return false;
    }
}

// Works through the V2 locator only. Nil stands both for a service not offered, noted on stderr,
// and for a failed call, which goes to reportCurrentException.
KORVEX_ORB::KorvexOPCProtocol_var CorbaMainObjectSingleton::GetKorvexOPCProtocol()
{
    try {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        CORBA::String_var ior = locatorV2_->GetServiceIOR("OPCClient");
        CORBA::Object_var object = objectFromIor(ior);
        KORVEX_ORB::KorvexOPCProtocol_var protocol = KORVEX_ORB::KorvexOPCProtocol::_narrow(object);
        if (CORBA::is_nil(protocol))
            std::cerr << "CORBA OPCClient is not find " << currentAddress_ << std::endl;
        return protocol;
    } catch (...) {
        reportCurrentException();
        return KORVEX_ORB::KorvexOPCProtocol::_nil();
    }
}
