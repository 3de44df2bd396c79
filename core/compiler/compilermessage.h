#pragma once

#include "core/compiler/sourcepos.h"

#include <QString>

// One message of a compile: where, how grave and what.
struct CompilerMessage
{
    enum Kind : int { Error = 0, Warning = 1, Info = 2 };

    SourcePos pos;
    int kind = Error;
    QString text;

    // No position and an empty text.
    CompilerMessage() = default;
    // An error at a line and column.
    CompilerMessage(int line, int column, const QString& text);
    CompilerMessage(int kind, int line, int column, const QString& text);
    // No position.
    CompilerMessage(int kind, const QString& text);
    CompilerMessage(int kind, const SourcePos& pos, const QString& text);

    // "line:column: text", with "Error: ", "Warning: " or "Info: " in front
    // when withKind is set.
    QString toString(bool withKind) const;
};
