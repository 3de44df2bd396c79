#include "orlanthe/protocol/utf8repair.h"

#include <cstddef>
#include <cstdint>

namespace Korvex {
namespace {

// Length of the well-formed sequence that starts at text[i], or 0 when the
// bytes there are not one; `valid` receives how many bytes form the longest
// prefix that could still have become well-formed (at least 1).
std::size_t sequenceLength(std::string_view text, std::size_t i, std::size_t &valid)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    valid = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF above
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size())
            return 0;
        const std::uint8_t b = byte(i + k);
        const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!ok)
            return 0;
        valid = k + 1;
    }
    return length;
}

} // namespace

bool isWellFormedUtf8(std::string_view text)
{
    std::size_t valid = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i, valid);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string repairUtf8(std::string_view text)
{
    if (isWellFormedUtf8(text))
        return std::string(text);
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t valid = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i, valid);
        if (n != 0) {
            out.append(text.data() + i, n);
            i += n;
        } else {
            out.append(replacement, 3);
            i += valid;
        }
    }
    return out;
}

} // namespace Korvex
