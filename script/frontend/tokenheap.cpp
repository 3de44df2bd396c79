/*
 * Hands out memory by moving a pointer through a chain of malloc blocks, oldest first. Nothing is
 * freed singly: when the current block is full, allocate drops the blocks in front of the one
 * holding keep, so whatever the caller still needs must lie in that block or a later one.
 */
#include "script/frontend/tokenheap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace PascalLike {

// A block's bytes follow its header, aligned for any token.
struct alignas(std::max_align_t) TokenHeap::Block
{
    Block* next;
    std::size_t size;
};

TokenHeap::TokenHeap(std::size_t blockBytes)
    : m_blockBytes(std::min(std::max<std::size_t>(blockBytes, 1), BlockSize))
{
}

TokenHeap::~TokenHeap()
{
    release();
}

void TokenHeap::release()
{
    Block* block = m_first;
    while (block) {
        Block* next = block->next;
        std::free(block);
        block = next;
    }
    std::free(m_spare);
    m_spare = nullptr;
    m_first = m_current = nullptr;
    m_top = m_end = nullptr;
}

TokenHeap::Block* TokenHeap::newBlock(std::size_t bytes)
{
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + bytes));
    if (!block)
        throw std::bad_alloc();
    block->next = nullptr;
    block->size = bytes;
    return block;
}

char* TokenHeap::bytesOf(Block* block)
{
    // The header's size is a multiple of its alignment, so the bytes after it start aligned too.
    return reinterpret_cast<char*>(block + 1);
}

bool TokenHeap::holds(Block* block, const void* p)
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(bytesOf(block));
    return a >= b && a < b + block->size;
}

void TokenHeap::freeInFrontOf(const void* keep)
{
    // Looked for first: with a null or foreign keep, the freeing loop would run off the end of the
    // chain.
    bool found = false;
    for (Block* block = m_first; block; block = block->next) {
        if (holds(block, keep)) {
            found = true;
            break;
        }
    }
    if (!found)
        return;
    while (!holds(m_first, keep)) {
        Block* next = m_first->next;
        // One block of the standard size is held back for allocate; larger ones are always freed.
        if (!m_spare && m_first->size == m_blockBytes)
            m_spare = m_first;
        else
            std::free(m_first);
        m_first = next;
    }
}

void* TokenHeap::allocate(std::size_t bytes, std::size_t align, const void* keep)
{
    if (bytes > BlockSize)
        throw std::length_error("token heap request larger than a block");
    auto alignUp = [align](char* p) {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        // Rounds up to a multiple of align, a power of two: address 13 with align 8 becomes 16.
        return p + (((a + align - 1) & ~std::uintptr_t(align - 1)) - a);
    };
    char* at = m_current ? alignUp(m_top) : nullptr;
    // Aligning can step past m_end; the difference would then be negative and look huge as size_t,
    // so that is tested first.
    if (!m_current || at > m_end || std::size_t(m_end - at) < bytes) {
        freeInFrontOf(keep);
        Block* block = nullptr;
        if (m_spare && bytes <= m_blockBytes) {
            block = m_spare;
            m_spare = nullptr;
            block->next = nullptr;
        } else {
            block = newBlock(std::max(bytes, m_blockBytes));
        }
        if (m_current)
            m_current->next = block;
        else
            m_first = block;
        m_current = block;
        m_end = bytesOf(block) + block->size;
        at = alignUp(bytesOf(block));
    }
    m_top = at + bytes;
    return at;
}

int TokenHeap::blockCount() const
{
    int n = 0;
    // The spare is not in the chain and is not counted.
    for (Block* block = m_first; block; block = block->next)
        ++n;
    return n;
}

} // namespace PascalLike
