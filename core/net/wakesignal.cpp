#include "core/net/wakesignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace Korvex {

WakeSignal::WakeSignal()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

WakeSignal::~WakeSignal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeSignal::raise()
{
    if (m_fd < 0)
        return;
    // Whoever set the flag writes (or has written) the descriptor; a clear
    // lowers the flag before it reads, so a raise after the clear writes
    // again and no wake is lost.
    if (m_raised.exchange(true))
        return;
    const uint64_t one = 1;
    // A full counter is already raised; nothing else can fail here.
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

bool WakeSignal::clear()
{
    if (m_fd < 0)
        return false;
    m_raised.exchange(false);
    uint64_t count = 0;
    return ::read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

bool WakeSignal::waitBeside(int fd, int64_t timeoutUs) const
{
    pollfd fds[2];
    nfds_t n = 0;
    if (fd >= 0)
        fds[n++] = {fd, POLLIN, 0};
    if (m_fd >= 0)
        fds[n++] = {m_fd, POLLIN, 0};
    int timeoutMs = -1;
    if (timeoutUs >= 0) {
        // Rounded up: a wait of 300 us must not turn into a busy loop.
        const int64_t ms = (timeoutUs + 999) / 1000;
        timeoutMs = ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
    }
    if (n == 0) {
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    int r = 0;
    do {
        r = ::poll(fds, n, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0 || fd < 0)
        return false;
    return (fds[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0;
}

} // namespace Korvex
