#pragma once

#include <QList>
#include <QString>

// One message of a compile, as the script compiler reports it.
struct CompilerMessage
{
    enum Kind : int { Error = 0, Warning = 1, Info = 2 };

    int line = 0;
    int column = 0;
    int kind = Error;
    QString text;

    // "line:column: text", with "Error: ", "Warning: " or "Info: " in front
    // when withKind is set.
    QString toString(bool withKind) const;
};

// The messages of one compile in the order reported, with the counts of
// errors and of warnings.
struct CompilerMessages
{
    QList<CompilerMessage> messages;
    int errorCount = 0;
    int warningCount = 0;
};
