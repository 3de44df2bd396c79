#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// The block at exactly n records of room, its records moved as bytes by
// realloc (a block shrunk stays where it stands, one grown takes the room
// after it when the heap has it); null for none. For the containers whose
// records hold nothing that points into themselves.
template <class T> T *reallocBlock(T *block, std::size_t n)
{
    if (n == 0) {
        std::free(static_cast<void *>(block));
        return nullptr;
    }
    void *moved = std::realloc(static_cast<void *>(block), n * sizeof(T));
    if (!moved)
        throw std::bad_alloc();
    return static_cast<T *>(moved);
}
