// The hexadecimal text form of DeviceTableModel.

#include "config/model/devicetablemodel.h"

#include "config/description/fieldoptions.h"
#include "config/description/treeitemconfigfield.h"

// cellOptions and refreshTypes live with validation
// (config/validation/devicetablemodel_validation.cpp).

QString DeviceTableModel::hexText(const QString& text, bool spaced, int* badCount)
{
    // The prefix counts only at the very start; a later unquoted x is a bad character. Outside
    // quotes, hex digits are kept in upper case and the rest dropped. badCount is only added to,
    // so the caller sets its starting value.
    int start = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        start = 2;
    static const char digits[] = "0123456789ABCDEF";
    QString hex;
    hex.reserve(text.size() * 2);
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // A quoted part stands for the codes of its characters.
            for (++i; i < text.size() && text.at(i) != QLatin1Char('"'); ++i) {
                QChar q = text.at(i);
                if (q == QLatin1Char('\\') && i + 1 < text.size()
                    && (text.at(i + 1) == QLatin1Char('"') || text.at(i + 1) == QLatin1Char('\\')))
                    q = text.at(++i);
                // The letter A becomes 41; a character outside Latin-1 has code 0 and becomes 00.
                // The unsigned type keeps codes above 127 from giving a negative index.
                const uchar code = uchar(q.toLatin1());
                hex.append(QLatin1Char(digits[code >> 4]));
                hex.append(QLatin1Char(digits[code & 0x0f]));
            }
            continue;
        }
        const QChar upper = c.toUpper();
        if ((upper >= QLatin1Char('0') && upper <= QLatin1Char('9'))
            || (upper >= QLatin1Char('A') && upper <= QLatin1Char('F')))
            hex.append(upper);
        else if (c != QLatin1Char(' ') && badCount)
            ++*badCount;
    }
    if (!spaced)
        return hex;
    QString result;
    result.reserve(hex.size() * 3 / 2 + 1);
    // Pairs are taken from the left, so an odd digit ends up alone at the end: ABC gives "AB C".
    for (int i = 0; i < hex.size(); i += 2)
        result += QLatin1Char(' ') + hex.mid(i, 2);
    return result.trimmed();
}
