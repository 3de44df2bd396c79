#pragma once

#include <atomic>
#include <cstdint>

namespace Korvex {

// A level-triggered signal that one thread raises and another waits for
// beside a socket: an eventfd, readable while raised. Raising is cheap and
// safe from any thread; a raise that nobody waited for wakes the next wait.
// A signal already raised is not written again, so a producer that queues
// many items while the waiter is busy pays no system call for most of them.
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();

    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    void raise();
    // Lowers the signal; true when it was raised.
    bool clear();
    // Readable while raised; -1 when no descriptor could be made.
    int handle() const { return m_fd; }

    // Waits until `fd` is readable (when not -1) or the signal is raised, at
    // most `timeoutUs` microseconds (negative = without end). True when `fd`
    // is readable or has failed.
    bool waitBeside(int fd, int64_t timeoutUs) const;

private:
    int m_fd;
    // Set by the first raise after a clear, which then writes; cleared
    // before the descriptor is read, so the next raise writes again.
    mutable std::atomic<bool> m_raised{false};
};

} // namespace Korvex
