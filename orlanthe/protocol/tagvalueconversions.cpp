/*
 * Converts tags between the program's own form, a TTag holding a ScriptVariant, and the protocol's
 * TagValue message, in which a value travels as text beside a type code. Going out, tTagToTagValue
 * takes both the code and the text from the variant's current type. Coming in, tagValueToTTag
 * turns the code back into a variant tag first, since that tag decides how the text is parsed. One
 * table serves both directions of the type mapping. The functions keep no state, and text that
 * cannot be read yields a default-constructed variant, not an error.
 */
#include "orlanthe/protocol/tagvalueconversions.h"

#include "orlanthe/protocol/utf8repair.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace Korvex {

namespace proto = ::korvex::scadaserver::proto;

namespace {

// ScriptVariant tag -> protocol code, indexed by tag. Follows the order of
// ScriptVariantType; tags past the end have no code.
constexpr proto::TagValueType kTypeOfTag[] = {
    proto::TYPE_BOOL,    proto::TYPE_FLOAT32, proto::TYPE_FLOAT64, proto::TYPE_INT8,
    proto::TYPE_UINT8,   proto::TYPE_INT16,   proto::TYPE_UINT16,  proto::TYPE_INT32,
    proto::TYPE_UINT32,  proto::TYPE_INT64,   proto::TYPE_UINT64,  proto::TYPE_UNKNOWN, // pointer
    proto::TYPE_STRING,
};

// The white space set of the "C" locale, spelled out so that parsing does not depend on the
// process locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where the number of `text` starts: past leading white space and one sign.
struct NumberStart
{
    const char *digits;
    const char *end;
    bool negative;
};

// For "  -12" `digits` points at the 1 and `negative` is true. Empty or all-blank text gives
// digits == end, so callers test that before they dereference. The pointers go into `text`, which
// must outlive the result.
NumberStart numberStart(const std::string &text)
{
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end && isSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    return {p, end, negative};
}

// A decimal integer as sign and magnitude; false when no digit starts the
// number or the magnitude is beyond `limit` (the number stops at the first
// non-digit, the rest is ignored).
bool readMagnitude(const std::string &text, std::uint64_t limit, bool &negative, std::uint64_t &magnitude)
{
    const NumberStart s = numberStart(text);
    if (s.digits == s.end || *s.digits < '0' || *s.digits > '9')
        return false;
    const auto r = std::from_chars(s.digits, s.end, magnitude, 10);
    // A number too big for 64 bits fails through `ec`; a smaller one beyond the limit fails the
    // comparison, with `magnitude` already written. Callers use the outputs only on true.
    if (r.ec != std::errc() || magnitude > limit)
        return false;
    negative = s.negative;
    return true;
}

// Reads a two's complement range whose top is `maxPositive`. With 2147483647 the limit is
// 2147483648, so "-2147483648" is accepted and "2147483648" is refused by the second test.
bool readSigned(const std::string &text, std::int64_t maxPositive, std::int64_t &value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = std::uint64_t(maxPositive) + 1; // one more below zero
    if (!readMagnitude(text, limit, negative, magnitude))
        return false;
    if (!negative && magnitude == limit)
        return false;
    // Negating while still unsigned keeps the lowest value free of signed overflow: its magnitude
    // has no positive counterpart in int64.
    value = negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
    return true;
}

// A minus wraps the magnitude, as the C library's unsigned conversions do.
bool readUnsigned(const std::string &text, std::uint64_t maxMagnitude, std::uint64_t &value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!readMagnitude(text, maxMagnitude, negative, magnitude))
        return false;
    value = negative ? 0 - magnitude : magnitude;
    return true;
}

// Like the integer readers, stops at the first character that cannot continue the number: "1.5abc"
// gives 1.5. Without the sign test "--5" would pass, because from_chars accepts a minus itself.
// Out-of-range numbers return false.
template <typename F> bool readFloating(const std::string &text, F &value)
{
    const NumberStart s = numberStart(text);
    // from_chars takes no sign of its own here: the one sign is read above.
    if (s.digits == s.end || *s.digits == '-' || *s.digits == '+')
        return false;
    const auto r = std::from_chars(s.digits, s.end, value, std::chars_format::general);
    if (r.ec != std::errc())
        return false;
    if (s.negative)
        value = -value;
    return true;
}

// Without a precision, to_chars writes the shortest text that reads back to the same floating
// value, with a point whatever the locale. 64 characters hold every type passed here, so `ec` is
// not examined.
template <typename T> std::string numberText(T value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

} // namespace

proto::TagValueType tagValueTypeOf(int variantTag)
{
    if (variantTag < 0 || variantTag >= int(std::size(kTypeOfTag)))
        return proto::TYPE_UNKNOWN;
    return kTypeOfTag[variantTag];
}

// The reverse search through the same table. TYPE_UNKNOWN is excluded because the pointer entry
// holds it; an unknown code would otherwise come back as a pointer.
ScriptVariantType variantTagOf(int tagValueType)
{
    for (int tag = 0; tag < int(std::size(kTypeOfTag)); ++tag)
        if (kTypeOfTag[tag] == tagValueType && tagValueType != proto::TYPE_UNKNOWN)
            return ScriptVariantType(tag);
    return SVT_UNDEFINED;
}

std::string variantToTagText(const ScriptVariant &value)
{
    switch (value.type()) {
    case SVT_BOOL:
        return value.toBool() ? "true" : "false";
    case SVT_FLOAT32:
        return numberText(value.toFloat());
    case SVT_FLOAT64:
        return numberText(value.toDouble());
    case SVT_INT8:
        return numberText(int(value.toInt8()));
    case SVT_UINT8:
        return numberText(unsigned(value.toUInt8()));
    case SVT_INT16:
        return numberText(value.toInt16());
    case SVT_UINT16:
        return numberText(value.toUInt16());
    case SVT_INT32:
        return numberText(value.toInt32());
    case SVT_UINT32:
        return numberText(value.toUInt32());
    case SVT_INT64:
        return numberText(value.toInt64());
    case SVT_UINT64:
        return numberText(value.toUInt64());
    case SVT_STRING:
        // Only strings need the repair; the other branches produce plain ASCII.
        return repairUtf8(value.toString());
    default:
        return std::string();
    }
}

// The casts in the setValue calls pick the overload, and with it the type stored.
ScriptVariant tagTextToVariant(int variantTag, const std::string &text)
{
    constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::uint64_t uint32Max = std::numeric_limits<std::uint32_t>::max();
    ScriptVariant result;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    switch (variantTag) {
    case SVT_BOOL:
        // Never fails: anything but exactly "true" or "1", such as "TRUE", is false.
        result.setValue(text == "true" || text == "1");
        break;
    case SVT_FLOAT32: {
        float f = 0;
        if (readFloating(text, f))
            result.setValue(f);
        break;
    }
    case SVT_FLOAT64: {
        double d = 0;
        if (readFloating(text, d))
            result.setValue(d);
        break;
    }
    case SVT_INT8:
        // The 8- and 16-bit cases check the 32-bit range and then narrow, so "300" is stored as 44
        // in an int8.
        if (readSigned(text, int32Max, s))
            result.setValue(static_cast<std::int8_t>(s));
        break;
    case SVT_INT16:
        if (readSigned(text, int32Max, s))
            result.setValue(static_cast<std::int16_t>(s));
        break;
    case SVT_INT32:
        if (readSigned(text, int32Max, s))
            result.setValue(static_cast<std::int32_t>(s));
        break;
    case SVT_UINT8:
        // A minus wraps in 64 bits before the cast keeps the low bits: "-1" becomes 255 here and
        // 4294967295 for uint32.
        if (readUnsigned(text, uint32Max, u))
            result.setValue(static_cast<std::uint8_t>(u));
        break;
    case SVT_UINT16:
        if (readUnsigned(text, uint32Max, u))
            result.setValue(static_cast<std::uint16_t>(u));
        break;
    case SVT_UINT32:
        if (readUnsigned(text, uint32Max, u))
            result.setValue(static_cast<std::uint32_t>(u));
        break;
    case SVT_INT64:
        if (readSigned(text, std::numeric_limits<std::int64_t>::max(), s))
            result.setValue(static_cast<std::int64_t>(s));
        break;
    case SVT_UINT64:
        if (readUnsigned(text, std::numeric_limits<std::uint64_t>::max(), u))
            result.setValue(static_cast<std::uint64_t>(u));
        break;
    case SVT_STRING:
        result.setValue(text);
        break;
    default:
        break;
    }
    return result;
}

void tTagToTagValue(const TTag &tag, proto::TagValue &out)
{
    // Ids above 2147483647 travel as negative numbers; the cast in tagValueToTTag restores them.
    out.set_unique(static_cast<std::int32_t>(tag.uid));
    out.set_type(tagValueTypeOf(tag.value.type()));
    out.set_value(variantToTagText(tag.value));
    out.set_quality(tag.quality);
    out.set_timestamp_us(tag.time.microseconds);
    out.set_time_invalid(tag.time.invalid);
}

void tagValueToTTag(const proto::TagValue &in, TTag &out)
{
    out.uid = static_cast<std::uint32_t>(in.unique());
    // Keeps the low 16 bits, so 0x10003 arrives as 3.
    out.quality = static_cast<std::uint16_t>(static_cast<std::uint32_t>(in.quality()) & 0xFFFFu);
    out.time.microseconds = in.timestamp_us();
    // A time of zero or less counts as invalid even when the sender's flag does not say so.
    out.time.invalid = in.timestamp_us() <= 0 || in.time_invalid();
    const ScriptVariantType code = variantTagOf(in.type());
    out.value = tagTextToVariant(code, in.value());
    // Set from the message's code even if the text could not be parsed, so it tells the declared
    // type, not that `value` holds one.
    out.valueType = code;
}

} // namespace Korvex
