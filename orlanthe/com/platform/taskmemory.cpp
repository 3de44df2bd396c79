/*
 * Implements the task allocator on the C heap.
 */
#include "orlanthe/com/platform/taskmemory.h"

#include <cstdlib>

void *CoTaskMemAlloc(std::size_t size)
{
    // Size 0 becomes 1, so null means only failure.
    return std::malloc(size == 0 ? 1 : size);
}

void *CoTaskMemRealloc(void *block, std::size_t size)
{
    // Size 0 could otherwise free the block.
    return std::realloc(block, size == 0 ? 1 : size);
}

void CoTaskMemFree(void *block)
{
    std::free(block);
}
