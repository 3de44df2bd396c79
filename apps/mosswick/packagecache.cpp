/*
 * Turns package names, versions and endings into paths below one cache root, and finds the newest
 * file of a package. The parts are checked before they are joined and the joined path is checked
 * again by isInside. A refusal travels on as an empty string, from folderOf to fileFor and
 * newestFile. The code only builds paths and lists folders; it creates nothing on disk.
 */
#include "apps/mosswick/packagecache.h"

#include "apps/mosswick/packageversion.h"
#include "apps/repository/archiveentrypath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

PackageCache::PackageCache()
    : PackageCache(QString())
{
}

PackageCache::PackageCache(const QString &root)
{
    setRoot(root);
}

void PackageCache::setRoot(const QString &root)
{
    QString folder = root.isEmpty() ? QCoreApplication::applicationDirPath() : root;
    // isInside compares text prefixes, so the root is kept absolute, cleaned and ended by exactly
    // one slash.
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_root = folder;
}

bool PackageCache::isSafeName(const QString &name)
{
    if (!ArchiveEntryPath::isSafeComponent(name))
        return false;
    // Added to the path rules: a name with a control character, such as a line break, is refused
    // too.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool PackageCache::isSafeEnding(const QString &ending)
{
    // "tar.gz" passes, while ".gz" and "a..b" do not. fileFor adds the dot in front of the ending,
    // so a leading one would double it. An empty ending passes.
    if (ending.size() > maxEndingLength || ending.startsWith(QLatin1Char('.'))
        || ending.contains(QLatin1String("..")))
        return false;
    for (const QChar c : ending) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                             || u == '.' || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

bool PackageCache::isInside(const QString &path) const
{
    const QString packages = m_root + QStringLiteral("packages/");
    // Cleaning resolves ".." first, so packages/a/../../x is seen as x beside packages/ and fails,
    // although its raw text begins with the right prefix.
    return QDir::cleanPath(path).startsWith(packages);
}

QString PackageCache::folderOf(const QString &name) const
{
    if (!isSafeName(name))
        return QString();
    const QString folder = m_root + QStringLiteral("packages/") + name + QLatin1Char('/');
    return isInside(folder) ? folder : QString();
}

QString PackageCache::fileFor(const QString &name, const QDateTime &version, const QString &ending) const
{
    const QString folder = folderOf(name);
    if (folder.isEmpty() || !isSafeEnding(ending))
        return QString();
    const QString path = folder + versionToCacheName(version) + QLatin1Char('.') + ending;
    return isInside(path) ? path : QString();
}

QString PackageCache::newestFile(const QString &name) const
{
    const QString folder = folderOf(name);
    if (folder.isEmpty())
        return QString();
    // QDir::Name sorts case-sensitively unless told otherwise; the names
    // are moments, so the last one is the newest.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    // A package that was never downloaded has no folder; that lists as empty and gives an empty
    // path.
    return files.isEmpty() ? QString() : files.last().absoluteFilePath();
}
