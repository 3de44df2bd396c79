/*
 * Copies the text in one pass from left to right, changing only "#" to "_" and "," to ".". The
 * character at the current position picks a branch, and that branch takes in the whole string,
 * name or number it starts, so marks inside literals are never judged on their own. The helpers
 * return the index just past a literal, and nothing is kept between calls.
 */
#include "script/frontend/driver/expressionrewrite.h"

namespace {

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           c == QLatin1Char('_');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The end of the quoted string starting at i; a doubled quote stays inside.
int stringEnd(const QString& text, int i)
{
    const int n = text.size();
    ++i;
    while (i < n) {
        if (text[i] == QLatin1Char('\'')) {
            if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed string runs to the end of the text, so the rest is copied unchanged.
    return n;
}

// The end of the based literal ("2#", "8#", "16#" and digits) starting at
// i, or i when none starts there.
int basedEnd(const QString& text, int i)
{
    const int n = text.size();
    int j = i;
    while (j < n && isDigit(text[j]))
        ++j;
    const QStringRef prefix = text.midRef(i, j - i);
    // Also guards the read of text[j + 1] below: "16#" at the very end returns i and counts as a
    // plain number.
    if (j + 1 >= n || text[j] != QLatin1Char('#'))
        return i;
    const bool hex = prefix == QLatin1String("16");
    if (!hex && prefix != QLatin1String("2") && prefix != QLatin1String("8"))
        return i;
    // Only base 16 widens the digit set. For 16#ff+1 the scan ends before "+".
    auto digitOk = [&](QChar c) { return hex ? isHexDigit(c) : isDigit(c); };
    if (!digitOk(text[j + 1]))
        return i;
    j += 2;
    while (j < n && (digitOk(text[j]) || text[j] == QLatin1Char('_')))
        ++j;
    return j;
}

} // namespace

QString ExpressionRewrite::apply(const QString& text)
{
    // Decided once for the whole text: "1,5+a#b" becomes "1.5+a_b", while "max(1,5)" keeps its
    // comma as the argument separator.
    const bool commaIsDecimal = !text.contains(QLatin1Char('('));
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            const int end = stringEnd(text, i);
            out += text.midRef(i, end - i);
            i = end;
        } else if (isLetter(c)) {
            // A name: its "#" become "_", digits included ("tag#1").
            while (i < n && (isLetter(text[i]) || isDigit(text[i]) || text[i] == QLatin1Char('#'))) {
                out += text[i] == QLatin1Char('#') ? QChar(QLatin1Char('_')) : text[i];
                ++i;
            }
        } else if (isDigit(c)) {
            // Must be tried before plain digits, which would stop at the "#" and leave the ff of
            // 16#ff to be read as a name.
            const int end = basedEnd(text, i);
            if (end > i) {
                out += text.midRef(i, end - i);
                i = end;
            } else {
                while (i < n && isDigit(text[i]))
                    out += text[i++];
            }
        } else if (c == QLatin1Char('#') && i + 1 < n && isDigit(text[i + 1])) {
            // A character code.
            out += c;
            ++i;
            while (i < n && isDigit(text[i]))
                out += text[i++];
        } else if (c == QLatin1Char('#')) {
            out += QLatin1Char('_');
            ++i;
        } else if (c == QLatin1Char(',') && commaIsDecimal) {
            out += QLatin1Char('.');
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
