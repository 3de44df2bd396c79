#pragma once

#include <QDateTime>
#include <QString>

// Version texts of the package programs. A version is a moment written
// "yyyy-MM-dd hh:mm:ss" (24-hour clock, no time zone: both programs read it
// the same way), or empty when there is none; a cached file is named after
// its version as "yyyyMMdd_hhmmss". The moments are kept in UTC so that no
// local daylight-saving gap can make a valid text unreadable.

// The moment of a version text; invalid when the text does not match.
QDateTime textToVersion(const QString &text);
// "yyyy-MM-dd hh:mm:ss", or empty for an invalid moment.
QString versionToText(const QDateTime &moment);
// The moment of a cache file's base name; invalid when it does not match.
QDateTime cacheNameToVersion(const QString &text);
// "yyyyMMdd_hhmmss", or "_" for an invalid moment.
QString versionToCacheName(const QDateTime &moment);

// Whether candidate is a newer version than current. An empty candidate is
// never newer. A candidate that does not parse is never newer either, even
// over an empty current: its file could only be cached under "_", which
// reads back as no version, so it would be downloaded again on every run.
// A current version that does not parse counts as none, so any valid
// candidate replaces it.
bool isNewerVersion(const QString &current, const QString &candidate);
