#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Reads zip archives through libzip, entry by entry in the order of the
// central directory. Entry names are decoded from code page 866 whatever
// the entry's flags say: the archives this system exchanges were written by
// DOS-era tools that store Cyrillic names that way.
class ZipReader
{
public:
    struct Entry
    {
        QString name;       // decoded, as stored ("/" separators, folders end with "/")
        bool isFolder = false;
        bool isSymlink = false;
        unsigned mode = 0;  // Unix permission bits when the archive records them
    };
    // Called for each entry; data is a chunk reader for files (returns the
    // bytes read, 0 at the end, -1 on a broken entry). Return false to stop.
    using Reader = std::function<qint64(char *buffer, qint64 size)>;
    using Visitor = std::function<bool(const Entry &entry, const Reader &read)>;

    explicit ZipReader(const QString &path);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool isOpen() const { return m_archive != nullptr; }
    QString errorString() const { return m_error; }

    // False when the archive is broken or the visitor stopped.
    bool forEach(const Visitor &visit);

    // What the central directory says the entries unpack to, added up
    // (an entry may hold more: the extraction counts what comes out).
    // -1 when the directory cannot be read.
    qint64 statedSize();

    static QString decodeName(const QByteArray &raw);

private:
    struct zip *m_archive = nullptr;
    QString m_error;
};
