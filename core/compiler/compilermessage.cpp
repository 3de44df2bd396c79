/*
 * Builds compile messages from a kind, a text and an optional position, and formats them as one
 * line, leaving the position's own format to SourcePos.
 */
#include "core/compiler/compilermessage.h"

CompilerMessage::CompilerMessage(int line, int column, const QString& text)
    : pos(line, column, -1), kind(Error), text(text)
{
}

CompilerMessage::CompilerMessage(int kind, int line, int column, const QString& text)
    : pos(line, column, -1), kind(kind), text(text)
{
}

// pos keeps its default, and toString() still prints it.
CompilerMessage::CompilerMessage(int kind, const QString& text) : kind(kind), text(text) {}

CompilerMessage::CompilerMessage(int kind, const SourcePos& pos, const QString& text)
    : pos(pos), kind(kind), text(text)
{
}

QString CompilerMessage::toString(bool withKind) const
{
    QString prefix;
    if (withKind) {
        switch (kind) {
        case Error:
            prefix = QStringLiteral("Error: ");
            break;
        case Warning:
            prefix = QStringLiteral("Warning: ");
            break;
        case Info:
            prefix = QStringLiteral("Info: ");
            break;
        // kind is a plain int, so a value outside the enum is possible and gets no prefix.
        default:
            break;
        }
    }
    return prefix + pos.toString() + QStringLiteral(": ") + text;
}
