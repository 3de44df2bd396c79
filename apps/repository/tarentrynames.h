#pragma once

#include <QString>

// Reads the entry names of an xz-compressed tar archive as they are stored,
// before the archive library normalises them (it quietly turns "/etc/x"
// into "etc/x"), and checks that every one is a safe relative name. Reading
// the whole stream also tells a broken or cut archive, which the library
// opens as an empty one.
class TarEntryNames
{
public:
    // False, with the reason, when the stream is broken or a name is
    // refused by ArchiveEntryPath.
    static bool check(const QString &archivePath, QString *error);

    // Longest GNU long name or pax header accepted.
    static constexpr qint64 maxHeaderData = 1024 * 1024;
};
