#pragma once

#include <QHash>
#include <QString>

class UnpackBudget;

// Reads the entry names of an xz-compressed tar archive as they are stored,
// before the archive library normalises them (it quietly turns "/etc/x"
// into "etc/x"), and checks that every one is a safe relative name. Reading
// the whole stream also tells a broken or cut archive, which the library
// opens as an empty one.
class TarEntryNames
{
public:
    // What the check learns on the way, for the extraction.
    struct Listing
    {
        // Takes each entry's stated data size; the check stops and fails
        // as soon as it refuses, before the rest is decompressed.
        UnpackBudget *budget = nullptr;
        // Entries that are no file, folder or link, by cleaned name, with
        // what they are: "hard link", "FIFO" or "device".
        QHash<QString, QString> skipped;
    };

    // False, with the reason, when the stream is broken, a name is refused
    // by ArchiveEntryPath or the budget refuses the sizes.
    static bool check(const QString &archivePath, QString *error, Listing *listing = nullptr);

    // Longest GNU long name or pax header accepted.
    static constexpr qint64 maxHeaderData = 1024 * 1024;
};
