/*
 * Decides whether a text has a Windows form and, if so, turns its backslashes into slashes.
 */
#include "widgets/inputs/pathtext.h"

namespace {

const QString uncStart = QStringLiteral("\\\\");

} // namespace

bool PathText::isWindowsStyle(const QString& text)
{
    if (text.startsWith(uncStart))
        return true;
    return text.length() >= 2 && text.at(1) == QLatin1Char(':') && text.at(0).isLetter()
        && text.at(0).unicode() < 128;
}

QString PathText::normalised(const QString& text)
{
    if (!isWindowsStyle(text))
        return text;
    QString path = text;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The replacement turned \\host\share into //host/share; this restores the lead, giving
    // \\host/share.
    if (text.startsWith(uncStart))
        path.replace(0, 2, uncStart);
    return path;
}
