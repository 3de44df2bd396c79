/*
 * Moves bytes between two channels of one process through a Connection that both ends share. Each
 * end reads one of its two queues and writes the other, chosen by m_serverSide, under the
 * connection's lock. A writer queues bytes and then raises the reader's signal; a waiting reader
 * lowers the signal, looks at the queue and sleeps only if it found nothing. Closing marks the
 * shared connection, so the other end reads what is left and then gets a failure.
 */
#include "core/net/channelmemory.h"

#include <algorithm>

#include "core/log/logcontext.h"
#include "core/util/cmutexrwlocker.h"

namespace Korvex {

ChannelMemory::ChannelMemory(LogContext *log, const std::string &name, bool serverSide)
    : AbstractChannel(log)
    , m_name(name)
    , m_serverSide(serverSide)
{
    setState(StateClosed);
    if (log)
        log->setName(name + (serverSide ? "s" : "c"), false);
    if (!serverSide)
        Open();
}

// Delegates with serverSide true, so the first constructor does not call Open and no connection is
// made by name.
ChannelMemory::ChannelMemory(LogContext *log, const std::string &name,
                             std::shared_ptr<MemoryRegistry::Connection> connection)
    : ChannelMemory(log, name, true)
{
    m_connection = std::move(connection);
    if (m_connection)
        setState(StateConnected);
}

ChannelMemory::~ChannelMemory()
{
    Close();
}

bool ChannelMemory::Open()
{
    if (m_connection && state() == StateConnected) {
        // The shared flag is looked at too, since the other end may have closed while this end's
        // state still says connected.
        CMutexRWLocker locker(&m_connection->lock);
        locker.lockShared();
        if (!m_connection->closed)
            return true;
    }
    // A server end cannot call back a client that went away.
    if (m_serverSide)
        return false;
    Close();
    m_connection = MemoryRegistry::connect(m_name);
    if (!m_connection)
        return false;
    setState(StateConnected);
    setLastReceived(TimeStamp::now());
    return true;
}

bool ChannelMemory::Close()
{
    if (m_connection)
        m_connection->close();
    // Giving up this share matters for a connection still waiting at the listener: accept skips
    // one that only the queue holds.
    m_connection.reset();
    setState(StateClosed);
    return true;
}

WakeSignal &ChannelMemory::readable() const
{
    return m_serverSide ? m_connection->serverReadable : m_connection->clientReadable;
}

bool ChannelMemory::readyToRead()
{
    readable().clear();
    CMutexRWLocker locker(&m_connection->lock);
    locker.lockShared();
    return m_connection->closed || !(m_serverSide ? m_connection->toServer : m_connection->toClient).empty();
}

bool ChannelMemory::InputWaiting()
{
    // Leaves the signal alone: the wait that may follow still sees it.
    if (!m_connection)
        return false;
    CMutexRWLocker locker(&m_connection->lock);
    locker.lockShared();
    return m_connection->closed || !(m_serverSide ? m_connection->toServer : m_connection->toClient).empty();
}

bool ChannelMemory::WaitForData(TimeStamp timeout)
{
    if (!m_connection)
        return false;
    if (readyToRead())
        return true;
    // waitBeside answers false when it has no other descriptor, so the second look decides whether
    // bytes came or the time ran out.
    return readable().waitBeside(-1, timeout.microseconds()) || readyToRead();
}

bool ChannelMemory::WaitForDataOrWake(TimeStamp timeout, const WakeSignal &wake)
{
    if (!m_connection)
        return false;
    if (readyToRead())
        return true;
    // Roles are swapped here: the readable signal is the watched descriptor, so a wake alone gives
    // false.
    return wake.waitBeside(readable().handle(), timeout.microseconds());
}

uint32_t ChannelMemory::ReadRaw(void *destination, uint32_t maximum, bool &failed)
{
    failed = false;
    if (!m_connection)
        return 0;
    uint32_t n = 0;
    bool closed = false;
    {
        CMutexRWLocker locker(&m_connection->lock);
        locker.lockExclusive();
        ByteQueue &in = m_serverSide ? m_connection->toServer : m_connection->toClient;
        n = static_cast<uint32_t>(in.take(static_cast<char *>(destination), maximum));
        closed = n == 0 && m_connection->closed;
    }
    if (n > 0) {
        setLastReceived(TimeStamp::now());
    } else if (closed) {
        // Everything the other end wrote has been read; the line is gone.
        failed = true;
        // Called after the lock is released, because closing takes the same lock exclusively.
        Close();
    }
    return n;
}

int32_t ChannelMemory::WriteRaw(const void *bytes, uint32_t length)
{
    if (!m_connection)
        return 0;
    {
        CMutexRWLocker locker(&m_connection->lock);
        locker.lockExclusive();
        if (m_connection->closed)
            return 0;
        ByteQueue &out = m_serverSide ? m_connection->toClient : m_connection->toServer;
        out.append(static_cast<const char *>(bytes), length);
    }
    (m_serverSide ? m_connection->clientReadable : m_connection->serverReadable).raise();
    return static_cast<int32_t>(length);
}

} // namespace Korvex
