// The value's byte form: a tag byte and a payload, big-endian in every stream
// the system makes (byte-order mode 7).

#include "core/values/scriptvariant.h"

#include "core/io/bytestream.h"
#include "core/values/scriptvariant_p.h"

#include <algorithm>
#include <limits>

namespace {

// Scalar payload widths by tag (0 to 13).
const std::size_t scalarSizes[14] = {1, 4, 8, 1, 1, 2, 2, 4, 4, 8, 8, 0, 0, 0};

// The smallest byte forms a nested element and a map member can take: a tag
// byte; a name (4-byte length, NUL) and a tag byte.
constexpr std::ptrdiff_t minElementSize = 1;
constexpr std::ptrdiff_t minMemberSize = 4 + 1 + 1;

// Broken input also fails the stream, so callers that only look at
// ByteStream::failed() see it.
bool brokenInput(ByteStream &stream)
{
    stream.buffer()->require(std::numeric_limits<std::ptrdiff_t>::max());
    return false;
}

std::size_t stringFormSize(const std::string &text)
{
    return 4 + text.size() + 1;
}

} // namespace

bool ScriptVariant::writeToByteStream(ByteStream &stream) const
{
    if (!fitsByteForm())
        return false;
    writeValue(stream);
    return true;
}

bool ScriptVariant::fitsByteForm() const
{
    return fitsByteForm(0);
}

// The reader's rule: an array or map at nesting maxNesting or deeper is
// refused.
bool ScriptVariant::fitsByteForm(int nesting) const
{
    switch (tag_) {
    case SVT_ARRAY:
        if (nesting >= maxNesting)
            return false;
        for (const ScriptVariant &e : elements())
            if (!e.fitsByteForm(nesting + 1))
                return false;
        return true;
    case SVT_MAP:
        if (nesting >= maxNesting)
            return false;
        for (const std::string &name : memberNames())
            if (!findMember(name).fitsByteForm(nesting + 1))
                return false;
        return true;
    default:
        return true;
    }
}

void ScriptVariant::writeValue(ByteStream &stream) const
{
    stream.put8(tag_);
    switch (tag_) {
    case SVT_BOOL: stream.put8(overlay_.scalar.b ? 1 : 0); break;
    case SVT_FLOAT32: stream.putFloat(overlay_.scalar.f); break;
    case SVT_FLOAT64: stream.putDouble(overlay_.scalar.d); break;
    case SVT_INT8:
    case SVT_UINT8: stream.put8(overlay_.scalar.u8); break;
    case SVT_INT16:
    case SVT_UINT16: stream.put16(overlay_.scalar.u16); break;
    case SVT_INT32:
    case SVT_UINT32: stream.put32(overlay_.scalar.u32); break;
    case SVT_INT64:
    case SVT_UINT64: stream.put64(overlay_.scalar.u64); break;
    case SVT_STRING: {
        static const std::string none;
        const std::string *text = textObject();
        stream.writeString(text ? *text : none, 4, true);
        break;
    }
    case SVT_STRING_CHAR: stream.put8(static_cast<std::uint8_t>(charValue())); break;
    case SVT_ARRAY:
        stream.put32(static_cast<std::uint32_t>(elements().size()));
        for (const ScriptVariant &e : elements())
            e.writeValue(stream);
        break;
    case SVT_MAP: {
        const std::vector<std::string> &names = memberNames();
        stream.put32(static_cast<std::uint32_t>(names.size()));
        for (const std::string &name : names) {
            stream.writeString(name, 4, true);
            findMember(name).writeValue(stream);
        }
        break;
    }
    default: // a pointer is not carried; undefined has no payload
        break;
    }
}

bool ScriptVariant::readFromByteStream(ByteStream &stream)
{
    return readValue(stream, 0);
}

// Reads into a fresh value: nothing of an earlier kind survives, and a
// pointer read from bytes points nowhere.
bool ScriptVariant::readValue(ByteStream &stream, int nesting)
{
    const bool pristine = tag_ == SVT_UNDEFINED && parts_ == 0 && overlay_.scalar.u64 == 0 &&
                          offset_ == 0 && maxOffset_ == 0 && charIndex_ == 0;
    if (!pristine) {
        ScriptVariant fresh;
        fresh.changed_ = changed_;
        swap(fresh);
    }
    std::uint8_t tag = SVT_UNDEFINED;
    stream.get8(tag);
    tag_ = static_cast<ScriptVariantType>(tag);
    switch (tag_) {
    case SVT_BOOL: {
        std::uint8_t b = 0;
        stream.get8(b);
        overlay_.scalar.b = b != 0 ? 1 : 0;
        return true;
    }
    case SVT_FLOAT32: stream.getFloat(overlay_.scalar.f); return true;
    case SVT_FLOAT64: stream.getDouble(overlay_.scalar.d); return true;
    case SVT_INT8:
    case SVT_UINT8: stream.get8(overlay_.scalar.u8); return true;
    case SVT_INT16:
    case SVT_UINT16: stream.get16(overlay_.scalar.u16); return true;
    case SVT_INT32:
    case SVT_UINT32: stream.get32(overlay_.scalar.u32); return true;
    case SVT_INT64:
    case SVT_UINT64: stream.get64(overlay_.scalar.u64); return true;
    case SVT_STRING: {
        std::string text;
        if (!stream.readString(text, 4, true))
            return false;
        setText(std::move(text));
        return true;
    }
    case SVT_STRING_CHAR:
        stream.skip(1); // the character is not carried back
        return true;
    case SVT_ARRAY: {
        std::uint32_t n = 0;
        stream.get32(n);
        if (stream.failed() || nesting >= maxNesting ||
            !stream.buffer()->require(static_cast<std::ptrdiff_t>(n) * minElementSize))
            return brokenInput(stream);
        // Grown as elements arrive, so memory follows the bytes really read.
        std::vector<ScriptVariant> &read = ownElements();
        read.reserve(std::min<std::uint32_t>(n, 1024));
        for (std::uint32_t i = 0; i < n; ++i) {
            read.emplace_back();
            if (!read.back().readValue(stream, nesting + 1) || stream.failed())
                return brokenInput(stream);
        }
        return true;
    }
    case SVT_MAP: {
        std::uint32_t n = 0;
        stream.get32(n);
        if (stream.failed() || nesting >= maxNesting ||
            !stream.buffer()->require(static_cast<std::ptrdiff_t>(n) * minMemberSize))
            return brokenInput(stream);
        MapData &m = mapData();
        m.order.reserve(std::min<std::uint32_t>(n, 1024));
        for (std::uint32_t i = 0; i < n; ++i) {
            std::string name;
            if (!stream.readString(name, 4, true))
                return brokenInput(stream);
            m.order.push_back(name);
            // A repeated name stands twice in the order; its member holds the
            // later value.
            if (!m.members[name].readValue(stream, nesting + 1) || stream.failed())
                return brokenInput(stream);
        }
        return true;
    }
    default: // pointer, undefined, unknown tags: no payload
        return true;
    }
}

std::size_t ScriptVariant::encodedSize() const
{
    if (tag_ <= SVT_UINT64) // the common element: no call on
        return scalarSizes[tag_] + 1;
    switch (tag_) {
    case SVT_STRING: {
        const std::string *text = textObject();
        return 1 + stringFormSize(text ? *text : std::string());
    }
    case SVT_STRING_CHAR: return 2;
    case SVT_ARRAY: {
        std::size_t size = 1 + 4;
        for (const ScriptVariant &e : elements())
            size += e.encodedSize();
        return size;
    }
    case SVT_MAP: {
        std::size_t size = 1 + 4;
        for (const std::string &name : memberNames())
            size += stringFormSize(name) + findMember(name).encodedSize();
        return size;
    }
    default: return byteSize();
    }
}

std::size_t ScriptVariant::byteSize() const
{
    if (tag_ <= SVT_STRING_CHAR) {
        std::size_t size = scalarSizes[tag_] + 1;
        const std::string *text = tag_ == SVT_STRING ? textObject() : nullptr;
        if (text)
            size += text->size();
        return size;
    }
    if (tag_ == SVT_ARRAY || tag_ == SVT_MAP)
        return encodedSize();
    return 1;
}

ByteStream &operator<<(ByteStream &stream, const ScriptVariant &value)
{
    value.writeToByteStream(stream);
    return stream;
}

ByteStream &operator>>(ByteStream &stream, ScriptVariant &value)
{
    value.readFromByteStream(stream);
    return stream;
}
