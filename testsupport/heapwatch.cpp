/*
 * Counts heap traffic through malloc and free hooks of the address sanitizer, which write into one
 * set of atomics shared by the process. Constructing a watch resets the counts and switches
 * counting on; destroying it switches counting off. The hooks themselves stay installed, so
 * outside a watch they return early.
 */
#include "testsupport/heapwatch.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own; its header is not installed everywhere.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

namespace {

struct Counts
{
    std::atomic<long long> live{0};
    std::atomic<long long> peak{0};
    std::atomic<long long> allocations{0};
    std::atomic<long long> allocated{0};
    std::atomic<std::size_t> largest{0};
    std::atomic<bool> watching{false};
};
Counts counts;

// Lifts the mark to value unless it is already as high. A failed exchange reloads seen, so if
// another thread raised 100 to 180 meanwhile, a value of 150 ends the loop and 180 stays.
template <typename T> void raise(std::atomic<T> &mark, T value)
{
    T seen = mark;
    while (value > seen && !mark.compare_exchange_weak(seen, value)) {
    }
}

#if defined(__SANITIZE_ADDRESS__)
void allocated(const volatile void *, size_t size)
{
    if (!counts.watching)
        return;
    ++counts.allocations;
    counts.allocated += static_cast<long long>(size);
    raise(counts.largest, static_cast<std::size_t>(size));
    // The += yields this thread's own new total, so with 300 live and 200 added the peak is
    // offered 500, whatever other threads do next.
    raise(counts.peak, counts.live += static_cast<long long>(size));
}

// A block made before the watch began may be freed inside it: live then
// dips below zero, which only lowers the peak's base.
void freed(const volatile void *p)
{
    if (counts.watching && p)
        counts.live -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}
#endif

} // namespace

HeapWatch::HeapWatch()
{
#if defined(__SANITIZE_ADDRESS__)
    // A function-local static, so later watches do not install the hooks a second time and count
    // double.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed);
    (void)installed;
#endif
    counts.live = 0;
    counts.peak = 0;
    counts.allocations = 0;
    counts.allocated = 0;
    counts.largest = 0;
    // Switched on last, once the counts are back at zero.
    counts.watching = true;
}

HeapWatch::~HeapWatch()
{
    counts.watching = false;
}

long long HeapWatch::peakBytes() const
{
    return counts.peak;
}

long long HeapWatch::liveBytes() const
{
    return counts.live;
}

long long HeapWatch::allocations() const
{
    return counts.allocations;
}

long long HeapWatch::allocatedBytes() const
{
    return counts.allocated;
}

std::size_t HeapWatch::largestBytes() const
{
    return counts.largest;
}
