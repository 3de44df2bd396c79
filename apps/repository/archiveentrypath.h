#pragma once

#include <QString>

// Decides whether a name taken from an archive may become a file under the
// target folder: a relative path with "/" separators and no way out of the
// folder. Refused: empty names, absolute names, ".." components,
// backslashes (a separator elsewhere), a leading drive letter and NUL
// characters. "." components and doubled slashes lead nowhere and are
// dropped.
class ArchiveEntryPath
{
public:
    // The name with "." and empty components dropped ("/" at the end kept
    // for a folder), or a null string when it is refused.
    static QString clean(const QString &path);
    static bool isSafe(const QString &path) { return !clean(path).isNull(); }
    // One component, as an archive folder lists it.
    static bool isSafeComponent(const QString &name);
};
