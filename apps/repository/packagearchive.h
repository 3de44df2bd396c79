#pragma once

#include "apps/repository/archivelimits.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Package files: an xz-compressed tar archive (or a zip or 7z archive, or a
// single plain file) that one package program writes and the other unpacks.
// The kind is taken case-sensitively from the end of the name: ".tar.xz",
// ".zip", ".7z"; anything else is a plain file.
//
// Unpacking never writes outside the target folder: an entry with an
// absolute name, a ".." component, a backslash, a drive letter or a NUL
// fails the extraction; symbolic links are not created; execute bits are
// kept, setuid and setgid are not; tar hard links, FIFOs and devices are
// skipped with a debug line. A failed extraction leaves what was written
// before it, except that an archive refused by its ArchiveLimits leaves
// nothing: it is refused before a byte is written when the sizes its
// entries state pass the limits, and removed again when what comes out
// passes them.

enum class ArchiveKind { Zip = 0, TarXz = 1, SevenZip = 2 };

// Writes archivePath holding, under each name, the file baseFolder + name.
// False when the archive cannot be written or a named file is missing (the
// archive then holds the names before it).
bool makeArchive(const QString &archivePath, const QString &baseFolder, const QStringList &names,
                 int kind);

// Unpacks an archive into targetFolder, or copies a plain file there.
// written (may be null) gets each file's path relative to targetFolder.
// error (may be null) gets why an archive was refused.
bool unpackArchive(const QString &archivePath, const QString &targetFolder,
                   QStringList *written = nullptr, const ArchiveLimits &limits = ArchiveLimits(),
                   QString *error = nullptr);

// Every file of a ".tar.xz", ".zip" or ".7z" archive, by relative path; an
// archive whose files pass limits.maxInMemory is refused (nothing added).
bool readArchive(const QString &archivePath, QMap<QString, QByteArray> &contents,
                 const ArchiveLimits &limits = ArchiveLimits(), QString *error = nullptr);
