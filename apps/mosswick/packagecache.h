#pragma once

#include <QDateTime>
#include <QString>

// The local download cache: a folder "packages/" under the cache root with
// one sub-folder per package and one file per version, named after the
// version ("yyyyMMdd_hhmmss") and the file's ending.
//
// Package names and endings come from the repository, so they are checked
// before they become paths: a name must be a single path component, an
// ending is made of letters, digits, ".", "_" and "-" only, and every path
// handed out is checked to stay inside the cache after cleaning. A name or
// ending that fails gives an empty path.
class PackageCache
{
public:
    // The folder the program lies in.
    PackageCache();
    // root: the folder that holds "packages/"; empty for the program's folder.
    explicit PackageCache(const QString &root);

    // The root, ending in "/".
    QString root() const { return m_root; }
    void setRoot(const QString &root);

    // Longest ending accepted.
    static constexpr int maxEndingLength = 32;

    static bool isSafeName(const QString &name);
    static bool isSafeEnding(const QString &ending);

    // root + "packages/" + name + "/", or empty.
    QString folderOf(const QString &name) const;
    // The file of one version: folder + cache name + "." + ending, or empty.
    QString fileFor(const QString &name, const QDateTime &version, const QString &ending) const;

    // The newest file of a package: the last regular, not hidden file of its
    // folder sorted by name. Empty when there is none or the name is refused.
    QString newestFile(const QString &name) const;

private:
    bool isInside(const QString &path) const;

    QString m_root;
};
