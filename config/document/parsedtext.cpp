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

} // namespace

QString ParsedText::fromBytes(std::string_view bytes, bool verbatim)
{
    const int length = int(std::min<std::size_t>(bytes.size(), INT_MAX));
    if (verbatim)
        return QString::fromUtf8(bytes.data(), length);
    if (length > 0) {
        const auto first = static_cast<unsigned char>(bytes.front());
        const auto last = static_cast<unsigned char>(bytes[std::size_t(length) - 1]);
        if (first < 0x80 && last < 0x80 && !isAsciiSpace(first) && !isAsciiSpace(last)
            && !std::memchr(bytes.data(), '\\', std::size_t(length)))
            return QString::fromUtf8(bytes.data(), length);
    }
    return DataTree::unescapeText(QString::fromUtf8(bytes.data(), length));
}

QVariant ParsedText::scalarOf(const QString &text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return text;
}
