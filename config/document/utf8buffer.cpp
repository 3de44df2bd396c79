#include "config/document/utf8buffer.h"

#include <QString>

#include <charconv>
#include <cstring>
#include <new>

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

void Utf8Buffer::appendIndent(int level)
{
    if (level <= 0)
        return;
    const std::size_t blanks = std::size_t(level) * 2;
    reserveMore(blanks);
    std::memset(data_ + size_, ' ', blanks);
    size_ += blanks;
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
    for (int i = 0; i < length;) {
        // A run of ASCII through a local pointer: stores through char may
        // alias size_, which would otherwise be reloaded per byte.
        char *out = data_ + size_;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // Four units at a time while all are ASCII.
        while (length - i >= 4) {
            std::uint64_t units;
            std::memcpy(&units, text + i, sizeof units);
            if (units & 0xff80ff80ff80ff80ull)
                break;
            out[0] = char(units);
            out[1] = char(units >> 16);
            out[2] = char(units >> 32);
            out[3] = char(units >> 48);
            out += 4;
            i += 4;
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
void Utf8Buffer::appendQuoted(const QString &text, std::size_t bytesPerUnit, Escape escape)
{
    const QChar *units = text.constData();
    const int length = text.size();
    reserveMore(std::size_t(length) * bytesPerUnit + 2);
    data_[size_++] = '"';
    for (int i = 0; i < length;) {
        char *out = data_ + size_;
        while (i < length && units[i].unicode() < 0x80)
            out += escape(units[i++].unicode(), out);
        size_ = std::size_t(out - data_);
        if (i < length)
            i += appendWide(units, i, length);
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
    });
}
