#pragma once

#include <deque>
#include <memory>
#include <string>

#include "core/util/cmutexrw.h"

namespace Korvex {

// The process-wide meeting place of in-process channels: per name, one byte
// queue in each direction and the lock that guards them. An entry exists
// while a listener holds the name; channels look it up on every operation
// and keep it alive through a shared pointer while they use it.
class MemoryRegistry
{
public:
    struct Pipe
    {
        std::deque<char> toClients;
        std::deque<char> toServer;
        CMutexRW lock;
        const void *owner = nullptr;
    };

    // The entry of `name`, or null when no listener holds it.
    static std::shared_ptr<Pipe> find(const std::string &name);
    // Registers `owner` under `name` with empty queues; false when another
    // owner already holds the name.
    static bool claim(const std::string &name, const void *owner);
    // Removes the entry when `owner` holds it; queued bytes are discarded.
    static void release(const std::string &name, const void *owner);
};

} // namespace Korvex
