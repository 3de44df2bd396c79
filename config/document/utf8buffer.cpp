#include "config/document/utf8buffer.h"

#include <QIODevice>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The letter after the backslash for the escapes both text forms share.
char escapeLetter(char16_t u)
{
    switch (u) {
    case '\\':
        return '\\';
    case '"':
        return '"';
    case '\r':
        return 'r';
    case '\n':
        return 'n';
    default:
        return 0;
    }
}

#if defined(__SSE2__)
// True when all eight units are below 0x80.
inline bool asciiUnits(__m128i units)
{
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(short(0xff80)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xffff;
}

// True when all eight units are printable ASCII other than '"' and '\\':
// units that both quoted forms write as they are.
inline bool verbatimUnits(__m128i units)
{
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(0x1f)),
                                            _mm_cmplt_epi16(units, _mm_set1_epi16(0x80)));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')),
                                         _mm_cmpeq_epi16(units, _mm_set1_epi16('\\')));
    return _mm_movemask_epi8(_mm_andnot_si128(special, printable)) == 0xffff;
}

inline __m128i loadUnits(const QChar *text)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
}
#endif

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Four units in one word; zero when all are below 0x80.
inline std::uint64_t wideBits(const QChar *text, std::uint64_t &units)
{
    std::memcpy(&units, text, sizeof units);
    return units & 0xff80ff80ff80ff80ull;
}

inline void storeFour(char *out, std::uint64_t units)
{
    out[0] = char(units);
    out[1] = char(units >> 16);
    out[2] = char(units >> 32);
    out[3] = char(units >> 48);
}
#endif

} // namespace

void Utf8Buffer::grow(std::size_t more)
{
    std::size_t capacity = capacity_ ? capacity_ * 2 : 4096;
    while (capacity - size_ < more)
        capacity *= 2;
    char *data = static_cast<char *>(std::realloc(data_, capacity));
    if (!data)
        throw std::bad_alloc();
    data_ = data;
    capacity_ = capacity;
}

bool Utf8Buffer::spill()
{
    if (drain_ && !drainFailed_ && size_ > 0)
        drainFailed_ = drain_->write(data_, qint64(size_)) != qint64(size_);
    size_ = 0;
    return !drainFailed_;
}

void Utf8Buffer::appendIndent(int level)
{
    if (level <= 0)
        return;
    // Most lines of a document are indented: blanks in blocks of 16 with
    // fixed-size copies cost less than a call to fill a few bytes.
    static const char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const std::size_t blanks = std::size_t(level) * 2;
    reserveMore(blanks + sizeof kBlanks);
    char *out = data_ + size_;
    for (std::size_t done = 0; done < blanks; done += sizeof kBlanks)
        std::memcpy(out + done, kBlanks, sizeof kBlanks);
    size_ += blanks;
}

bool Utf8Buffer::appendDouble(double value)
{
    if (!std::isfinite(value))
        return false;
    if (value == 0) {
        append('0');
        return true;
    }
    // The shortest digits that read back the same, from the exponent form.
    char exponentForm[32];
    const auto written = std::to_chars(exponentForm, exponentForm + sizeof exponentForm, value,
                                       std::chars_format::scientific);
    const char *p = exponentForm;
    reserveMore(40);
    char *out = data_ + size_;
    if (*p == '-')
        *out++ = *p++;
    const char *e = static_cast<const char *>(std::memchr(p, 'e', std::size_t(written.ptr - p)));
    char digits[20];
    int count = 0;
    for (const char *q = p; q < e; ++q) {
        if (*q != '.')
            digits[count++] = *q;
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
    // Digits before the decimal point; Qt's rule for the shorter form:
    // the exponent form adds 'e', a sign and at least two digits, the
    // decimal form pads with zeros, and a point only one of them needs
    // counts for the other.
    const int point = exponent + 1;
    int bias = 4;
    if (count <= point)
        ++bias;
    const bool decimal = point <= 0 ? 1 - point <= bias : point <= count ? true : point <= count + bias;
    if (decimal) {
        if (point <= 0) {
            *out++ = '0';
            *out++ = '.';
            std::memset(out, '0', std::size_t(-point));
            out += -point;
            std::memcpy(out, digits, std::size_t(count));
            out += count;
        } else if (point >= count) {
            std::memcpy(out, digits, std::size_t(count));
            out += count;
            std::memset(out, '0', std::size_t(point - count));
            out += point - count;
        } else {
            std::memcpy(out, digits, std::size_t(point));
            out += point;
            *out++ = '.';
            std::memcpy(out, digits + point, std::size_t(count - point));
            out += count - point;
        }
    } else {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, std::size_t(count - 1));
            out += count - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *out++ = '0';
        out = std::to_chars(out, out + 4, magnitude).ptr;
    }
    size_ = std::size_t(out - data_);
    return true;
}

void Utf8Buffer::appendInt(std::int64_t value)
{
    reserveMore(24);
    const auto result = std::to_chars(data_ + size_, data_ + size_ + 24, value);
    size_ = std::size_t(result.ptr - data_);
}

void Utf8Buffer::openGap(std::size_t offset, std::size_t by)
{
    reserveMore(by);
    std::memmove(data_ + offset + by, data_ + offset, size_ - offset);
    size_ += by;
}

int Utf8Buffer::appendWide(const QChar *text, int index, int length)
{
    // The caller has reserved three bytes for this unit.
    const char16_t u = text[index].unicode();
    char *p = data_ + size_;
    if (u < 0x800) {
        *p++ = char(0xC0 | (u >> 6));
        *p++ = char(0x80 | (u & 0x3F));
    } else if (u < 0xD800 || u > 0xDFFF) {
        *p++ = char(0xE0 | (u >> 12));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
    } else if (u < 0xDC00 && index + 1 < length && text[index + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(u, text[index + 1].unicode());
        // Two units reserved six bytes; the pair takes four.
        *p++ = char(0xF0 | (code >> 18));
        *p++ = char(0x80 | ((code >> 12) & 0x3F));
        *p++ = char(0x80 | ((code >> 6) & 0x3F));
        *p++ = char(0x80 | (code & 0x3F));
        size_ = std::size_t(p - data_);
        return 2;
    } else {
        *p++ = '?';
    }
    size_ = std::size_t(p - data_);
    return 1;
}

void Utf8Buffer::appendUtf8(const QChar *text, int length)
{
    reserveMore(std::size_t(length) * 3);
    // Most keys and cells are short ASCII texts: a block from the start and
    // one that ends at the end, which may overlap, without any loop.
    char *out = data_ + size_;
    if (length < 4) {
        int i = 0;
        while (i < length && text[i].unicode() < 0x80) {
            out[i] = char(text[i].unicode());
            ++i;
        }
        if (i == length) {
            size_ += std::size_t(length);
            return;
        }
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (length >= 4 && length < 8) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        if (!(wideBits(text, head) | wideBits(text + length - 4, tail))) {
            storeFour(out, head);
            storeFour(out + length - 4, tail);
            size_ += std::size_t(length);
            return;
        }
    }
#endif
#if defined(__SSE2__)
    if (length >= 8 && length <= 32) {
        if (length <= 16) {
            const __m128i head = loadUnits(text);
            const __m128i tail = loadUnits(text + length - 8);
            if (asciiUnits(_mm_or_si128(head, tail))) {
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(head, head));
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + length - 8), _mm_packus_epi16(tail, tail));
                size_ += std::size_t(length);
                return;
            }
        } else {
            const __m128i head0 = loadUnits(text);
            const __m128i head1 = loadUnits(text + 8);
            const __m128i tail0 = loadUnits(text + length - 16);
            const __m128i tail1 = loadUnits(text + length - 8);
            if (asciiUnits(_mm_or_si128(_mm_or_si128(head0, head1), _mm_or_si128(tail0, tail1)))) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(head0, head1));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + length - 16), _mm_packus_epi16(tail0, tail1));
                size_ += std::size_t(length);
                return;
            }
        }
    }
#endif
    appendUtf8Runs(text, length);
}

void Utf8Buffer::appendUtf8Runs(const QChar *text, int length)
{
    for (int i = 0; i < length;) {
        // A run of ASCII through a local pointer: stores through char may
        // alias size_, which would otherwise be reloaded per byte.
        char *out = data_ + size_;
        // Units from runStart on are written one byte each, so a block that
        // ends at the text's end may start before i: it rewrites the same
        // bytes, and the last units of the run need no unit-by-unit loop.
        const int runStart = i;
#if defined(__SSE2__)
        while (length - i >= 16) {
            const __m128i low = loadUnits(text + i);
            const __m128i high = loadUnits(text + i + 8);
            if (!asciiUnits(_mm_or_si128(low, high)))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(low, high));
            out += 16;
            i += 16;
        }
        if (length - i >= 8) {
            const __m128i units = loadUnits(text + i);
            if (asciiUnits(units)) {
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
                out += 8;
                i += 8;
            }
        }
        if (i < length && length - i < 8 && length - 8 >= runStart) {
            const __m128i units = loadUnits(text + length - 8);
            if (asciiUnits(units)) {
                char *end = out + (length - i);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(end - 8), _mm_packus_epi16(units, units));
                out = end;
                i = length;
            }
        }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        std::uint64_t units = 0;
        while (length - i >= 4 && !wideBits(text + i, units)) {
            storeFour(out, units);
            out += 4;
            i += 4;
        }
        if (i < length && length - i < 4 && length - 4 >= runStart && !wideBits(text + length - 4, units)) {
            char *end = out + (length - i);
            storeFour(end - 4, units);
            out = end;
            i = length;
        }
#endif
        while (i < length && text[i].unicode() < 0x80)
            *out++ = char(text[i++].unicode());
        size_ = std::size_t(out - data_);
        if (i < length)
            i += appendWide(text, i, length);
    }
}

void Utf8Buffer::appendUtf8(const QString &text)
{
    appendUtf8(text.constData(), text.size());
}

template <typename Escape>
void Utf8Buffer::appendQuoted(const QString &text, std::size_t bytesPerUnit, Escape escape,
                              const char *markEscape)
{
    const QChar *units = text.constData();
    const int length = text.size();
    reserveMore(std::size_t(length) * bytesPerUnit + 2);
    data_[size_++] = '"';
    for (int i = 0; i < length;) {
        char *out = data_ + size_;
#if defined(__SSE2__)
        // Blocks that neither form escapes go as they are; the unit-by-unit
        // loop takes at most one block before trying blocks again.
        while (length - i >= 8) {
            const __m128i block = loadUnits(units + i);
            if (!verbatimUnits(block))
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(block, block));
            out += 8;
            i += 8;
        }
        const int stop = std::min(length, i + 8);
#else
        const int stop = length;
#endif
        while (i < stop && units[i].unicode() < 0x80)
            out += escape(units[i++].unicode(), out);
        size_ = std::size_t(out - data_);
        if (i < length && units[i].unicode() == 0xFEFF && markEscape) {
            std::memcpy(data_ + size_, markEscape, 6);
            size_ += 6;
            ++i;
        } else if (i < length && units[i].unicode() >= 0x80) {
            i += appendWide(units, i, length);
        }
    }
    data_[size_++] = '"';
}

void Utf8Buffer::appendYamlQuoted(const QString &text)
{
    const QChar *units = text.constData();
    const int length = text.size();
    bool plain = length > 0 && length <= 24;
    for (int i = 0; plain && i < length; ++i) {
        const char16_t c = units[i].unicode();
        plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }
    if (plain) {
        appendUtf8(units, length);
        return;
    }
    appendQuoted(text, 3, [](char16_t u, char *out) {
        const char escape = escapeLetter(u);
        if (!escape) {
            out[0] = char(u);
            return 1;
        }
        out[0] = '\\';
        out[1] = escape;
        return 2;
    });
}

void Utf8Buffer::appendJsonQuoted(const QString &text)
{
    // U+FEFF goes escaped: a reader may take it at the start of a string for
    // a byte order mark and drop it, as Qt's JSON reader does.
    appendQuoted(text, 6, [](char16_t u, char *out) {
        static const char hex[] = "0123456789abcdef";
        const char escape = u == '\t' ? 't' : escapeLetter(u);
        if (escape) {
            out[0] = '\\';
            out[1] = escape;
            return 2;
        }
        if (u >= 0x20) {
            out[0] = char(u);
            return 1;
        }
        const char code[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 0xF]};
        std::memcpy(out, code, sizeof code);
        return int(sizeof code);
    }, "\\ufeff");
}
