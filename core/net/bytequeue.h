#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace Korvex {

// A first-in first-out queue of bytes kept in blocks: bytes are appended to
// the last block and taken from the first, each copied once in and once out,
// whatever the sizes of the writes and reads. Emptied blocks are kept (up to
// spareBlocks of them) for later appends, so a steady stream allocates
// nothing. Not thread-safe.
class ByteQueue
{
public:
    // Appends `length` bytes.
    void append(const char *bytes, std::size_t length);
    // Moves up to `maximum` bytes to `destination`; the count moved.
    std::size_t take(char *destination, std::size_t maximum);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Drops every byte and every block.
    void clear();

    // Bytes a block holds.
    static constexpr std::size_t blockSize = 64 * 1024;
    // Emptied blocks kept for reuse at most.
    static constexpr std::size_t spareBlocks = 16;

private:
    struct Block
    {
        std::vector<char> bytes; // capacity is the block's room
        std::size_t read = 0;
    };

    std::deque<Block> m_blocks;
    std::vector<std::vector<char>> m_spare;
    std::size_t m_size = 0;
};

} // namespace Korvex
