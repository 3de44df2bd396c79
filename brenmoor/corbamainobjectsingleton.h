#pragma once

#include "brenmoor/brenmoorexport.h"
#include "brenmoor/combineresultand.h"
#include "brenmoor/corbatimings.h"
#include "brenmoor/idl/KorvexServer.hh"
#include "tagcommon/csharablemutex.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

class CallbackItemAccessorImpl;
class CallbackMessageAccessorImpl;

// The process's one connection to the server over CORBA. Keeps a list of
// server addresses and, from a control thread that wakes every cycle, keeps
// at most one connection alive: connects through the server's locator (V2
// form first, V1 form as fallback), probes a live connection, and on
// failure tears it down and moves to the next address. Hosts hear of it
// through the connect signal (all slots must answer true to keep the
// connection) and the disconnect signal, which a lost connection emits
// twice: before and after the teardown.
//
// Locking: one exclusive, non-recursive lock serialises the address list,
// Start/Stop/AddRef/RemoveRef and each control pass. Both signals are
// emitted with that lock held, so slots must not call AddIPToConnectionList,
// ClearIPToConnectionList, SetCorbaInitPort, AddRef, RemoveRef, Start or
// Stop. The callback set-up members (GetCallbackItemAccessor and friends)
// do not take it, so connect slots may call them; a lock of their own keeps
// a disconnect from destroying the ORB under them.
//
// Every disconnect clears the references to the server's objects before
// the ORB that made them is destroyed; the getters answer nil until the
// next connection.
class BRENMOOR_EXPORT CorbaMainObjectSingleton
{
public:
    typedef boost::signals2::signal<bool(const std::string &), combineResultAND> ConnectSignal;
    typedef boost::signals2::signal<void(const std::string &, const std::string &)> DisconnectSignal;
    typedef boost::function<bool(const std::string &)> ConnectHandler;
    typedef boost::function<void(const std::string &, const std::string &)> DisconnectHandler;

    CorbaMainObjectSingleton();
    ~CorbaMainObjectSingleton();
    CorbaMainObjectSingleton(const CorbaMainObjectSingleton &) = delete;
    CorbaMainObjectSingleton &operator=(const CorbaMainObjectSingleton &) = delete;

    static CorbaMainObjectSingleton &getInstance();

    void AddIPToConnectionList(const std::string &address);
    void ClearIPToConnectionList();
    void SetCorbaInitPort(int port);
    void ConnectToMasterOnly(bool masterOnly);
    // For tests; takes effect at the next cycle or connect attempt.
    void SetTimings(const CorbaTimings &timings);

    void AddRef();
    void RemoveRef();

    void Start(ConnectHandler onConnect, DisconnectHandler onDisconnect,
               boost::signals2::connection &connectConnection,
               boost::signals2::connection &disconnectConnection);
    void Stop();

    boost::signals2::connection SubscribeOnConnect(ConnectHandler slot);
    boost::signals2::connection SubscribeOnDisconnect(DisconnectHandler slot);
    void UnsubscribeOnConnect(boost::signals2::connection connection);
    void UnsubscribeOnDisconnect(boost::signals2::connection connection);

    bool IsConnected() const { return state_ == 1; }
    bool IsDisconnected() const { return state_ == 0; }
    bool IsConnecting() const { return state_ == 2; }
    // True while the ORB reference is not a null pointer: the nil ORB of a
    // fresh instance counts, a torn-down connection does not.
    explicit operator bool() const;
    CORBA::ORB_var &operator->() { return orb_; }

    std::string GetCurrentIP() const;
    std::string GetKorvexVersion();
    int GetIDLVersion() const { return idlVersion_; }

    KORVEX_ORB::KorvexServer_var GetKorvexServer() const;
    KORVEX_ORB::KorvexServerV2_var GetKorvexServerV2() const;
    KORVEX_ORB::SCADAServer_var GetSCADAServer() const;
    KORVEX_ORB::SCADAServerX2_var GetSCADAServerX2() const;
    KORVEX_ORB::MessageServer_var GetMessageServer() const;
    KORVEX_ORB::KorvexTools_var GetKorvexTools() const;
    KORVEX_ORB::ItemsAccessor_var &GetItemsAccessor() { return itemsAccessor_; }
    KORVEX_ORB::MessageAccessor_var &GetMessageAccessor() { return messageAccessor_; }
    PortableServer::POA_var GetPOA() const;
    KORVEX_ORB::KorvexOPCProtocol_var GetKorvexOPCProtocol();

    // Callers hold the lock (the internal ones all do).
    void disconnectSockets(const std::string &reason);

    // Callback set-up, while connected; none takes the main lock.
    CallbackItemAccessorImpl *GetCallbackItemAccessor();
    CallbackMessageAccessorImpl *GetCallbackMessageAccessor();
    void SetCallbackToServ();
    bool connectMsgSocket();
    // Remote exceptions reach the caller.
    bool CheckMessageServerIsPresent() const;

protected:
    void ControlCycle();
    bool Connect(const std::string &address);
    CORBA::Object_var CreateOrb(const std::string &address);
    bool connectSocketV2(CORBA::Object_var locator);
    bool connectSocketV1(CORBA::Object_var locator);
    bool checkAlive();
    void mainThread();
    void TaskOnConnectFunc(ConnectHandler handler);
    KORVEX_ORB::MessageServer_var QueryMessageServerV2();
    KORVEX_ORB::MessageServer_var QueryMessageServerV1();

private:
    bool createBidirPoa();
    CORBA::Object_ptr objectFromIor(const char *ior);
    void reportNotFound(const char *line, const char *trace);
    void clearServerReferences();
    int timing(int CorbaTimings::*field) const;

    CORBA::ORB_var orb_;
    int userCount_ = 0;
    std::map<std::string, int> addresses_;
    std::map<std::string, int>::iterator cursor_;
    std::atomic<bool> masterOnly_{false};
    std::atomic<bool> stopRequested_{false};
    bool started_ = false;
    int port_ = 1234;
    CorbaTimings timings_;
    mutable std::mutex timingsMutex_;

    ConnectSignal connectSignal_;
    DisconnectSignal disconnectSignal_;

    KORVEX_ORB::KorvexIORLocator_var locatorV1_;
    KORVEX_ORB::KorvexIORLocatorX2_var locatorV2_;
    KORVEX_ORB::KorvexServer_var korvexServer_;
    KORVEX_ORB::KorvexServerV2_var korvexServerV2_;
    KORVEX_ORB::SCADAServer_var scadaServer_;
    KORVEX_ORB::SCADAServerX2_var scadaServerX2_;
    KORVEX_ORB::MessageServer_var messageServer_;
    KORVEX_ORB::MessageAccessor_var messageAccessor_;
    KORVEX_ORB::ItemsAccessor_var itemsAccessor_;
    KORVEX_ORB::KorvexTools_var korvexTools_;

    CallbackMessageAccessorImpl *messageServant_ = nullptr;
    CallbackItemAccessorImpl *itemServant_ = nullptr;

    PortableServer::POA_var bidirPoa_;
    CORBA::Object_var rootPoa_;

    std::atomic<int> idlVersion_{0};
    std::string currentAddress_;
    std::string korvexVersion_;
    std::atomic<int> state_{0};

    boost::shared_ptr<boost::thread> controlThread_;
    boost::shared_ptr<boost::thread> orbThread_;

    Vuskelt::CSharableMutex mutex_;
    // Guards the ORB and the server references between the set-up members
    // (called without the main lock) and a disconnect.
    mutable std::recursive_mutex setupMutex_;
};
