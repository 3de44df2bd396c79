/*
 * Matches clients to listeners by name in one process-wide map guarded by a single mutex. claim
 * adds an entry, connect queues a new connection in it and hands the client a second share, accept
 * pops the oldest for the owner, and release removes the entry and closes what is left. The owner
 * pointer is only compared, so a listener that was refused a name cannot take from or remove
 * another's entry.
 */
#include "core/net/memoryregistry.h"

#include <deque>
#include <map>
#include <mutex>

#include "core/util/cmutexrwlocker.h"

namespace Korvex {

namespace {

struct Entry
{
    const void *owner = nullptr;
    std::deque<std::shared_ptr<MemoryRegistry::Connection>> waiting;
};

struct Registry
{
    std::mutex lock;
    std::map<std::string, Entry> names;
};

Registry &registry()
{
    static Registry *instance = new Registry; // outlives every static channel
    return *instance;
}

} // namespace

void MemoryRegistry::Connection::close()
{
    {
        CMutexRWLocker locker(&lock);
        locker.lockExclusive();
        closed = true;
    }
    // Raised after the flag is set, so a woken end that looks under the lock finds the connection
    // closed.
    clientReadable.raise();
    serverReadable.raise();
}

bool MemoryRegistry::claim(const std::string &name, const void *owner)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.names.find(name);
    if (it != r.names.end())
        return it->second.owner == owner;
    r.names[name].owner = owner;
    return true;
}

void MemoryRegistry::release(const std::string &name, const void *owner)
{
    std::deque<std::shared_ptr<Connection>> waiting;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.names.find(name);
        if (it == r.names.end() || it->second.owner != owner)
            return;
        waiting.swap(it->second.waiting);
        r.names.erase(it);
    }
    // Done on the swapped-out queue after the registry lock is released, so connection locks are
    // not taken under it.
    for (auto &connection : waiting)
        connection->close();
}

bool MemoryRegistry::isListened(const std::string &name)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.names.count(name) != 0;
}

std::shared_ptr<MemoryRegistry::Connection> MemoryRegistry::connect(const std::string &name)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.names.find(name);
    if (it == r.names.end())
        return nullptr;
    auto connection = std::make_shared<Connection>();
    it->second.waiting.push_back(connection);
    return connection;
}

std::shared_ptr<MemoryRegistry::Connection> MemoryRegistry::accept(const std::string &name, const void *owner)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.names.find(name);
    if (it == r.names.end() || it->second.owner != owner)
        return nullptr;
    auto &waiting = it->second.waiting;
    while (!waiting.empty()) {
        // After the pop this copy counts as one share, so a count of 2 means the client still
        // holds its own and 1 means it has let go.
        std::shared_ptr<Connection> connection = waiting.front();
        waiting.pop_front();
        // A client that gave up before it was taken is skipped.
        if (connection.use_count() > 1)
            return connection;
    }
    return nullptr;
}

} // namespace Korvex
