/*
 * Installs ticked packages one row at a time. run walks the rows and stops at the first that
 * fails. installRow picks the archives newer than the installed version, unpacks them into a
 * temporary folder, adds a marker file and copies the collected names into the local folder. The
 * installed version is recorded last, so a row that fails part way still counts as not installed
 * and is taken up again by the next run if it is ticked.
 */
#include "apps/mosswick/installstep.h"

#include "apps/mosswick/packagecache.h"
#include "apps/mosswick/packagecells.h"
#include "apps/mosswick/packageversion.h"
#include "apps/repository/archiveentrypath.h"
#include "apps/repository/packagearchive.h"
#include "config/table/devicetable.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using PackageCells::text;

InstallStep::InstallStep(DeviceTable &table, ArchiveRows archiveRows, Warning warning)
    : m_table(table)
    , m_archiveRows(std::move(archiveRows))
    , m_warning(std::move(warning))
    , m_temporaryRoot(QDir::tempPath())
{
}

bool InstallStep::fail(const QString &message)
{
    // The result is false with or without a callback, so callers can report and leave in one
    // statement.
    if (m_warning)
        m_warning(QStringLiteral("Process error"), message);
    return false;
}

bool InstallStep::run()
{
    // A copy: rows may not come or go while we work, but be safe if they do.
    const QList<DeviceTableRowPtr> rows = m_table.rows();
    for (const DeviceTableRowPtr &row : rows) {
        if (!PackageCells::flag(row, QStringLiteral("_use")))
            continue;
        if (!installRow(row))
            return false;
    }
    return true;
}

bool InstallStep::installRow(const DeviceTableRowPtr &row)
{
    const QString name = text(row, "package_name");
    const QString localVersion = text(row, "local_version");
    const QString installedVersion = text(row, "installed_version");
    // The test is for any difference, not for newer: a local version older than the installed one
    // goes on as well, and two empty versions end here.
    if (localVersion == installedVersion)
        return true;

    QStringList archives;
    if (m_archiveRows) {
        for (const DeviceTableRowPtr &archiveRow : m_archiveRows(row)) {
            if (!archiveRow)
                continue;
            const QString cacheVersion = text(archiveRow, "cache_version");
            // Of archives from Monday, Tuesday and Wednesday, a package installed at Tuesday's
            // version takes Wednesday's alone.
            if (!cacheVersion.isEmpty() && isNewerVersion(installedVersion, cacheVersion))
                archives.append(text(archiveRow, "local_path"));
        }
    }
    qDebug().noquote() << "installing " + archives.join(QStringLiteral(", "));

    const QString marker = name + QStringLiteral("-install.txt");
    // The package name becomes part of a file name, so it is checked before the temporary folder
    // is made or anything is written.
    if (!PackageCache::isSafeName(marker))
        return fail(QStringLiteral("Invalid package name: ") + name);

    // Qt replaces the XXXXXX with random characters and deletes the folder when this object goes
    // out of scope, so the early returns below need no clean-up of their own.
    QTemporaryDir temporary(m_temporaryRoot + QStringLiteral("/Mosswikc-XXXXXX"));
    if (!temporary.isValid())
        return fail(QStringLiteral("Failed to create a temporary folder: ") + temporary.errorString());
    const QString folder = temporary.path() + QLatin1Char('/');

    QStringList written;
    for (const QString &archive : archives) {
        QString why;
        if (!unpackArchive(archive, folder, &written, m_limits, &why)) {
            qDebug().noquote() << "ERROR unpack!" << archive;
            return fail(QStringLiteral("Failed to unpack archive:") + archive
                        + (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        }
    }

    QFile markerFile(folder + marker);
    if (markerFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        markerFile.write(localVersion.toUtf8());
    markerFile.close();
    written.append(marker);

    // An empty local folder is the working directory, never the root.
    QString localFolder = text(row, "local_dir");
    if (localFolder.isEmpty())
        localFolder = QDir::currentPath();
    // Absolute and cleaned, as the targets below are, so that the prefix test compares paths of
    // the same form.
    localFolder = QDir::cleanPath(QDir(localFolder).absolutePath());
    const QDir local(localFolder);
    // The closing slash matters: without it /opt/app-old/x would pass as lying inside /opt/app.
    // The filesystem root already ends in a slash and must not get a second.
    const QString inside = localFolder.endsWith(QLatin1Char('/')) ? localFolder : localFolder + QLatin1Char('/');
    for (const QString &entry : written) {
        // A null result marks a refused name; it leaves the target empty, which the check below
        // turns into a failure.
        const QString relative = ArchiveEntryPath::clean(entry);
        const QString target = relative.isNull() ? QString() : QDir::cleanPath(local.filePath(relative));
        if (target.isEmpty() || !target.startsWith(inside))
            return fail(QStringLiteral("Refused to install file ") + entry + QStringLiteral(" outside ")
                        + localFolder);
        const QString source = folder + entry;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return fail(QStringLiteral("Failed to create folder ") + QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so an existing target has to go first. isSymLink is
        // asked as well because exists follows links and returns false for one whose destination
        // is missing.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            QFile::remove(target);
        if (!QFile::copy(source, target))
            return fail(QStringLiteral("Failed to copy file ") + source + QStringLiteral(" to ") + target);
    }

    row->setValue(QStringLiteral("installed_version"), DataTree(localVersion));
    return true;
}
