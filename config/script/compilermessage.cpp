#include "config/script/compilermessage.h"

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
        default:
            break;
        }
    }
    // The text is joined on after arg, so a "%1" inside it stays untouched.
    return prefix + QStringLiteral("%1:%2").arg(line).arg(column) + QStringLiteral(": ") + text;
}
