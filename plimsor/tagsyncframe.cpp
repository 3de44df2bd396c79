#include "plimsor/tagsyncframe.h"

#include "core/io/bytestream.h"
#include "plimsor/valuewalk.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace Korvex {

namespace {

// Decodes one value. A decoder that throws (memory running out for a count,
// say) is reported here with the type byte and counts as a value not read.
bool readValue(ByteStream &stream, ScriptVariant &value)
{
    const char *next = stream.buffer()->readPointer(1);
    const unsigned type = next ? unsigned(std::uint8_t(*next)) : 0u;
    try {
        return value.readFromByteStream(stream);
    } catch (const std::exception &e) {
        std::cout << "exception in ScriptVariant::readFromByteStream " << e.what()
                  << " Type=" << type << std::endl;
    } catch (...) {
        std::cout << "unk exception in ScriptVariant::readFromByteStream Type=" << type << std::endl;
    }
    return false;
}

// Payload bytes of the scalar kinds 0 to 10, as the size estimate counts them.
constexpr std::uint8_t kScalarSize[11] = {1, 4, 8, 1, 1, 2, 2, 4, 4, 8, 8};

} // namespace

int TagsyncFrame::readFromByteStream(ByteStream &stream)
{
    m_tags.clear();
    std::vector<TTag> tags;
    const int result = readTags(stream, [&](std::size_t, TTag &tag) { tags.push_back(std::move(tag)); });
    m_tags = std::move(tags);
    return result;
}

int TagsyncFrame::readTags(ByteStream &stream, const TagSink &each, bool allOffsets)
{
    ByteBuffer &buffer = *stream.buffer();
    m_tagOffsets.clear();
    if (buffer.readable() < 8)
        return 1;
    const std::ptrdiff_t frameStart = buffer.readOffset();
    std::uint32_t count = 0;
    stream.get32(m_bodyLength).get32(count);
    if (std::uint64_t(buffer.readable()) < m_bodyLength)
        return m_bodyLength > kMaxBodyLength ? 2 : 1;
    // Every tag takes at least kMinTagSize bytes, so a larger count is a
    // broken file rather than a reason to allocate.
    if (count > std::uint64_t(buffer.readable()) / kMinTagSize)
        return 2;

    std::vector<std::uint64_t> offsets;
    offsets.reserve(allOffsets ? std::size_t(count) + 1 : 1);
    TTag tag;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (allOffsets)
            offsets.push_back(std::uint64_t(buffer.readOffset() - frameStart));
        tag = TTag();
        stream.get32(tag.uid).get64(tag.time.microseconds).get16(tag.quality);
        if (!readValue(stream, tag.value) || !onlyKnownTypes(tag.value)) {
            std::cout << "TagsyncFrame::readFromByteStream error ScriptVariant.readFromByteStream" << std::endl;
            return 2;
        }
        if (stream.failed())
            return 2;
        each(i, tag);
    }
    offsets.push_back(std::uint64_t(buffer.readOffset() - frameStart));
    m_tagOffsets = std::move(offsets);
    return 0;
}

int TagsyncFrame::writeToByteStream(ByteStream &stream)
{
    const std::ptrdiff_t start = stream.buffer()->writeOffset();
    // A tag whose value nests too deep to be read back is left out.
    std::uint32_t count = 0;
    for (const TTag &tag : m_tags)
        count += tag.value.fitsByteForm() ? 1 : 0;
    stream.put32(0).put32(count);
    for (const TTag &tag : m_tags) {
        if (!tag.value.fitsByteForm())
            continue;
        stream.put32(tag.uid).put64(std::uint64_t(tag.time.microseconds)).put16(tag.quality);
        tag.value.writeToByteStream(stream);
    }
    const std::ptrdiff_t body = stream.buffer()->writeOffset() - start - 8;
    stream.patch32(std::uint32_t(body), start);
    return count == m_tags.size() ? 0 : 1;
}

std::uint32_t TagsyncFrame::payloadSize()
{
    std::uint64_t size = 0;
    for (const TTag &tag : m_tags) {
        size += 15;
        const unsigned type = tag.value.type();
        if (type < 11)
            size += kScalarSize[type];
        else if (type == 12)
            size += tag.value.toString().size();
    }
    return std::uint32_t(std::min<std::uint64_t>(size, UINT32_MAX));
}

} // namespace Korvex
