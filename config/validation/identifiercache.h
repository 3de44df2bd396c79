#pragma once

#include <QSet>
#include <QString>

// The identifiers that expression texts mention, found with the script
// compiler's scanner. Validating a large tree meets the same expressions
// again and again, so each distinct text is scanned once per process; the
// cache is never emptied. GUI thread only.
class IdentifierCache
{
public:
    static QSet<QString> identifiers(const QString& text);
    // Number of texts scanned so far.
    static int size();
};
