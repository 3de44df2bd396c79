/*
 * Keeps one server connection by polling: the thread begun by Start makes a pass under mutex_,
 * probing a live connection or trying the address at cursor_, then sleeps with the lock free.
 * state_ steers the pass, with 0 for disconnected, 1 for connected and 2 for connecting. A failed
 * attempt, a slot's refusal and Stop all end in disconnectSockets, which takes the connection
 * apart and returns state_ to 0 so that a later pass can try again.
 */
#include "brenmoor/corbamainobjectsingleton.h"

#include "brenmoor/callbackitemaccessorimpl.h"
#include "brenmoor/callbackmessageaccessorimpl.h"
#include "brenmoor/unsubscribe.h"
#include "tagcommon/cmutexlockrw.h"

#include <boost/chrono.hpp>

#include <iostream>

using Vuskelt::CMutexLockRW;

CorbaMainObjectSingleton::CorbaMainObjectSingleton()
    : orb_(CORBA::ORB::_nil()), cursor_(addresses_.end())
{
}

CorbaMainObjectSingleton::~CorbaMainObjectSingleton()
{
    disconnectSockets("connection error");
    // A thread still running at unload is left to itself, never joined.
    if (controlThread_ && controlThread_->joinable())
        controlThread_->detach();
    if (orbThread_ && orbThread_->joinable())
        orbThread_->detach();
}

CorbaMainObjectSingleton &CorbaMainObjectSingleton::getInstance()
{
    static CorbaMainObjectSingleton instance;
    return instance;
}

void CorbaMainObjectSingleton::AddIPToConnectionList(const std::string &address)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    addresses_[address] = 1;
    // Inserting into a std::map leaves iterators valid, so the cursor moves only when it stands at
    // the end, as after a clear. Adding a known address again keeps its single entry.
    if (cursor_ == addresses_.end())
        cursor_ = addresses_.begin();
}

void CorbaMainObjectSingleton::ClearIPToConnectionList()
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    addresses_.clear();
    // clear() invalidates the cursor, and end() is what ControlCycle tests for before using it. A
    // live connection is not dropped here.
    cursor_ = addresses_.end();
}

void CorbaMainObjectSingleton::SetCorbaInitPort(int port)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    port_ = port;
}

void CorbaMainObjectSingleton::ConnectToMasterOnly(bool masterOnly)
{
    masterOnly_ = masterOnly;
}

void CorbaMainObjectSingleton::SetTimings(const CorbaTimings &timings)
{
    std::lock_guard<std::mutex> lock(timingsMutex_);
    timings_ = timings;
}

// Picks the field through a pointer to member: timing(&CorbaTimings::cycleMs) gives 500 with the
// defaults. The separate mutex matters because disconnectSockets reads a time while its caller
// holds the non-recursive mutex_.
int CorbaMainObjectSingleton::timing(int CorbaTimings::*field) const
{
    std::lock_guard<std::mutex> lock(timingsMutex_);
    return timings_.*field;
}

void CorbaMainObjectSingleton::AddRef()
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    ++userCount_;
}

void CorbaMainObjectSingleton::RemoveRef()
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    if (--userCount_ > 0)
        return;
    // Without this, an unmatched call would leave -1 and the next AddRef would yield 0 instead of
    // 1.
    userCount_ = 0;
    if (!started_)
        return;
    // Stop takes the same non-recursive lock, so keeping it here would deadlock.
    lock.unlock();
    Stop();
}

void CorbaMainObjectSingleton::Start(ConnectHandler onConnect, DisconnectHandler onDisconnect,
                                     boost::signals2::connection &connectConnection,
                                     boost::signals2::connection &disconnectConnection)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    connectConnection = SubscribeOnConnect(onConnect);
    disconnectConnection = SubscribeOnDisconnect(onDisconnect);
    if (!started_) {
        started_ = true;
        stopRequested_ = false;
        cursor_ = addresses_.begin();
        controlThread_.reset(new boost::thread([this] { ControlCycle(); }));
    } else if (IsConnected()) {
        // The connect signal has already fired for this connection, so the newcomer is asked
        // directly. Its refusal drops the connection for the other subscribers too.
        if (!onConnect(currentAddress_))
            disconnectSockets("connection error");
    }
}

void CorbaMainObjectSingleton::Stop()
{
    boost::shared_ptr<boost::thread> thread;
    {
        CMutexLockRW lock(mutex_);
        lock.lock();
        started_ = false;
        stopRequested_ = true;
        // Taking the thread out under the lock lets a second Stop find null and skip the join. The
        // lock must be free during the join, because a control pass needs it to finish.
        thread.swap(controlThread_);
    }
    if (thread) {
        thread->interrupt();
        if (!thread->try_join_for(boost::chrono::milliseconds(timing(&CorbaTimings::joinTimeoutMs)))) {
            std::cerr << "CorbaMainObjectSingleton::Stop control thread not exit in 20s, detaching" << std::endl;
            thread->detach();
        }
    }
    CMutexLockRW lock(mutex_);
    lock.lock();
    disconnectSockets("connection error");
}

boost::signals2::connection CorbaMainObjectSingleton::SubscribeOnConnect(ConnectHandler slot)
{
    return connectSignal_.connect(slot, boost::signals2::at_back);
}

boost::signals2::connection CorbaMainObjectSingleton::SubscribeOnDisconnect(DisconnectHandler slot)
{
    return disconnectSignal_.connect(slot, boost::signals2::at_back);
}

void CorbaMainObjectSingleton::UnsubscribeOnConnect(boost::signals2::connection connection)
{
    unsubscribeConnection(connection);
}

void CorbaMainObjectSingleton::UnsubscribeOnDisconnect(boost::signals2::connection connection)
{
    unsubscribeConnection(connection);
}

CorbaMainObjectSingleton::operator bool() const
{
    return orb_.in() != nullptr;
}

std::string CorbaMainObjectSingleton::GetCurrentIP() const
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    return currentAddress_;
}

std::string CorbaMainObjectSingleton::GetKorvexVersion()
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    return korvexVersion_;
}

// Each getter returns a duplicated reference in a _var, so a disconnect that clears the member
// meanwhile does not release the caller's copy.
#define KORVEX_DUPLICATE_GETTER(Getter, Interface, member)                                                   \
    KORVEX_ORB::Interface##_var CorbaMainObjectSingleton::Getter() const                                     \
    {                                                                                                        \
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);                                            \
        return KORVEX_ORB::Interface::_duplicate(member.in());                                               \
    }
KORVEX_DUPLICATE_GETTER(GetKorvexServer, KorvexServer, korvexServer_)
KORVEX_DUPLICATE_GETTER(GetKorvexServerV2, KorvexServerV2, korvexServerV2_)
KORVEX_DUPLICATE_GETTER(GetSCADAServer, SCADAServer, scadaServer_)
KORVEX_DUPLICATE_GETTER(GetSCADAServerX2, SCADAServerX2, scadaServerX2_)
KORVEX_DUPLICATE_GETTER(GetMessageServer, MessageServer, messageServer_)
KORVEX_DUPLICATE_GETTER(GetKorvexTools, KorvexTools, korvexTools_)
#undef KORVEX_DUPLICATE_GETTER

PortableServer::POA_var CorbaMainObjectSingleton::GetPOA() const
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    return PortableServer::POA::_duplicate(bidirPoa_.in());
}

void CorbaMainObjectSingleton::TaskOnConnectFunc(ConnectHandler handler)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    if (!handler)
        throw boost::bad_function_call();
    if (!handler(currentAddress_))
        disconnectSockets("connection error");
}

void CorbaMainObjectSingleton::ControlCycle()
{
    while (!stopRequested_) {
        {
            CMutexLockRW lock(mutex_);
            lock.lock();
            if (IsConnected()) {
                checkAlive();
            } else if (IsDisconnected() && cursor_ != addresses_.end()) {
                const std::string address = cursor_->first;
                if (!Connect(address))
                    disconnectSockets("connect failed");
                else if (!connectSignal_(currentAddress_))
                    disconnectSockets("connect subscriber returned false");
            }
            if (boost::this_thread::interruption_requested()) {
                disconnectSockets("thread interruption");
                return;
            }
        }
        try {
            // The sleep lies outside the locked block so that other callers can take mutex_
            // between passes. It is also an interruption point, so Stop need not wait out the full
            // cycle.
            boost::this_thread::sleep_for(boost::chrono::milliseconds(timing(&CorbaTimings::cycleMs)));
        } catch (const boost::thread_interrupted &) {
            return; // Stop disconnects once this thread has ended
        }
    }
}

void CorbaMainObjectSingleton::mainThread()
{
    CORBA::ORB_var orb;
    {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        // The duplicate keeps the ORB referenced while run() blocks, even after disconnectSockets
        // empties orb_, and setupMutex_ stays free meanwhile.
        orb = CORBA::ORB::_duplicate(orb_.in());
    }
    // Swallows everything, since an exception leaving a thread function would end the process.
    try {
        if (!CORBA::is_nil(orb))
            orb->run();
    } catch (...) {
    }
}

// Assigning nil to a _var releases the reference it held. The caller must hold setupMutex_, as the
// getters read the same members.
void CorbaMainObjectSingleton::clearServerReferences()
{
    locatorV1_ = KORVEX_ORB::KorvexIORLocator::_nil();
    locatorV2_ = KORVEX_ORB::KorvexIORLocatorX2::_nil();
    korvexServer_ = KORVEX_ORB::KorvexServer::_nil();
    korvexServerV2_ = KORVEX_ORB::KorvexServerV2::_nil();
    scadaServer_ = KORVEX_ORB::SCADAServer::_nil();
    scadaServerX2_ = KORVEX_ORB::SCADAServerX2::_nil();
    messageServer_ = KORVEX_ORB::MessageServer::_nil();
    messageAccessor_ = KORVEX_ORB::MessageAccessor::_nil();
    itemsAccessor_ = KORVEX_ORB::ItemsAccessor::_nil();
    korvexTools_ = KORVEX_ORB::KorvexTools::_nil();
}

void CorbaMainObjectSingleton::disconnectSockets(const std::string &reason)
{
    // Any state but 0 counts, so a teardown in state 2 is announced as well. In state 0 no signal
    // is emitted, so Stop after an earlier disconnect does not announce it again.
    const bool wasConnected = !IsDisconnected();
    if (wasConnected)
        disconnectSignal_(currentAddress_, reason);

    CORBA::ORB_var orb;
    {
        // The references and servants belong to the ORB about to go: drop
        // them first, so that nothing probes or hands out a dead object.
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        clearServerReferences();
        bidirPoa_ = PortableServer::POA::_nil();
        messageServant_ = nullptr;
        itemServant_ = nullptr;
        // _retn moves ownership to the local, so the shutdown below runs without setupMutex_. A
        // request in progress may want that lock, and shutdown(true) waits for such requests to
        // finish.
        orb = orb_._retn();
        // A torn-down connection leaves a null pointer, not the nil ORB.
        orb_ = CORBA::ORB_ptr(nullptr);
    }
    if (!CORBA::is_nil(orb)) {
        try {
            // Shutdown also makes run() return in mainThread, which the join below depends on. It
            // has its own try block so that destroy is still attempted if it throws.
            orb->shutdown(true);
        } catch (...) {
            std::cerr << "Unknown Exception _orb->shutdown: " << std::endl;
        }
        try {
            orb->destroy();
        } catch (...) {
            std::cerr << "Unknown Exception _orb->destroy: " << std::endl;
        }
    }
    orb = CORBA::ORB::_nil();

    if (orbThread_ && orbThread_->joinable()) {
        if (!orbThread_->try_join_for(boost::chrono::milliseconds(timing(&CorbaTimings::joinTimeoutMs)))) {
            std::cerr << "CorbaMainObjectSingleton::disconnectSockets main thread not exit in 20s, detaching"
                      << std::endl;
            orbThread_->detach();
        }
    }
    orbThread_.reset();
    {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        rootPoa_ = CORBA::Object::_nil();
    }

    if (wasConnected)
        disconnectSignal_(currentAddress_, reason);
    // Reset last, so slots in both emissions still see the state from before the teardown.
    state_ = 0;
}
