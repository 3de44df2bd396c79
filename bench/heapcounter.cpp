// Replaces malloc, free, calloc, realloc and the aligned forms with glibc's
// own entry points plus a count of usable bytes, so that a measurement sees
// every allocation of the process, whichever library makes it.
#include "heapcounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void add(long long delta)
{
    // fetch_add() returns the old value, so delta is added again to get the total this call
    // produced.
    const long long now = liveBytes.fetch_add(delta, std::memory_order_relaxed) + delta;
    long long peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored an equal or
    // higher value.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// Counts the usable size, not the requested one, because free() can ask only for the former and
// both sides must match.
void* counted(void* p)
{
    if (p)
        add(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
} // namespace

namespace HeapCounter {
long long live()
{
    return liveBytes.load(std::memory_order_relaxed);
}
void resetPeak()
{
    // The peak restarts at the current level, not at zero.
    peakBytes.store(liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
long long peak()
{
    return peakBytes.load(std::memory_order_relaxed);
}
} // namespace HeapCounter

extern "C" {
void* malloc(size_t size)
{
    return counted(__libc_malloc(size));
}

void free(void* p)
{
    // The size has to be read while the block still exists.
    if (p)
        add(-static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}

void* calloc(size_t count, size_t size)
{
    return counted(__libc_calloc(count, size));
}

void* realloc(void* p, size_t size)
{
    // Read first, since realloc may release p. If it fails for a nonzero size, the old block
    // survives and the count stays unchanged.
    const long long before = p ? static_cast<long long>(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, size);
    if (q) {
        add(static_cast<long long>(malloc_usable_size(q)) - before);
    } else if (size == 0) {
        add(-before); // glibc frees the block and answers null
    }
    return q;
}

void* memalign(size_t alignment, size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    // The second test wants a power of two: 24 is a multiple of 8, but 24 & 23 is 16, so it is
    // refused.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = counted(__libc_memalign(alignment, size));
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size)
{
    return counted(__libc_memalign(4096, size));
}

void* pvalloc(size_t size)
{
    // Rounds up to whole pages: 5000 becomes 8192.
    return counted(__libc_memalign(4096, (size + 4095) & ~size_t(4095)));
}
}
