/*
 * Listens on a TCP port and shares the work between two threads. A service thread polls
 * nextChannel, which starts the listener if needed, waits for a connection and returns a channel
 * that has none yet. That channel's Open calls doAccept on its own thread, which takes the queued
 * handle, attaches it and checks the peer against the allowed set. The flag m_channelOut joins the
 * two halves: while it is set no further channel is handed out, and doAccept clears it on each way
 * out.
 */
#include "core/net/listeneth.h"

#include <QHostAddress>

#include <unistd.h>

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/channelethclient.h"
#include "core/net/customlistener.h"
#include "core/net/peeraddress.h"

namespace Korvex {

// The connect time-out is multiplied as a double: 3,000,000 ms gives 3,000,000,000 us, which an
// int32_t product could not hold. It also limits how long each poll waits for a connection.
ListenerEth::ListenerEth(LogContext *log, const std::string &address, uint16_t port,
                         int32_t connectTimeoutMs, int32_t readTimeoutMs, int32_t writeTimeoutMs,
                         int32_t, bool)
    : AbstractListener(log)
    , m_readTimeout(TimeStamp::fromMilliseconds(readTimeoutMs))
    , m_writeTimeout(TimeStamp::fromMilliseconds(writeTimeoutMs))
    , m_connectTimeout(TimeStamp::fromMicroseconds(static_cast<int64_t>(connectTimeoutMs * 1000.0)))
{
    m_addresses.push_back(address);
    m_ports.push_back(port);
    KORVEX_LOG(m_log, 7) << "TCP server: " << address << ":" << uint32_t(port)
                         << ", timeout for connect [ms]:" << connectTimeoutMs
                         << ", timeout for read [ms]:" << readTimeoutMs;
}

ListenerEth::~ListenerEth()
{
    if (m_server) {
        KORVEX_LOG(m_log, 7) << "disconnecting listener...";
        m_server.reset();
    }
}

void ListenerEth::setAllowedPeers(const std::set<std::string> &peers)
{
    std::set<std::string> normalized;
    for (const std::string &peer : peers)
        normalized.insert(normalizePeerAddress(peer));
    // Only the swap needs the lock; the old set is freed after the guard is gone, as normalized
    // was declared first.
    std::lock_guard<std::mutex> guard(m_peersLock);
    m_allowedPeers.swap(normalized);
}

uint16_t ListenerEth::serverPort() const
{
    return m_boundPort.load();
}

bool ListenerEth::isListening() const
{
    return m_boundPort.load() != 0;
}

bool ListenerEth::startListening()
{
    if (m_server)
        return true;
    std::unique_ptr<CustomListener> server(new CustomListener);
    const std::string &text = m_addresses[m_addressIndex];
    QHostAddress address(QHostAddress::Any);
    if (text != "*" && text != "0.0.0.0") {
        address = QHostAddress(QString::fromStdString(text));
        // Qt listens on every interface for an address it could not parse
        // (a host name, a typo): that must fail, not open the port to all.
        if (address.isNull())
            return false;
    }
    if (!server->listenOn(address, m_ports[m_addressIndex]))
        return false;
    m_boundPort.store(server->serverPort());
    // Stored only after listening worked, so a failed attempt leaves m_server null and the next
    // call starts afresh.
    m_server = std::move(server);
    LogMessage(m_log, 5) << "Listener started on " << text << ":" << uint32_t(m_boundPort.load());
    return true;
}

bool ListenerEth::ready()
{
    // With m_noRetry set, a failed attempt is not repeated until clearListenFailure; otherwise
    // each poll tries again.
    if (m_listenFailed && m_noRetry)
        return false;
    if (startListening()) {
        // The wait itself queues what arrived (incomingConnection).
        if (!m_server->hasPendingConnections())
            m_server->waitForNewConnection(static_cast<int>(m_connectTimeout.microseconds() / 1000));
        return m_server->hasPendingConnections();
    }
    m_listenFailed = true;
    LogMessage(m_log, 3) << "Failed to listen on " << m_addresses[m_addressIndex] << ":"
                         << uint32_t(m_ports[m_addressIndex]);
    return false;
}

AbstractChannel *ListenerEth::nextChannel()
{
    if (m_channelOut.load() || !ready())
        return nullptr;
    // The handle stays queued until the channel opens, so without the flag the next poll would
    // hand out a second channel for the same connection.
    m_channelOut.store(true);
    LogMessage(m_log, 6) << "new connection established";
    auto *channel = new ChannelEthClient(m_log, "*", 1, 200, 1000, 1000, 9600, false, true);
    channel->SetConnectTimeout(m_connectTimeout);
    channel->SetReadTimeout(m_readTimeout);
    channel->SetWriteTimeout(m_writeTimeout);
    channel->SetAcceptMode(this);
    return channel;
}

bool ListenerEth::doAccept(ChannelEthClient *channel)
{
    LogMessage(m_log, 6) << "ListenerEth::doAccept";
    channel->setPeerText("?");
    const qintptr handle = m_server ? m_server->nextHandle() : -1;
    bool attached = false;
    if (handle != -1) {
        attached = channel->attachHandle(handle);
        // Nobody else owns a handle that was not attached, so it is closed here.
        if (!attached)
            ::close(static_cast<int>(handle));
    }
    LogMessage(m_log, 6) << "ListenerEth::doAccept = " << (handle != -1 ? 1 : 0);
    if (!attached) {
        LogMessage(m_log, 3) << "Socket accept failed.";
        m_channelOut.store(false);
        return false;
    }
    const std::string peer = channel->PeerText();
    bool refused = false;
    if (peer != "?") {
        std::lock_guard<std::mutex> guard(m_peersLock);
        // An empty set admits every peer.
        refused = !m_allowedPeers.empty() && m_allowedPeers.count(peer) == 0;
    }
    if (refused) {
        LogMessage(m_log, 3) << "Rejected connection from: " << peer;
        channel->Close();
        m_channelOut.store(false);
        return false;
    }
    m_channelOut.store(false);
    return true;
}

} // namespace Korvex
