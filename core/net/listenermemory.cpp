/*
 * Yields the server ends of in-process connections by holding a name in the memory registry, with
 * its own address as the owner mark. Each poll retries a refused claim and then takes one waiting
 * connection, without waiting for one to arrive.
 */
#include "core/net/listenermemory.h"

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/channelmemory.h"
#include "core/net/memoryregistry.h"

namespace Korvex {

ListenerMemory::ListenerMemory(LogContext *log, const std::string &name)
    : AbstractListener(log)
    , m_name(name)
{
    m_registered = MemoryRegistry::claim(m_name, this);
}

ListenerMemory::~ListenerMemory()
{
    // Does nothing if the name was refused, because release compares the owner; otherwise clients
    // not yet taken see a closed line.
    MemoryRegistry::release(m_name, this);
}

AbstractChannel *ListenerMemory::nextChannel()
{
    if (!startListening())
        return nullptr;
    auto connection = MemoryRegistry::accept(m_name, this);
    if (!connection)
        return nullptr;
    return new ChannelMemory(m_log, m_name, std::move(connection));
}

bool ListenerMemory::startListening()
{
    if (!m_registered)
        m_registered = MemoryRegistry::claim(m_name, this);
    if (!m_registered && !m_failureLogged)
        LogMessage(m_log, 3) << "Failed to listen on " << m_name << ": the name is in use";
    m_failureLogged = !m_registered;
    return m_registered;
}

} // namespace Korvex
