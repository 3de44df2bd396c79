#pragma once

#include <string>
#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/socketframe.h"

// A frame's big-endian encoding as bytes.
inline std::string encodeFrame(Korvex::SocketFrame &frame)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    frame.writeToByteStream(stream);
    return std::string(buffer.data(), static_cast<size_t>(buffer.size()));
}

// Decodes `bytes` into the frame; the reader's result, and where it stopped.
inline int decodeFrame(Korvex::SocketFrame &frame, const std::string &bytes, std::ptrdiff_t *readOffset = nullptr)
{
    std::vector<char> copy(bytes.begin(), bytes.end());
    ByteBuffer buffer(&copy);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    const int r = frame.readFromByteStream(stream);
    if (readOffset)
        *readOffset = buffer.readOffset();
    return r;
}
