/*
 * Converts between UTF-8 and UTF-16 by decoding one code point at a time and encoding it in the
 * other form. The BSTR functions are thin wrappers that take or pass explicit lengths, so embedded
 * zero characters survive.
 */
#include "orlanthe/com/platform/ansitext.h"

#include "orlanthe/com/platform/bstr.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

// Expects a valid code point, which fromUtf16 ensures by replacing lone surrogates first. Example:
// U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // The 20 bits left after the subtraction are split into two halves of 10. Example: U+1F600
        // leaves F600, which gives D83D DE00.
        c -= 0x10000;
        out += char16_t(0xD800 | (c >> 10));
        out += char16_t(0xDC00 | (c & 0x3FF));
    }
}

} // namespace

std::string AnsiText::fromUtf16(const OLECHAR *text, std::size_t length)
{
    std::string out;
    if (!text)
        return out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00) {
            // A high surrogate takes the next unit only when that is a low one. Otherwise it alone
            // is replaced and the next unit is read on its own.
            if (i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                c = replacement;
            }
        } else if (c >= 0xDC00 && c < 0xE000) {
            c = replacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string AnsiText::fromBstr(BSTR text)
{
    // A null text has length 0 and comes out empty.
    return fromUtf16(text, SysStringLen(text));
}

std::u16string AnsiText::toUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80
        // decodes to 0, which is below 0x80.
        char32_t least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, least = 0x10000;
        } else {
            // A stray continuation byte or a lead from F8 up costs one replacement and one byte.
            out += char16_t(replacement);
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        bool broken = false;
        for (int k = 0; k < extra; ++k, ++next) {
            if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
                broken = true;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
        }
        // Besides cut-off sequences this rejects overlong forms, values past the Unicode range and
        // encoded surrogates. Example: E2 82 41 gives U+FFFD and then "A".
        if (broken || c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            // Resume at the byte that broke the sequence, so that a good
            // sequence right after a broken one still reads.
            out += char16_t(replacement);
            i = next;
            continue;
        }
        appendUtf16(out, c);
        i = next;
    }
    return out;
}

BSTR AnsiText::toBstr(std::string_view text)
{
    const std::u16string wide = toUtf16(text);
    // An empty text still yields an allocated string of length 0, so null can only mean failure.
    return SysAllocStringLen(wide.data(), UINT(wide.size()));
}
