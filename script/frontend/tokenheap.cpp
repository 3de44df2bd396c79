#include "script/frontend/tokenheap.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace PascalLike {

TokenHeap::TokenHeap()
{
    m_first = m_current = newBlock();
    m_top = m_current;
    m_end = m_current + BlockSize;
}

TokenHeap::~TokenHeap()
{
    char* block = m_first;
    while (block) {
        char* next = nextOf(block);
        std::free(block);
        block = next;
    }
}

char* TokenHeap::newBlock()
{
    char* block = static_cast<char*>(std::malloc(BlockSize + sizeof(char*)));
    if (!block)
        throw std::bad_alloc();
    nextOf(block) = nullptr;
    return block;
}

char*& TokenHeap::nextOf(char* block)
{
    // The link sits right behind the block's bytes, pointer-aligned because
    // BlockSize is a multiple of the pointer size.
    return *reinterpret_cast<char**>(block + BlockSize);
}

bool TokenHeap::holds(const char* block, const void* p) const
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(block);
    return a >= b && a < b + BlockSize;
}

void TokenHeap::freeInFrontOf(const void* keep)
{
    bool found = false;
    for (char* block = m_first; block; block = nextOf(block)) {
        if (holds(block, keep)) {
            found = true;
            break;
        }
    }
    if (!found)
        return;
    while (!holds(m_first, keep)) {
        char* next = nextOf(m_first);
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
        return p + (((a + align - 1) & ~std::uintptr_t(align - 1)) - a);
    };
    char* at = alignUp(m_top);
    if (at > m_end || std::size_t(m_end - at) < bytes) {
        freeInFrontOf(keep);
        char* block = newBlock();
        nextOf(m_current) = block;
        m_current = block;
        m_end = block + BlockSize;
        at = alignUp(block);
    }
    m_top = at + bytes;
    return at;
}

int TokenHeap::blockCount() const
{
    int n = 0;
    for (char* block = m_first; block; block = nextOf(block))
        ++n;
    return n;
}

} // namespace PascalLike
