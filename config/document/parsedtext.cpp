/*
 * Turns raw UTF-8 slices into QString texts and maps the words for truth values to bool.
 * fromBytes() takes a shortcut when the bytes prove that trimming and unescaping would change
 * nothing.
 */
#include "config/document/parsedtext.h"

#include "config/document/datatree.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// QString::fromUtf8 drops a byte-order mark at the start of its bytes; in a
// text it is the character U+FEFF and must stay.
QString decode(const char *bytes, int length)
{
    int marks = 0;
    while (length - 3 * marks >= 3 && std::memcmp(bytes + 3 * marks, "\xEF\xBB\xBF", 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes, length);
    // After the loop the rest starts with no mark, so fromUtf8 drops nothing: two marks and "a" (7
    // bytes) give three characters.
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes + 3 * marks, length - 3 * marks);
}

} // namespace

QString ParsedText::fromBytes(std::string_view bytes, bool verbatim)
{
    const int length = int(std::min<std::size_t>(bytes.size(), INT_MAX));
    if (verbatim)
        return decode(bytes.data(), length);
    // front() needs at least one byte, so empty input skips the shortcut.
    if (length > 0) {
        const auto first = static_cast<unsigned char>(bytes.front());
        const auto last = static_cast<unsigned char>(bytes[std::size_t(length) - 1]);
        // A non-ASCII end could be part of a mark or of Unicode white space, so it takes the full
        // path.
        if (first < 0x80 && last < 0x80 && !isAsciiSpace(first) && !isAsciiSpace(last)
            && !std::memchr(bytes.data(), '\\', std::size_t(length)))
            return QString::fromUtf8(bytes.data(), length);
    }
    return DataTree::unescapeText(decode(bytes.data(), length));
}

int ParsedText::truthOf(const QString &text)
{
    if (text == QLatin1String("true"))
        return 1;
    if (text == QLatin1String("false"))
        return 0;
    return -1;
}

QVariant ParsedText::scalarOf(const QString &text)
{
    const int truth = truthOf(text);
    if (truth < 0)
        return text;
    return truth == 1;
}
