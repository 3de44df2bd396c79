/*
 * Encodes and decodes one part of a split message: a 20-byte header with index, count, id and
 * length, then the bytes. Decoding goes through readInPlace, which leaves the bytes in the
 * stream's buffer; readFromByteStream adds the copy into data. Writing puts the fields in the
 * order reading takes them, so the two must change together.
 */
#include "core/link/multipartframe.h"

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"

namespace Korvex {

MultipartFrame::MultipartFrame()
{
    setPart(true);
}

MultipartFrame::MultipartFrame(const MultipartFrame &other) = default;

MultipartFrame &MultipartFrame::operator=(const MultipartFrame &other)
{
    SocketFrame::operator=(other);
    partIndex = other.partIndex;
    partCount = other.partCount;
    messageId = other.messageId;
    data = other.data;
    return *this;
}

int MultipartFrame::readFromByteStream(ByteStream &stream)
{
    const char *bytes = nullptr;
    uint32_t n = 0;
    const int result = readInPlace(stream, bytes, n);
    if (result == ReadComplete)
        data.assign(bytes, bytes + n);
    return result;
}

int MultipartFrame::readInPlace(ByteStream &stream, const char *&bytes, uint32_t &length)
{
    ByteBuffer &buffer = *stream.buffer();
    if (!buffer.require(headerSize))
        return ReadIncomplete;
    uint32_t index = 0;
    uint32_t count = 0;
    uint64_t id = 0;
    uint32_t n = 0;
    stream.get32(index).get32(count).get64(id).get32(n);
    // Also refuses a count of 0, since no index is below it; with a count of 3 the indexes 0 to 2
    // pass.
    if (index >= count) {
        LogMessage(LogContext::top(), 1) << "MessageTags::readFromByteStream overflow!";
        return ReadBroken;
    }
    // The length is checked against the bytes that are there before anything
    // is allocated for it.
    bytes = buffer.readPointer(n);
    if (!bytes)
        return ReadIncomplete;
    // Set only once the whole part is there, so an incomplete or broken read leaves these fields
    // as they were.
    partIndex = index;
    partCount = count;
    messageId = id;
    length = n;
    buffer.skip(n);
    return ReadComplete;
}

int64_t MultipartFrame::announcedSize(ByteStream &stream)
{
    ByteBuffer &buffer = *stream.buffer();
    if (buffer.readable() < static_cast<std::ptrdiff_t>(headerSize))
        return -1;
    // Skips index, count and id, 4 + 4 + 8 = 16 bytes, to reach the length.
    buffer.skip(headerSize - 4);
    const uint32_t n = stream.readU32();
    return int64_t(headerSize) + n;
}

int MultipartFrame::writeToByteStream(ByteStream &stream)
{
    stream.put32(partIndex).put32(partCount).put64(messageId).put32(static_cast<uint32_t>(data.size()));
    if (partIndex >= partCount)
        LogMessage(LogContext::top(), 1) << "MessageTags::writeToByteStream overflow!";
    stream.putBytes(data.data(), data.size());
    return 0;
}

} // namespace Korvex
