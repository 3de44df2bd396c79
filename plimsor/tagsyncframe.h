#pragma once

#include "core/link/socketframe.h"
#include "tagcommon/ttag.h"

#include <cstdint>
#include <functional>
#include <vector>

class ByteStream;

namespace Korvex {

// The frame the server's tag synchronisation keeps on disk: a body length,
// a tag count and the tags, each as uid, time in microseconds, quality and
// the value's byte form. Only those four fields of a TTag are stored; a tag
// read back has the defaults in the others.
class TagsyncFrame : public SocketFrame
{
public:
    // A body length beyond this that has not fully arrived never will.
    static constexpr std::uint32_t kMaxBodyLength = 50000000;
    // uid, time, quality and at least the value's type byte.
    static constexpr std::uint32_t kMinTagSize = 15;

    TagsyncFrame() = default;
    ~TagsyncFrame() override = default;

    // 0 complete, 1 incomplete, 2 broken. A tag count that the remaining
    // bytes cannot hold is broken. Bytes after the last tag are not read.
    int readFromByteStream(ByteStream &stream) override;
    // Writes the header, the tags and then the body length in place; 0, or
    // 1 when tags whose values nest deeper than the byte form takes were
    // left out.
    int writeToByteStream(ByteStream &stream) override;
    std::uint32_t payloadSize() override;

    // Reads as readFromByteStream() does, but hands each tag to `each` (its
    // index and the tag, which `each` may move from) instead of keeping it:
    // memory stays at one tag however many the file holds. tags() stays
    // empty. tagOffsets() is filled as usual, or with allOffsets false holds
    // only where the last tag ends (a listing needs no more).
    using TagSink = std::function<void(std::size_t index, TTag &tag)>;
    int readTags(ByteStream &stream, const TagSink &each, bool allOffsets = true);

    std::uint32_t bodyLength() const { return m_bodyLength; }
    std::vector<TTag> &tags() { return m_tags; }
    const std::vector<TTag> &tags() const { return m_tags; }

    // After a complete read: where each tag starts, counted from the frame's
    // first byte, followed by where the last tag ends (one entry more than
    // there are tags). Lets a caller cut a tag out of the original bytes
    // without encoding the others again. Empty otherwise.
    const std::vector<std::uint64_t> &tagOffsets() const { return m_tagOffsets; }

private:
    std::uint32_t m_bodyLength = 0;
    std::vector<TTag> m_tags;
    std::vector<std::uint64_t> m_tagOffsets;
};

} // namespace Korvex
