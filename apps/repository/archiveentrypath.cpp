/*
 * Checks an archive name component by component. clean splits the path at "/", drops the pieces
 * that lead nowhere and joins the rest again; a single component that isSafeComponent refuses
 * makes it refuse the whole path.
 */
#include "apps/repository/archiveentrypath.h"

#include <QStringList>

bool ArchiveEntryPath::isSafeComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // "C:" names a drive elsewhere.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return false;
    return true;
}

QString ArchiveEntryPath::clean(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return QString();
    // Noted before the split, which loses the slash at the end: "a//./b/" is kept as "a" and "b"
    // and comes back as "a/b/".
    const bool folder = path.endsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (!isSafeComponent(part))
            return QString();
        kept.append(part);
    }
    // A path such as "./" has no component left and names nothing.
    if (kept.isEmpty())
        return QString();
    QString cleaned = kept.join(QLatin1Char('/'));
    if (folder)
        cleaned += QLatin1Char('/');
    return cleaned;
}
