#pragma once

#include <cstdint>

namespace Korvex {

// Codes of frame assembly, returned by FrameBuffer::frameState and by the
// channel's AddDataToFrame, ReadFrame and WaitForFrameData. A subclass of
// FrameBuffer may answer further codes; they are handed through unchanged.
enum FrameState : int32_t {
    fsOk = 0,             // the frame in the buffer is complete
    fsIncomplete = 1,     // more bytes are needed
    fsBufferOverflow = 2, // the buffer is full and the frame is still incomplete
    fsError = 4           // the transport failed while reading
};

} // namespace Korvex
