/*
 * Formats texts and numbers for the lines of COMTRADE files and saves the finished content under
 * its name.
 */
#include "harrowind/record/comtradetext.h"

#include "core/util/filereplacer.h"

#include <QFile>

namespace ComtradeText {

QByteArray field(const QByteArray &text)
{
    QByteArray out = text;
    for (char &c : out) {
        // As a signed char, bytes from 0x80 up would count as below 0x20 and be replaced.
        const auto u = static_cast<unsigned char>(c);
        if (c == ',' || u < 0x20 || u == 0x7f)
            c = '_';
    }
    return out;
}

QByteArray number(double value)
{
    // QByteArray::number always uses the C locale.
    return QByteArray::number(value, 'g', 6);
}

void appendRightAligned(std::vector<char> &out, int64_t value, int width)
{
    char digits[24];
    int n = 0;
    // Negating as unsigned also works for the smallest int64_t.
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    // Digits are stored lowest first and written from the end: -45 is stored as 5, 4, - and gets
    // three blanks at width 6.
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[n++] = '-';
    for (int pad = width - n; pad > 0; --pad)
        out.push_back(' ');
    while (n > 0)
        out.push_back(digits[--n]);
}

bool saveWhole(const QString &fileName, const char *bytes, size_t size, std::string *error)
{
    FileReplacer replacer;
    if (replacer.write(QFile::encodeName(fileName).toStdString(), bytes, size))
        return true;
    if (error)
        *error = replacer.error();
    return false;
}

} // namespace ComtradeText
