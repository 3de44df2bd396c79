/*
 * Steps through the file with one cursor, m_pos: walk() reads the header and each tag's fixed
 * head, and value() decodes what follows and moves the cursor past it. The same value() serves
 * checking and listing, depending on whether it gets a text buffer, so both passes agree on where
 * each tag ends. Every read is preceded by a test against the bytes left, which keeps m_pos from
 * passing m_size.
 */
#include "plimsor/statefilewalk.h"

#include "core/io/bytestream.h"
#include "core/values/numbertext.h"
#include "core/values/scriptvariant.h"
#include "plimsor/chunkedtext.h"
#include "plimsor/tagsyncframe.h"
#include "plimsor/valuetext.h"
#include "plimsor/valuewalk.h"

#include <cstring>
#include <ostream>

namespace {

// Body length and tag count, four bytes each, big-endian.
constexpr std::size_t kHeader = 8;
// uid, time and quality before each value.
constexpr std::size_t kTagHead = 14;
constexpr unsigned kLastScalar = 10;
constexpr unsigned kString = 12;
// Payload bytes of the scalar kinds 0 to 10.
constexpr std::uint8_t kScalarSize[kLastScalar + 1] = {1, 4, 8, 1, 1, 2, 2, 4, 4, 8, 8};

// Folds in one byte at a time, highest first: 01 02 gives 258. The caller makes sure that width
// bytes are there, at most 8.
std::uint64_t bigEndian(const char *p, std::size_t width)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

// "<type name>: " for the scalar kinds and texts, made once.
const std::string &typePrefix(unsigned type)
{
    static const auto prefixes = [] {
        std::vector<std::string> p;
        for (unsigned t = 0; t <= kString; ++t)
            p.push_back(ScriptVariant::typeName(int(t)) + ": ");
        return p;
    }();
    return prefixes[type];
}

// raw holds the payload bits unsigned and right-aligned; the cast to the kind's own width brings
// the sign back. A raw 0xFF prints as -1 for SVT_INT8 and as 255 for SVT_UINT8. Floats are copied
// bit by bit, since a cast would convert the number instead.
void addScalar(ChunkedText &out, unsigned type, std::uint64_t raw)
{
    out.add(typePrefix(type));
    switch (type) {
    case SVT_BOOL:
        if (raw != 0)
            out.add("true");
        else
            out.add("false");
        break;
    case SVT_FLOAT32: {
        float f;
        const std::uint32_t bits = std::uint32_t(raw);
        std::memcpy(&f, &bits, sizeof f);
        out.number(double(f));
        break;
    }
    case SVT_FLOAT64: {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        out.number(d);
        break;
    }
    case SVT_INT8: out.number(int(std::int8_t(raw))); break;
    case SVT_UINT8: out.number(unsigned(std::uint8_t(raw))); break;
    case SVT_INT16: out.number(std::int16_t(raw)); break;
    case SVT_UINT16: out.number(std::uint16_t(raw)); break;
    case SVT_INT32: out.number(std::int32_t(raw)); break;
    case SVT_UINT32: out.number(std::uint32_t(raw)); break;
    case SVT_INT64: out.number(std::int64_t(raw)); break;
    default: out.number(raw); break;
    }
}

} // namespace

StateFileWalk::StateFileWalk(const char *data, std::size_t size)
    : m_data(data)
    , m_size(size)
{
}

// Expects m_pos at a type byte. The cursor moves only when the value was read whole; on false it
// stays at that byte.
bool StateFileWalk::value(ChunkedText *listing)
{
    const std::size_t left = m_size - m_pos;
    if (left == 0)
        return false;
    const char *p = m_data + m_pos;
    const unsigned type = std::uint8_t(*p);
    if (type <= kLastScalar) {
        const std::size_t width = kScalarSize[type];
        // The type byte is already counted in left, hence the one less. left is at least 1 here,
        // so this cannot wrap.
        if (left - 1 < width)
            return false;
        if (listing)
            addScalar(*listing, type, bigEndian(p + 1, width));
        m_pos += 1 + width;
        return true;
    }
    if (type == kString) {
        // The length counts a terminator, whose byte is not part of the text.
        if (left < 5)
            return false;
        const std::uint64_t length = bigEndian(p + 1, 4);
        // The length includes the terminator, so zero is malformed and would make length - 1 wrap
        // below. For "ab" the length is 3: two bytes are listed and the cursor moves 5 + 3 = 8.
        if (length == 0 || length > left - 5)
            return false;
        if (listing) {
            listing->add(typePrefix(type));
            listing->add(p + 5, std::size_t(length - 1));
        }
        m_pos += 5 + std::size_t(length);
        return true;
    }
    // Arrays, maps and the kinds without payload: the value decoder.
    ByteBuffer buffer(p, m_data + m_size);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    ScriptVariant v;
    try {
        if (!v.readFromByteStream(stream) || stream.failed() || !onlyKnownTypes(v))
            return false;
    } catch (...) {
        return false;
    }
    if (listing)
        listing->add(tagValueText(v));
    // The buffer began at the type byte, so its read offset is the whole encoded size of the
    // value.
    m_pos += std::size_t(buffer.readOffset());
    return true;
}

// Results of an earlier walk are reset first, so one object can check and then list.
bool StateFileWalk::walk(std::ostream *out, bool removing, std::uint32_t wanted)
{
    m_found = SIZE_MAX;
    m_pos = kHeader;
    const std::size_t size = m_size;
    if (size < kHeader)
        return false;
    const std::uint64_t body = bigEndian(m_data, 4);
    m_count = std::uint32_t(bigEndian(m_data + 4, 4));
    // Bounds the count by what the bytes could hold at the smallest tag size, so a damaged count
    // is refused before the loop starts.
    if (size - kHeader < body || m_count > (size - kHeader) / Korvex::TagsyncFrame::kMinTagSize)
        return false;

    if (!out) {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            if (size - m_pos < kTagHead)
                return false;
            m_pos += kTagHead;
            if (!value(nullptr))
                return false;
        }
        // Bytes left over after the last tag make the answer no, even when every tag was readable.
        return m_pos == size;
    }
    ChunkedText listing(*out);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (size - m_pos < kTagHead)
            return false;
        const std::size_t start = m_pos;
        const std::uint32_t uid = std::uint32_t(bigEndian(m_data + m_pos, 4));
        m_pos += kTagHead;
        listing.add("index[");
        listing.number(i);
        listing.add("] UID=");
        listing.number(uid);
        listing.add(" VALUE=");
        if (!value(&listing))
            return false;
        listing.add("\n");
        // Each match overwrites the one before, so with the wanted UID at indexes 2 and 5 the walk
        // ends with 5. The range runs from the tag's UID to the end of its value, which is exactly
        // what a cut has to take out.
        if (removing && uid == wanted) {
            listing.add("reset tag index[");
            listing.number(i);
            listing.add("] UID=");
            listing.number(uid);
            listing.add("\n");
            m_found = i;
            m_cutFrom = start;
            m_cutTo = m_pos;
        }
    }
    // The buffer does not write its remainder by itself, so without this the end of the listing
    // would be lost.
    listing.flush();
    return m_pos == size;
}
