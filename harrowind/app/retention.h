#pragma once

#include <QDateTime>
#include <QString>

// Removes a relay's output files older than cutoff and returns the newest
// record time of the files that stay (the download bound): never earlier
// than cutoff, 1970-01-01 00:00:01 local at the least. Only "*.cfg" and
// "*.dat" named "<x>_yyyyMMddhhmmsszzz..." count; other files stay untouched.
QDateTime pruneOutput(const QString &directory, const QDateTime &cutoff);

// The record time in an output file name, invalid when there is none.
QDateTime outputFileTime(const QString &fileName);
