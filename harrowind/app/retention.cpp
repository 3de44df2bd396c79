/*
 * Takes record times from output file names, not from file system timestamps, and uses them to
 * delete expired files and find the newest time left.
 */
#include "harrowind/app/retention.h"

#include <QDir>
#include <QLocale>

QDateTime outputFileTime(const QString &fileName)
{
    // For "a_20240131120000500.cfg" the stem ends at the first dot and parts[1] is read as 31
    // January 2024, 12:00:00.500.
    const QString stem = fileName.section(QLatin1Char('.'), 0, 0);
    const QStringList parts = stem.split(QLatin1Char('_'));
    if (parts.size() < 2)
        return QDateTime();
    // Parsed as local time, the same on every system locale.
    return QLocale::c().toDateTime(parts[1], QStringLiteral("yyyyMMddhhmmsszzz"));
}

QDateTime pruneOutput(const QString &directory, const QDateTime &cutoff)
{
    QDateTime bound(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::LocalTime);
    QDir dir(directory);
    const QStringList names = dir.entryList({QStringLiteral("*.cfg"), QStringLiteral("*.dat")},
                                            QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QDateTime t = outputFileTime(name);
        // Without this skip, a file with no readable time could compare as older than cutoff and
        // be deleted.
        if (!t.isValid())
            continue;
        if (t < cutoff) {
            dir.remove(name);
            continue;
        }
        if (t > bound)
            bound = t;
    }
    if (bound < cutoff)
        bound = cutoff;
    return bound;
}
