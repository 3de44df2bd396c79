#include "config/document/scalartext.h"

#include <QString>
#include <QVariant>

namespace {

// False when QString::toDouble must fail: a character that is neither a
// digit, a sign, a separator, an exponent, a letter of "inf", "nan" or
// "infinity", nor white space (which toDouble trims).
bool mayBeNumber(const QString &text)
{
    // After blanks, a number starts with a digit, a sign, a '.', or the 'i'
    // or 'n' of "inf" and "nan": most texts fail here at once.
    int start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (start < text.size()) {
        const char16_t first = text.at(start).unicode();
        const bool numberStart = (first >= '0' && first <= '9') || first == '+' || first == '-'
            || first == '.' || (first | 0x20) == 'i' || (first | 0x20) == 'n';
        if (!numberStart)
            return false;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || u == '.' || u == ',' || u == '+' || u == '-')
            continue;
        switch (u | 0x20) {
        case 'e':
        case 'i':
        case 'n':
        case 'f':
        case 'a':
        case 't':
        case 'y':
            continue;
        default:
            break;
        }
        if (c.isSpace())
            continue;
        return false;
    }
    return true;
}

bool isDigit(char16_t u)
{
    return u >= '0' && u <= '9';
}

} // namespace

namespace ScalarText {

bool toDouble(const QVariant &value, double &out)
{
    switch (value.userType()) {
    case QMetaType::Int:
        out = *static_cast<const int *>(value.constData());
        return true;
    case QMetaType::Double:
        out = *static_cast<const double *>(value.constData());
        return true;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (!mayBeNumber(text)) {
            out = 0;
            return false;
        }
        bool ok = false;
        out = text.toDouble(&ok);
        return ok;
    }
    default: {
        bool ok = false;
        out = value.toDouble(&ok);
        return ok;
    }
    }
}

bool isJsonNumber(const QString &text)
{
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    if (p != end && *p == QLatin1Char('-'))
        ++p;
    if (p == end || !isDigit(p->unicode()))
        return false;
    if (*p == QLatin1Char('0'))
        ++p;
    else
        while (p != end && isDigit(p->unicode()))
            ++p;
    if (p != end && *p == QLatin1Char('.')) {
        ++p;
        if (p == end || !isDigit(p->unicode()))
            return false;
        while (p != end && isDigit(p->unicode()))
            ++p;
    }
    if (p != end && (*p == QLatin1Char('e') || *p == QLatin1Char('E'))) {
        ++p;
        if (p != end && (*p == QLatin1Char('+') || *p == QLatin1Char('-')))
            ++p;
        if (p == end || !isDigit(p->unicode()))
            return false;
        while (p != end && isDigit(p->unicode()))
            ++p;
    }
    return p == end;
}

} // namespace ScalarText
