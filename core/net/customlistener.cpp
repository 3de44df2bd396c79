/*
 * Queues the native handles of accepted connections under a mutex, so that one thread can poll for
 * them while others take them. Qt passes each handle to incomingConnection, which stores it;
 * nextHandle gives out the oldest. A handle belongs to the queue until it is taken, and then to
 * the caller.
 */
#include "core/net/customlistener.h"

#include <unistd.h>

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"

namespace Korvex {

CustomListener::CustomListener()
    : QTcpServer(nullptr)
{
}

CustomListener::~CustomListener()
{
    // Connections nobody took are closed with the listener.
    std::lock_guard<std::mutex> guard(m_lock);
    for (qintptr handle : m_handles)
        ::close(static_cast<int>(handle));
    m_handles.clear();
}

bool CustomListener::listenOn(const QHostAddress &address, quint16 port)
{
    if (!listen(address, port))
        return false;
    pauseAccepting();
    return true;
}

// The base class's own list of sockets stays empty, since incomingConnection adds none, so the
// answer must come from m_handles.
bool CustomListener::hasPendingConnections() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_handles.empty();
}

int CustomListener::pendingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_handles.size());
}

qintptr CustomListener::nextHandle()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_handles.empty())
        return -1;
    LogMessage(LogContext::top(), 3) << "nextHandle() " << static_cast<uint32_t>(m_handles.size());
    const qintptr handle = m_handles.front();
    m_handles.pop_front();
    return handle;
}

void CustomListener::incomingConnection(qintptr handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_handles.push_back(handle);
}

} // namespace Korvex
