#pragma once

#include <cstddef>

namespace PascalLike {

// Bump allocation of tokens and their values in blocks of a fixed size, the
// first made by the first request,
// chained one after another; a request larger than that size (at most
// BlockSize bytes) gets a block of its own size. When a request does not fit
// below the end of the current block a new block is chained on; before
// that, every block in front of the block holding the `keep` address is
// freed (one kept aside for the next block), so the memory held is bounded
// by the tokens still in use.
class TokenHeap
{
public:
    static constexpr std::size_t BlockSize = 65536;

    // blockBytes: the usual block size, at most BlockSize. Small blocks keep
    // the heap of a short text small; the tokens in use are few at any time.
    explicit TokenHeap(std::size_t blockBytes = BlockSize);
    ~TokenHeap();
    TokenHeap(const TokenHeap&) = delete;
    TokenHeap& operator=(const TokenHeap&) = delete;

    // bytes <= BlockSize (more throws std::length_error); align a power of two. Blocks in front of the one
    // holding keep may be freed (none when keep lies in no block).
    void* allocate(std::size_t bytes, std::size_t align, const void* keep);

    // Frees every block; the next request starts a new chain.
    void release();

    int blockCount() const;

private:
    struct Block;

    static Block* newBlock(std::size_t bytes);
    static char* bytesOf(Block* block);
    static bool holds(Block* block, const void* p);
    void freeInFrontOf(const void* keep);

    std::size_t m_blockBytes;
    // One freed block of the usual size, taken again by the next chaining
    // instead of a free and a fresh allocation per block of tokens.
    Block* m_spare = nullptr;
    Block* m_first = nullptr;
    Block* m_current = nullptr;
    char* m_top = nullptr;
    char* m_end = nullptr;
};

} // namespace PascalLike
