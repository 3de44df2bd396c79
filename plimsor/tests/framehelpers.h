/*
 * Turns frames into bytes and back in memory, big-endian in both directions so that the two agree,
 * and builds the values and tags that go into them.
 */
#pragma once

// Small helpers shared by the frame and splice tests.

#include "core/io/bytestream.h"
#include "core/values/scriptvariant.h"
#include "plimsor/tagsyncframe.h"

#include <string>
#include <vector>

inline int readFrame(Korvex::TagsyncFrame &frame, const std::vector<char> &bytes)
{
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    return frame.readFromByteStream(stream);
}

inline std::vector<char> writeFrame(Korvex::TagsyncFrame &frame)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    // The result is not passed on: a tag left out for nesting too deep shows only in the bytes.
    frame.writeToByteStream(stream);
    bytes.resize(std::size_t(buffer.size()));
    return bytes;
}

inline ScriptVariant int32Value(std::int32_t v)
{
    ScriptVariant value;
    value.setValue(v);
    return value;
}

inline ScriptVariant textValue(const std::string &t)
{
    ScriptVariant value;
    value.setValue(t);
    return value;
}

// Sets just the four fields the frame stores; the others keep their defaults, as in a tag read
// back.
inline Korvex::TTag makeTag(std::uint32_t uid, std::int64_t time, std::uint16_t quality,
                            const ScriptVariant &value)
{
    Korvex::TTag tag;
    tag.uid = uid;
    tag.time.microseconds = time;
    tag.quality = quality;
    tag.value = value;
    return tag;
}
