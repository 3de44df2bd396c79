#pragma once

#include <memory>
#include <string>

#include "core/net/bytequeue.h"
#include "core/net/wakesignal.h"
#include "core/util/cmutexrw.h"

namespace Korvex {

// The process-wide meeting place of in-process channels. A listener holds a
// name; every client that opens the name makes a connection of its own (one
// byte queue in each direction and the lock that guards them), which waits
// for the listener to take it. Either end closing the connection is seen by
// the other as a broken line, as with TCP.
class MemoryRegistry
{
public:
    struct Connection
    {
        ByteQueue toClient;
        ByteQueue toServer;
        bool closed = false;
        CMutexRW lock;
        // Raised when bytes arrive for that side and when the connection closes.
        WakeSignal clientReadable;
        WakeSignal serverReadable;

        // Marks the connection closed and wakes both ends.
        void close();
    };

    // Registers `owner` under `name`; false when another owner already holds
    // the name (true when `owner` does).
    static bool claim(const std::string &name, const void *owner);
    // Removes the name when `owner` holds it; connections not yet taken are
    // closed.
    static void release(const std::string &name, const void *owner);
    // Whether a listener holds `name`.
    static bool isListened(const std::string &name);
    // A new connection waiting on `name`'s listener, or null when nobody
    // listens on the name.
    static std::shared_ptr<Connection> connect(const std::string &name);
    // The oldest connection waiting for `owner` under `name`, or null.
    static std::shared_ptr<Connection> accept(const std::string &name, const void *owner);
};

} // namespace Korvex
