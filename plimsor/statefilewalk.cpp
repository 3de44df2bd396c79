#include "plimsor/statefilewalk.h"

#include "core/io/bytestream.h"
#include "core/values/numbertext.h"
#include "core/values/scriptvariant.h"
#include "plimsor/tagsyncframe.h"
#include "plimsor/valuetext.h"
#include "plimsor/valuewalk.h"

#include <cstring>
#include <ostream>

namespace {

constexpr std::size_t kHeader = 8;
// uid, time and quality before each value.
constexpr std::size_t kTagHead = 14;
constexpr unsigned kLastScalar = 10;
constexpr unsigned kString = 12;
// Payload bytes of the scalar kinds 0 to 10.
constexpr std::uint8_t kScalarSize[kLastScalar + 1] = {1, 4, 8, 1, 1, 2, 2, 4, 4, 8, 8};
// The listing goes out in pieces of about this size.
constexpr std::size_t kChunk = 256 * 1024;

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

void appendScalar(std::string &out, unsigned type, std::uint64_t raw)
{
    out += typePrefix(type);
    switch (type) {
    case SVT_BOOL: out += raw != 0 ? "true" : "false"; break;
    case SVT_FLOAT32: {
        float f;
        const std::uint32_t bits = std::uint32_t(raw);
        std::memcpy(&f, &bits, sizeof f);
        appendNumberText(out, double(f));
        break;
    }
    case SVT_FLOAT64: {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        appendNumberText(out, d);
        break;
    }
    case SVT_INT8: appendNumberText(out, int(std::int8_t(raw))); break;
    case SVT_UINT8: appendNumberText(out, unsigned(std::uint8_t(raw))); break;
    case SVT_INT16: appendNumberText(out, std::int16_t(raw)); break;
    case SVT_UINT16: appendNumberText(out, std::uint16_t(raw)); break;
    case SVT_INT32: appendNumberText(out, std::int32_t(raw)); break;
    case SVT_UINT32: appendNumberText(out, std::uint32_t(raw)); break;
    case SVT_INT64: appendNumberText(out, std::int64_t(raw)); break;
    default: appendNumberText(out, raw); break;
    }
}

} // namespace

StateFileWalk::StateFileWalk(const char *data, std::size_t size)
    : m_data(data)
    , m_size(size)
{
}

bool StateFileWalk::value(std::string *text)
{
    const std::size_t left = m_size - m_pos;
    if (left == 0)
        return false;
    const char *p = m_data + m_pos;
    const unsigned type = std::uint8_t(*p);
    if (type <= kLastScalar) {
        const std::size_t width = kScalarSize[type];
        if (left - 1 < width)
            return false;
        if (text)
            appendScalar(*text, type, bigEndian(p + 1, width));
        m_pos += 1 + width;
        return true;
    }
    if (type == kString) {
        // The length counts a terminator, whose byte is not part of the text.
        if (left < 5)
            return false;
        const std::uint64_t length = bigEndian(p + 1, 4);
        if (length == 0 || length > left - 5)
            return false;
        if (text) {
            *text += typePrefix(type);
            text->append(p + 5, std::size_t(length - 1));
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
    if (text)
        *text += tagValueText(v);
    m_pos += std::size_t(buffer.readOffset());
    return true;
}

bool StateFileWalk::walk(std::ostream *out, bool removing, std::uint32_t wanted)
{
    m_found = SIZE_MAX;
    m_pos = kHeader;
    const std::size_t size = m_size;
    if (size < kHeader)
        return false;
    const std::uint64_t body = bigEndian(m_data, 4);
    m_count = std::uint32_t(bigEndian(m_data + 4, 4));
    if (size - kHeader < body || m_count > (size - kHeader) / Korvex::TagsyncFrame::kMinTagSize)
        return false;

    std::string listing;
    std::string *text = out ? &listing : nullptr;
    if (out)
        listing.reserve(kChunk + 4096);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (size - m_pos < kTagHead)
            return false;
        const std::size_t start = m_pos;
        const std::uint32_t uid = std::uint32_t(bigEndian(m_data + m_pos, 4));
        m_pos += kTagHead;
        if (!text) {
            if (!value(nullptr))
                return false;
            continue;
        }
        listing += "index[";
        appendNumberText(listing, i);
        listing += "] UID=";
        appendNumberText(listing, uid);
        listing += " VALUE=";
        if (!value(text))
            return false;
        listing += '\n';
        if (removing && uid == wanted) {
            listing += "reset tag index[";
            appendNumberText(listing, i);
            listing += "] UID=";
            appendNumberText(listing, uid);
            listing += '\n';
            m_found = i;
            m_cutFrom = start;
            m_cutTo = m_pos;
        }
        if (listing.size() >= kChunk) {
            out->write(listing.data(), std::streamsize(listing.size()));
            listing.clear();
        }
    }
    if (m_pos != size)
        return false;
    if (out)
        out->write(listing.data(), std::streamsize(listing.size()));
    return true;
}
