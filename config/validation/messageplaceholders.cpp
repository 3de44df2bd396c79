/*
 * Finds the placeholders in a message text and, separately, builds the set of variable names that
 * a type offers to them. Both results are lower-cased, so a caller can look up a parsed variable
 * in the allowed set directly.
 */
#include "config/validation/messageplaceholders.h"

#include "config/document/datatree.h"

#include <QStringList>

QList<MessagePlaceholders::Placeholder> MessagePlaceholders::parse(const QString& text)
{
    QList<Placeholder> result;
    int open = text.indexOf(QLatin1Char('{'));
    while (open >= 0) {
        const int close = text.indexOf(QLatin1Char('}'), open + 1);
        const QString inner = close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
        const QStringList parts = inner.split(QLatin1Char(':'));
        Placeholder p;
        // value() yields an empty string for a part that is not there, and parts past the second
        // are dropped: "{A:b:c}" gives "a" and "b".
        p.variable = parts.value(0).toLower();
        p.dictionary = parts.value(1).toLower();
        result.append(p);
        if (close < 0)
            break;
        open = text.indexOf(QLatin1Char('{'), close + 1);
    }
    return result;
}

QSet<QString> MessagePlaceholders::allowedVariables(const DataTree& typeEntry)
{
    // A type with members is named through its members only; the bare
    // "context" stands for a value of a simple type.
    const QString context = QStringLiteral("context");
    QSet<QString> allowed{QStringLiteral("device")};
    // The dot after "context" comes from the key's own leading slash.
    for (const QString& member : typeEntry.keys())
        allowed.insert((context + member).toLower().replace(QLatin1Char('/'), QLatin1Char('.')));
    if (typeEntry.keys().isEmpty())
        allowed.insert(context);
    return allowed;
}
