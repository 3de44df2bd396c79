#pragma once

#include <QString>

// Symbols are kept and looked up by their names in lower case. Most names
// are ASCII and lower case already: those come back shared, as they are,
// without the cost of the full case mapping; any other takes toLower().
inline QString lowerName(const QString &name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || u >= 0x80)
            return name.toLower();
    }
    return name;
}
