#pragma once

#include <QList>
#include <QSet>
#include <QString>

class DataTree;

// The placeholders of a message text: every part from a "{" to the next
// "}" (or the end of the text), read as "variable:dictionary".
class MessagePlaceholders
{
public:
    struct Placeholder
    {
        QString variable;   // lower case; may be empty
        QString dictionary; // lower case; empty when the placeholder has no ":"
    };

    static QList<Placeholder> parse(const QString& text);

    // The variables a message of a type may use: one "context.<member>" per
    // member path of the type's entry in a type tree ("/a/b" gives
    // "context.a.b"), or just "context" when the entry has no members; and
    // always "device". All lower case.
    static QSet<QString> allowedVariables(const DataTree& typeEntry);
};
