#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/net/abstractlistener.h"
#include "core/time/timestamp.h"

namespace Korvex {

class ChannelEthClient;
class CustomListener;

// The TCP listener: polled by a service thread, it hands out one accept-mode
// ChannelEthClient per waiting connection; the channel takes its connection
// on its own thread when it opens. An optional set of allowed peer addresses
// refuses other peers.
class ListenerEth : public AbstractListener
{
public:
    // Time-outs in milliseconds. Address "*" or "0.0.0.0" means every
    // interface, IPv4 and IPv6. Speed and the last flag are not used.
    ListenerEth(LogContext *log, const std::string &address, uint16_t port,
                int32_t connectTimeoutMs, int32_t readTimeoutMs, int32_t writeTimeoutMs,
                int32_t speed = 9600, bool unused = false);
    ~ListenerEth() override;

    AbstractChannel *nextChannel() override;
    bool startListening() override;

    // Gives `channel` the next waiting connection; called from its Open.
    bool doAccept(ChannelEthClient *channel);
    void setNoRetry(bool noRetry) { m_noRetry = noRetry; }
    void clearListenFailure() { m_listenFailed = false; }
    void setAllowedPeers(const std::set<std::string> &peers);

    // The port listened on (the bound one when 0 was asked); 0 while not
    // listening.
    uint16_t serverPort() const;
    bool isListening() const;

private:
    bool ready();

    std::unique_ptr<CustomListener> m_server;
    TimeStamp m_readTimeout;
    TimeStamp m_writeTimeout;
    std::vector<std::string> m_addresses;
    std::vector<uint16_t> m_ports;
    TimeStamp m_connectTimeout;
    int32_t m_addressIndex = 0;
    mutable std::mutex m_peersLock;
    std::set<std::string> m_allowedPeers;
    bool m_listenFailed = false;
    bool m_noRetry = false;
    std::atomic<bool> m_channelOut{false};
    std::atomic<uint16_t> m_boundPort{0};
};

} // namespace Korvex
