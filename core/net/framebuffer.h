#pragma once

#include <cstdint>

#include "core/net/framestate.h"

namespace Korvex {

// A fixed memory window in which a channel assembles one frame. The buffer
// does not own its memory. Subclasses decide in frameState() when the bytes
// gathered so far form a complete frame.
//
// Invariant: begin <= data start <= write position <= end.
class FrameBuffer
{
public:
    FrameBuffer() = default;
    virtual ~FrameBuffer();

    // fsOk in the base: every run of bytes is a frame.
    virtual int32_t frameState();
    // Points the window at `memory` of `length` bytes and empties it.
    virtual void setMemory(uint8_t *memory, uint32_t length);

    void clear();
    int64_t freeSpace() const { return m_end - m_write; }
    uint8_t *writePosition() const { return m_write; }
    // Accepts n bytes written at the write position (at most the free space);
    // returns the data size.
    int64_t commit(int64_t n);
    // Stores one byte; the caller makes sure there is space.
    int64_t putByte(uint8_t byte);
    int64_t dataSize() const { return m_write - m_data; }
    uint8_t *data() const { return m_data; }
    uint8_t at(int64_t i) const { return m_data[i]; }
    // Moves the data start forward by up to n bytes.
    void skip(int64_t n);
    // Drops n bytes from the front; the rest moves to the start of memory.
    void consume(int64_t n);

private:
    uint8_t *m_begin = nullptr;
    uint8_t *m_end = nullptr;
    uint8_t *m_write = nullptr;
    uint8_t *m_data = nullptr;
};

} // namespace Korvex
