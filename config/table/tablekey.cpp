/*
 * Builds row keys and cuts them apart by plain text search; nothing is escaped.
 */
#include "config/table/tablekey.h"

QString TableKey::join(const QStringList& parts)
{
    return parts.join(separator());
}

QStringList TableKey::split(const QString& key, int count)
{
    QStringList parts;
    int from = 0;
    // With count 2, "7#a#b" is cut once, into "7" and "a#b"; a key with too few separators gives
    // fewer parts.
    while (parts.size() + 1 < count) {
        const int cut = key.indexOf(separator(), from);
        if (cut < 0)
            break;
        parts.append(key.mid(from, cut - from));
        from = cut + 1;
    }
    parts.append(key.mid(from));
    return parts;
}

QString TableKey::withLeadingPart(const QString& key, const QString& lead)
{
    const int cut = key.indexOf(separator());
    return lead + separator() + (cut < 0 ? key : key.mid(cut + 1));
}
