#pragma once

#include <QtGlobal>

class QSettings;

// What unpacking one archive may produce. An archive of a few hundred
// kilobytes can unpack to gigabytes; one whose entries together pass
// maxUnpackedSize, or pass ratioFrom and maxRatio times the archive's own
// size, is refused before anything is written. readArchive holds the
// entries in memory and stops at maxInMemory instead.
struct ArchiveLimits
{
    static constexpr const char *settingsKey = "maxUnpackedSize";
    static constexpr qint64 defaultMaxUnpackedSize = Q_INT64_C(4) << 30;

    qint64 maxUnpackedSize = defaultMaxUnpackedSize;
    qint64 ratioFrom = Q_INT64_C(8) << 20;
    qint64 maxRatio = 200;
    qint64 maxInMemory = Q_INT64_C(256) << 20;

    // The defaults with "maxUnpackedSize" (bytes) from the settings; a
    // missing, unreadable or non-positive value keeps the default.
    static ArchiveLimits fromSettings(const QSettings &settings);
};
