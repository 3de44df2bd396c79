#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/util/cmutexrw.h"

class LogContext;

namespace Korvex {

class AbstractChannel;
class AbstractListener;
class SocketFrame;
class SocketFrameHandler;
class SocketFrameHandlerSettings;

// The accepting end of the link protocol: owns listeners and a service
// thread that, every service pause, drops one dead link and turns newly
// accepted channels into links with threads of their own.
class SocketFrameService
{
public:
    // The addresses a TCP service listens on unless its caller names others.
    static std::vector<std::string> loopbackAddresses();

    // TCP on `port` at each of `addresses` ("*" for every interface). With
    // port 0 the first address picks a free port and the others share it.
    SocketFrameService(SocketFrameHandlerSettings *settings, uint16_t port,
                       const std::vector<std::string> &addresses = loopbackAddresses());
    // An in-process listener for `name`.
    SocketFrameService(SocketFrameHandlerSettings *settings, const std::string &name);
    explicit SocketFrameService(SocketFrameHandlerSettings *settings);
    virtual ~SocketFrameService();

    SocketFrameService(const SocketFrameService &) = delete;
    SocketFrameService &operator=(const SocketFrameService &) = delete;

    void setLogContext(LogContext *log, bool owns);
    // Refuses TCP peers outside the set (empty = every peer).
    void setAllowedPeers(const std::set<std::string> &peers);
    // The bound TCP port, 0 without a listening TCP listener.
    uint16_t tcpPort() const;
    // Starts every listener that has not started; true when one listens.
    bool startListening();

    void start();
    void stop();

    int32_t activeCount();
    bool hasActive() { return activeCount() != 0; }
    // Queues the frame on every active link but `except`; the caller's
    // reference is given up. The number of links that accepted it.
    int32_t broadcast(SocketFrameHandler *except, SocketFrame *frame, bool labelCheck);
    bool anyIdleLink();
    void setChannelFlags(uint32_t mask, bool on);
    // Links in the list, active or not.
    int32_t linkCount();

    std::shared_ptr<SocketFrameHandler> addWorker(AbstractChannel *channel, LogContext *log, int32_t number);

protected:
    virtual SocketFrameHandler *createHandler() = 0;

    void mainCycle();
    void quant();

    SocketFrameHandlerSettings *m_settings;
    LogContext *m_log = nullptr;
    bool m_ownsLog = false;
    std::vector<AbstractListener *> m_listeners;

private:
    std::deque<std::shared_ptr<SocketFrameHandler>> m_links;
    CMutexRW m_lock;
    int32_t m_workerNumber = 0;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

} // namespace Korvex
