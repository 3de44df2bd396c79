#pragma once

#include "core/io/bytestream.h"
#include "core/link/socketframe.h"

#include <cstddef>
#include <vector>

// A whole frame to bytes and back, big-endian, for links that exchange one
// frame per read or write.
namespace FrameCodec {

inline std::vector<char> toBytes(Korvex::SocketFrame &frame)
{
    std::vector<char> v;
    ByteBuffer buffer(&v);
    ByteStream out(&buffer, ByteStream::BigEndian);
    frame.writeToByteStream(out);
    v.resize(size_t(buffer.writeOffset()));
    return v;
}

// The frame's read result (complete, incomplete, broken).
inline int fromBytes(Korvex::SocketFrame &frame, const char *bytes, size_t size)
{
    static const char empty[1] = {0};
    const char *start = size ? bytes : empty;
    ByteBuffer buffer(start, start + size);
    ByteStream in(&buffer, ByteStream::BigEndian);
    return frame.readFromByteStream(in);
}

inline int fromBytes(Korvex::SocketFrame &frame, const std::vector<char> &bytes)
{
    return fromBytes(frame, bytes.data(), bytes.size());
}

} // namespace FrameCodec
