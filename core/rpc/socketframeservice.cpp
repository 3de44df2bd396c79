/*
 * Accepts channels from its listeners and keeps one running handler for each in a list of links.
 * start() runs mainCycle() on a thread of its own, which calls quant() and sleeps in turn; quant()
 * takes out a finished link or, finding none, polls the listeners and passes what they yield to
 * addWorker(). m_lock guards the link list, which the counting, flag and broadcast calls walk too.
 * The log pointer and the listener list are outside that lock, so setLogContext() belongs before
 * start().
 */
#include "core/rpc/socketframeservice.h"

#include <chrono>
#include <exception>

#include "core/link/socketframe.h"
#include "core/link/socketframehandler.h"
#include "core/link/socketframehandlersettings.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/abstractchannel.h"
#include "core/net/listeneth.h"
#include "core/net/listenermemory.h"
#include "core/util/cmutexrwlocker.h"
#include "core/util/terminating.h"

namespace Korvex {

std::vector<std::string> SocketFrameService::loopbackAddresses()
{
    return {"127.0.0.1", "::1"};
}

SocketFrameService::SocketFrameService(SocketFrameHandlerSettings *settings, uint16_t port,
                                       const std::vector<std::string> &addresses)
    : m_settings(settings)
{
    // Listening starts here rather than at the first poll, so that the
    // caller learns the port at once; the sockets are polled, never driven
    // by this thread's event loop.
    uint16_t shared = port;
    // With port 0 the first listener may get 40001, say, and the next address is then asked for
    // 40001 too. If the first one fails to start, shared stays 0 and the next address picks the
    // port.
    for (const std::string &address : addresses) {
        auto *listener = new ListenerEth(m_log, address, shared, 1, 0, 0, 9600, false);
        listener->setNoRetry(true);
        if (listener->startListening() && shared == 0)
            shared = listener->serverPort();
        m_listeners.push_back(listener);
    }
}

SocketFrameService::SocketFrameService(SocketFrameHandlerSettings *settings, const std::string &name)
    : m_settings(settings)
{
    m_listeners.push_back(new ListenerMemory(m_log, name));
}

SocketFrameService::SocketFrameService(SocketFrameHandlerSettings *settings)
    : m_settings(settings)
{
}

SocketFrameService::~SocketFrameService()
{
    // The service thread must be gone before the links and listeners it works on. A derived class
    // has to stop it in its own destructor, because quant() calls createHandler(), whose override
    // no longer exists here.
    stop();
    std::deque<std::shared_ptr<SocketFrameHandler>> links;
    {
        CMutexRWLocker locker(&m_lock);
        locker.lockExclusive();
        KORVEX_LOG(m_log, 7) << "SocketFrameService::~SocketFrameService()";
        // Each link is told to end before the first one is destroyed, so they wind down side by
        // side rather than one after another.
        for (auto &link : m_links) {
            // From a link's own callback that link cannot be joined: it
            // ends and goes by itself once the callback is over.
            if (link->onLinkThread())
                link->releaseFromOwnThread(link);
            else
                link->setRunning(false);
        }
        links.swap(m_links);
    }
    // Joined outside the lock: a link thread may be asking for it.
    links.clear();
    for (AbstractListener *listener : m_listeners)
        delete listener;
    m_listeners.clear();
    KORVEX_LOG(m_log, 7) << "/SocketFrameService::~SocketFrameService()";
    if (m_ownsLog)
        delete m_log;
}

void SocketFrameService::setLogContext(LogContext *log, bool owns)
{
    m_log = log;
    m_ownsLog = owns;
    for (AbstractListener *listener : m_listeners)
        listener->setLogContext(log);
}

void SocketFrameService::setAllowedPeers(const std::set<std::string> &peers)
{
    for (AbstractListener *listener : m_listeners)
        if (auto *tcp = dynamic_cast<ListenerEth *>(listener))
            tcp->setAllowedPeers(peers);
}

uint16_t SocketFrameService::tcpPort() const
{
    for (AbstractListener *listener : m_listeners)
        if (auto *tcp = dynamic_cast<ListenerEth *>(listener))
            if (tcp->serverPort() != 0)
                return tcp->serverPort();
    return 0;
}

bool SocketFrameService::startListening()
{
    bool any = false;
    // The call stands left of || so that it runs for every listener; the other way round, the
    // first success would skip the rest.
    for (AbstractListener *listener : m_listeners)
        any = listener->startListening() || any;
    return any;
}

void SocketFrameService::start()
{
    // A thread that has ended by itself stays joinable, so stop() has to come before another
    // start().
    if (m_thread.joinable())
        return;
    m_running.store(true);
    m_thread = std::thread([this] { mainCycle(); });
}

void SocketFrameService::stop()
{
    m_running.store(false);
    // A thread cannot join itself: called from the service thread, this only clears the flag, and
    // the loop ends after the current pass.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int32_t SocketFrameService::activeCount()
{
    CMutexRWLocker locker(&m_lock);
    locker.lockExclusive();
    int32_t n = 0;
    for (const auto &link : m_links)
        n += link->isActive() ? 1 : 0;
    return n;
}

int32_t SocketFrameService::linkCount()
{
    CMutexRWLocker locker(&m_lock);
    locker.lockExclusive();
    return static_cast<int32_t>(m_links.size());
}

int32_t SocketFrameService::broadcast(SocketFrameHandler *except, SocketFrame *frame, bool labelCheck)
{
    int32_t accepted = 0;
    {
        CMutexRWLocker locker(&m_lock);
        locker.lockExclusive();
        for (const auto &link : m_links) {
            if (link.get() != except && link->isActive() && link->queueFrame(frame, labelCheck))
                ++accepted;
        }
    }
    // Given up even when no link took the frame, and only after the loop, so the frame stays valid
    // while it is being queued.
    release(frame);
    return accepted;
}

bool SocketFrameService::anyIdleLink()
{
    CMutexRWLocker locker(&m_lock);
    locker.lockExclusive();
    for (const auto &link : m_links)
        if (link->isActive() && link->outgoingEmpty())
            return true;
    return false;
}

void SocketFrameService::setChannelFlags(uint32_t mask, bool on)
{
    CMutexRWLocker locker(&m_lock);
    locker.lockExclusive();
    for (const auto &link : m_links)
        link->setChannelFlags(mask, on);
}

void SocketFrameService::mainCycle()
{
    const TimeStamp pause = m_settings->servicePause;
    // An exception leaving a thread function would end the program. It is logged here instead, but
    // as the try encloses the loop, the service thread still ends with it.
    try {
        while (m_running.load()) {
            if (isTerminating())
                break;
            quant();
            std::this_thread::sleep_for(std::chrono::microseconds(pause.microseconds()));
        }
    } catch (const std::exception &e) {
        LogMessage(LogContext::top(), 3) << "std::exception caught in MessageService::mainCycle " << e.what();
    } catch (...) {
        LogMessage(LogContext::top(), 3) << "Exception caught in MessageService::mainCycle.";
    }
}

void SocketFrameService::quant()
{
    std::shared_ptr<SocketFrameHandler> dead;
    {
        CMutexRWLocker locker(&m_lock);
        locker.lockExclusive();
        for (auto it = m_links.begin(); it != m_links.end(); ++it) {
            if (!(*it)->isActive()) {
                KORVEX_LOG(m_log, 7) << "MessageService::quant() erasing unactive worker ";
                // This copy keeps the link alive past erase(), so its destructor does not run
                // under the lock. One link goes per pass: with three dead links, the listeners are
                // polled again on the fourth pass at the earliest.
                dead = *it;
                m_links.erase(it);
                break;
            }
        }
        if (!dead) {
            for (AbstractListener *listener : m_listeners) {
                AbstractChannel *channel = listener->nextChannel();
                if (!channel)
                    continue;
                KORVEX_LOG(m_log, 7) << "MessageService::quant() adding new worker ";
                const int32_t number = m_workerNumber++;
                std::shared_ptr<SocketFrameHandler> handler = addWorker(channel, m_log, number);
                // Still under the lock taken above, so no broadcast can get into the new link's
                // queue ahead of the greeting.
                if (m_settings->greetingFrames) {
                    std::vector<SocketFrame *> frames;
                    if (m_settings->greetingFrames(frames)) {
                        for (SocketFrame *frame : frames)
                            handler->queueFrame(frame, false, true);
                    } else {
                        // A refused greeting may have left frames in the vector; their references
                        // are dropped here.
                        for (SocketFrame *frame : frames)
                            release(frame);
                    }
                }
            }
        }
    }
    // The dead link's thread is joined outside the lock.
    dead.reset();
}

// Takes no lock itself, since quant() calls it with m_lock held.
std::shared_ptr<SocketFrameHandler> SocketFrameService::addWorker(AbstractChannel *channel, LogContext *log,
                                                                  int32_t number)
{
    KORVEX_LOG(log, 7) << "addWorker " << number;
    std::shared_ptr<SocketFrameHandler> handler(createHandler());
    handler->setEndOnDisconnect();
    // A negative number makes the link share the given log; number 3 gets a child context named
    // MH_3, handed over to the link.
    if (number < 0)
        handler->setLogContext(log, false);
    else if (log)
        handler->setLogContext(new LogContext(log, number, false, "MH_" + std::to_string(number)), true);
    handler->setChannel(channel);
    // The link's thread may run from here on, so its log and channel are set before.
    handler->start();
    m_links.push_back(handler);
    return handler;
}

} // namespace Korvex
