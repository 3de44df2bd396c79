/*
 * Keeps bytes in a deque of blocks, appending to the last and taking from the first, while m_size
 * tracks the unread total. Storage circulates: take hands drained blocks to m_spare, and append
 * reuses them before allocating.
 */
#include "core/net/bytequeue.h"

#include <algorithm>
#include <cstring>

namespace Korvex {

void ByteQueue::append(const char *bytes, std::size_t length)
{
    while (length > 0) {
        // Fullness counts bytes written, not unread ones, so space already read is not refilled.
        // Appending 100000 bytes to an empty queue makes blocks of 65536 and 34464.
        if (m_blocks.empty() || m_blocks.back().bytes.size() == blockSize) {
            Block block;
            if (!m_spare.empty()) {
                block.bytes.swap(m_spare.back());
                m_spare.pop_back();
            } else {
                block.bytes.reserve(blockSize);
            }
            m_blocks.push_back(std::move(block));
        }
        std::vector<char> &last = m_blocks.back().bytes;
        const std::size_t n = std::min(length, blockSize - last.size());
        last.insert(last.end(), bytes, bytes + n);
        bytes += n;
        length -= n;
        m_size += n;
    }
}

std::size_t ByteQueue::take(char *destination, std::size_t maximum)
{
    std::size_t done = 0;
    while (done < maximum && !m_blocks.empty()) {
        Block &first = m_blocks.front();
        const std::size_t n = std::min(maximum - done, first.bytes.size() - first.read);
        std::memcpy(destination + done, first.bytes.data() + first.read, n);
        first.read += n;
        done += n;
        // A partly filled block is retired too once read out, so no block without unread bytes
        // stays in front.
        if (first.read == first.bytes.size()) {
            if (m_spare.size() < spareBlocks) {
                // Clearing a vector keeps its capacity, which is what makes the spare worth
                // keeping.
                first.bytes.clear();
                m_spare.push_back(std::move(first.bytes));
            }
            m_blocks.pop_front();
        }
    }
    m_size -= done;
    return done;
}

void ByteQueue::clear()
{
    m_blocks.clear();
    m_spare.clear();
    m_spare.shrink_to_fit();
    m_size = 0;
}

} // namespace Korvex
