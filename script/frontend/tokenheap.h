#pragma once

#include <cstddef>

namespace PascalLike {

// Bump allocation of tokens and their values in blocks of BlockSize bytes,
// each block followed by the pointer to the next one. When a request does
// not fit below the end of the current block a new block is chained on;
// before that, every block in front of the block holding the `keep` address
// is freed, so the memory held is bounded by the tokens still in use.
class TokenHeap
{
public:
    static constexpr std::size_t BlockSize = 65536;

    TokenHeap();
    ~TokenHeap();
    TokenHeap(const TokenHeap&) = delete;
    TokenHeap& operator=(const TokenHeap&) = delete;

    // bytes <= BlockSize (more throws std::length_error); align a power of two. Blocks in front of the one
    // holding keep may be freed (none when keep lies in no block).
    void* allocate(std::size_t bytes, std::size_t align, const void* keep);

    int blockCount() const;

private:
    char* newBlock();
    static char*& nextOf(char* block);
    bool holds(const char* block, const void* p) const;
    void freeInFrontOf(const void* keep);

    char* m_first = nullptr;
    char* m_current = nullptr;
    char* m_top = nullptr;
    char* m_end = nullptr;
};

} // namespace PascalLike
