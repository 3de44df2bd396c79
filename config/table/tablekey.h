#pragma once

#include <QString>
#include <QStringList>

// A row key is the texts of the table's key columns joined by '#'. Only the
// last part may hold '#' itself: splitting cuts at the first separators and
// leaves the rest of the text to the last part, so a name such as "a#b" in
// a table keyed by its identifier and a name reads back whole. Earlier
// parts (the table identifier, leading key columns) never hold '#'.
class TableKey
{
public:
    static QChar separator() { return QLatin1Char('#'); }
    static QString join(const QStringList& parts);
    // At most count parts; the last takes the rest of the text.
    static QStringList split(const QString& key, int count);
    // The key with its leading part (a table identifier) replaced by lead.
    // A key without a separator is a bare name that has no leading part yet.
    static QString withLeadingPart(const QString& key, const QString& lead);
};
