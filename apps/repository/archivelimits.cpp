/*
 * Starts from the built-in limits and lets the settings replace only the unpacked size.
 */
#include "apps/repository/archivelimits.h"

#include <QSettings>

ArchiveLimits ArchiveLimits::fromSettings(const QSettings &settings)
{
    ArchiveLimits limits;
    bool ok = false;
    const qint64 size = settings.value(QString::fromLatin1(settingsKey)).toLongLong(&ok);
    if (ok && size > 0)
        limits.maxUnpackedSize = size;
    return limits;
}
