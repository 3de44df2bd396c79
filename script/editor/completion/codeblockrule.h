#pragma once

#include <QList>
#include <QString>

// One kind of block that Return on its opening line completes: the opening
// keyword (a regular expression), the closing line to add, and the compiler
// message that shows the block is still open (empty: never closed).
struct CodeBlockRule
{
    QString opening;
    QString closing;
    bool hasClosing = false;
    QString message;
    bool indent = true;

    // The rules in the order they are tried.
    static const QList<CodeBlockRule> &rules();
    // The first rule whose keyword starts stripped (the line without its
    // leading blanks), followed by a blank or the line end; null for none.
    static const CodeBlockRule *match(const QString &stripped);
    // The closing text in the case the opening line was typed in.
    QString closingFor(const QString &stripped) const;
};
