/*
 * Moves one or two 32-bit values between a frame and a stream; a read first requires the full 4 or
 * 8 bytes, so an incomplete one leaves the fields untouched.
 */
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/value32frame.h"
#include "core/link/value32pairframe.h"

namespace Korvex {

int Value32Frame::readFromByteStream(ByteStream &stream)
{
    if (!stream.buffer()->require(4))
        return ReadIncomplete;
    stream.get32(value);
    return ReadComplete;
}

int Value32Frame::writeToByteStream(ByteStream &stream)
{
    stream.put32(value);
    return 0;
}

int Value32PairFrame::readFromByteStream(ByteStream &stream)
{
    if (!stream.buffer()->require(8))
        return ReadIncomplete;
    // Same order as the write below, or the values would swap.
    stream.get32(first).get32(second);
    return ReadComplete;
}

int Value32PairFrame::writeToByteStream(ByteStream &stream)
{
    stream.put32(first).put32(second);
    return 0;
}

} // namespace Korvex
