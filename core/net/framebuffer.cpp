/*
 * Gathers bytes in borrowed memory by moving a write position and a data start through it. Space
 * before the data start is regained only by consume or clear.
 */
#include "core/net/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace Korvex {

FrameBuffer::~FrameBuffer() = default;

int32_t FrameBuffer::frameState()
{
    return fsOk;
}

void FrameBuffer::setMemory(uint8_t *memory, uint32_t length)
{
    m_begin = memory;
    m_end = memory ? memory + length : memory;
    clear();
}

void FrameBuffer::clear()
{
    m_data = m_write = m_begin;
}

int64_t FrameBuffer::commit(int64_t n)
{
    if (n > 0)
        m_write += std::min(n, freeSpace());
    return dataSize();
}

int64_t FrameBuffer::putByte(uint8_t byte)
{
    *m_write++ = byte;
    return dataSize();
}

void FrameBuffer::skip(int64_t n)
{
    if (n > 0)
        m_data += std::min(n, dataSize());
}

// With 50 bytes in a window of 100, skip(10) leaves 40 bytes and 50 free; consume(15) then moves
// the last 25 to the front and leaves 75 free.
void FrameBuffer::consume(int64_t n)
{
    if (n <= 0)
        return;
    const int64_t size = dataSize();
    if (n < size) {
        const int64_t rest = size - n;
        // The ranges may overlap, so memcpy would not do.
        std::memmove(m_begin, m_data + n, static_cast<size_t>(rest));
        m_data = m_begin;
        m_write = m_begin + rest;
    } else {
        clear();
    }
}

} // namespace Korvex
