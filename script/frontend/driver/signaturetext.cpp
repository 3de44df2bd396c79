/*
 * Searches a text from the left for a signature or an array type and takes the first offset where
 * the whole form fits. The signature search tries a class prefix, then a plain call, and records
 * offsets instead of copying the parts. Results are written only on success, so a failed search
 * leaves the caller's values as they were.
 */
#include "script/frontend/driver/signaturetext.h"

namespace {

// ASCII only: a letter past ASCII ends a word.
bool isWord(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

int wordEnd(const QString& text, int at)
{
    while (at < text.size() && isWord(text[at]))
        ++at;
    return at;
}

int spaceEnd(const QString& text, int at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// Name(params)[:Type] from `at`.
bool readCall(const QString& text, int at, SignatureText& out)
{
    const int nameEnd = wordEnd(text, at);
    if (nameEnd == at)
        return false;
    int open = spaceEnd(text, nameEnd);
    if (open >= text.size() || text[open] != QLatin1Char('('))
        return false;
    // The first ")" closes the list, so parameters cannot contain parentheses.
    const int close = text.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return false;
    out.nameStart = at;
    out.nameLength = nameEnd - at;
    out.paramsStart = open + 1;
    out.paramsLength = close - open - 1;
    // The type must follow directly: "F(a):Integer" has it at 5, while "F(a): Integer" reads as a
    // signature without a type.
    const int typeEnd = close + 1 < text.size() && text[close + 1] == QLatin1Char(':') ? wordEnd(text, close + 2) : 0;
    if (typeEnd > close + 2) {
        out.typeStart = close + 2;
        out.typeLength = typeEnd - out.typeStart;
    }
    return true;
}

} // namespace

bool SignatureText::read(const QString& text, SignatureText& out)
{
    for (int at = 0; at < text.size(); ++at) {
        SignatureText s;
        const int classEnd = wordEnd(text, at);
        // Without this branch "T.Go(x)" would fail at 0 and match at 2, losing its class.
        if (classEnd > at && classEnd < text.size() && text[classEnd] == QLatin1Char('.') &&
            readCall(text, classEnd + 1, s)) {
            s.classStart = at;
            s.classLength = classEnd - at;
            out = s;
            return true;
        }
        if (readCall(text, at, s)) {
            out = s;
            return true;
        }
    }
    return false;
}

bool SignatureText::readArray(const QString& text, QString& elementType, int& count)
{
    for (int at = 0; at < text.size(); ++at) {
        const int typeEnd = wordEnd(text, at);
        if (typeEnd == at)
            continue;
        const int open = spaceEnd(text, typeEnd);
        if (open >= text.size() || text[open] != QLatin1Char('['))
            continue;
        int close = open + 1;
        while (close < text.size() && isDigit(text[close]))
            ++close;
        // At least one digit is required, so "integer[]" is no array.
        if (close == open + 1 || close >= text.size() || text[close] != QLatin1Char(']'))
            continue;
        elementType = text.mid(at, typeEnd - at);
        // A count beyond int's range becomes 0.
        count = text.midRef(open + 1, close - open - 1).toInt();
        return true;
    }
    return false;
}
