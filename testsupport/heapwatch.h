#pragma once

#include <cstddef>

// The heap as the address sanitizer's allocator sees it, the libraries'
// allocations included: the bytes held since the watch began and their
// high-water mark, the number of allocations, the bytes they asked for in
// all and the largest one, counted
// while a watch lives. One watch at a time. Without the sanitizer nothing is
// counted: `available` is false and the counts stay 0.
class HeapWatch
{
public:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool available = true;
#else
    static constexpr bool available = false;
#endif

    HeapWatch();
    ~HeapWatch();
    HeapWatch(const HeapWatch &) = delete;
    HeapWatch &operator=(const HeapWatch &) = delete;

    long long peakBytes() const;
    // Held now, beyond what was held when the watch began.
    long long liveBytes() const;
    long long allocations() const;
    long long allocatedBytes() const;
    std::size_t largestBytes() const;
};
