#include "core/net/channelmemory.h"

#include <algorithm>

#include "core/log/logcontext.h"
#include "core/net/memoryregistry.h"
#include "core/util/cmutexrwlocker.h"

namespace Korvex {

ChannelMemory::ChannelMemory(LogContext *log, const std::string &name, bool serverSide)
    : AbstractChannel(log)
    , m_name(name)
    , m_serverSide(serverSide)
{
    setState(StateConnected);
    if (log)
        log->setName(name + (serverSide ? "s" : "c"), false);
}

ChannelMemory::~ChannelMemory() = default;

bool ChannelMemory::Open()
{
    return true;
}

bool ChannelMemory::Close()
{
    return true;
}

bool ChannelMemory::WaitForData(TimeStamp)
{
    auto pipe = MemoryRegistry::find(m_name);
    if (!pipe)
        return false;
    CMutexRWLocker locker(&pipe->lock);
    locker.lockShared();
    return !(m_serverSide ? pipe->toServer : pipe->toClients).empty();
}

uint32_t ChannelMemory::ReadRaw(void *destination, uint32_t maximum, bool &failed)
{
    failed = false;
    auto pipe = MemoryRegistry::find(m_name);
    if (!pipe)
        return 0;
    CMutexRWLocker locker(&pipe->lock);
    locker.lockExclusive();
    std::deque<char> &in = m_serverSide ? pipe->toServer : pipe->toClients;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(in.size(), maximum));
    std::copy_n(in.begin(), n, static_cast<char *>(destination));
    in.erase(in.begin(), in.begin() + n);
    return n;
}

int32_t ChannelMemory::WriteRaw(const void *bytes, uint32_t length)
{
    auto pipe = MemoryRegistry::find(m_name);
    if (!pipe)
        return 0;
    CMutexRWLocker locker(&pipe->lock);
    locker.lockExclusive();
    std::deque<char> &out = m_serverSide ? pipe->toClients : pipe->toServer;
    const char *from = static_cast<const char *>(bytes);
    out.insert(out.end(), from, from + length);
    return static_cast<int32_t>(length);
}

} // namespace Korvex
