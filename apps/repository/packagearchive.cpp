/*
 * Packs named files into .tar.xz, .zip or .7z archives and unpacks such archives to disk or into
 * memory. Writing picks the format by a kind number, reading by the ending of the file name. Both
 * readers go through walkArchive, which checks the sizes the archive states, then walks the
 * entries and hands each file to an EntrySink as a stream of chunks. The bytes that really come
 * out are counted against a budget of their own, so a header that states too little does not lift
 * the limits. An overrun is a refusal, kept apart from a plain failure because only a refusal is
 * undone on disk.
 */
#include "apps/repository/packagearchive.h"

#include "apps/repository/archiveentrypath.h"
#include "apps/repository/sevenzipsizes.h"
#include "apps/repository/tarentrynames.h"
#include "apps/repository/unpackbudget.h"
#include "apps/repository/zipreader.h"

#include <K7Zip>
#include <KArchive>
#include <KArchiveDirectory>
#include <KArchiveFile>
#include <KTar>
#include <KZip>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTarXz = QStringLiteral(".tar.xz");
const QString kZip = QStringLiteral(".zip");
const QString kSevenZip = QStringLiteral(".7z");
// Both sinks read through a buffer of this size, so the budget for real bytes is consulted at
// least once every 64 KiB.
constexpr qint64 kChunk = 64 * 1024;

using ChunkReader = std::function<qint64(char *buffer, qint64 size)>;

// Later code appends names straight to the result, and DiskSink::folder chops its last character,
// so the slash must be there.
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Where the entries of an archive go: files on disk, or a map in memory.
class EntrySink
{
public:
    virtual ~EntrySink() = default;
    // relative uses '/' between parts, may end in one, and is empty for the target itself. False
    // ends the whole walk.
    virtual bool folder(const QString &relative) = 0;
    // read gives a positive count of bytes, 0 at the end of the entry and a negative number on
    // failure. False ends the whole walk.
    virtual bool file(const QString &relative, unsigned mode, const ChunkReader &read) = 0;
};

// Writes entries below target, which must end in a slash, and records what it creates so that
// removeMade can take it back. written may be null and is not owned.
class DiskSink : public EntrySink
{
public:
    DiskSink(const QString &target, QStringList *written)
        : m_target(target)
        , m_written(written)
    {
    }

    bool folder(const QString &relative) override
    {
        // Component by component, so that a symbolic link already in the
        // target folder is never followed out of it.
        QString path = m_target;
        // Each part brings its own slash: target "/tmp/p/" with relative "a/b/" checks or makes
        // "/tmp/p/a", then "/tmp/p/a/b".
        path.chop(1);
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            const QByteArray native = QFile::encodeName(path);
            struct stat info;
            // lstat describes a link itself, not what it points to, so a link to a folder fails
            // the S_ISDIR test below and ends the unpacking.
            if (::lstat(native.constData(), &info) == 0) {
                if (!S_ISDIR(info.st_mode)) {
                    qDebug().noquote() << "failed to write" << path;
                    return false;
                }
            } else if (::mkdir(native.constData(), 0777) != 0) {
                qDebug().noquote() << "failed to write" << path;
                return false;
            } else {
                // Only folders made here are recorded, parents before children; those that were
                // there already must survive removeMade.
                m_madeFolders.append(native);
            }
        }
        return true;
    }

    // Removes every file and folder this sink made, newest first.
    void removeMade()
    {
        // Files go first because rmdir removes only empty folders.
        for (const QByteArray &file : qAsConst(m_madeFiles))
            ::unlink(file.constData());
        // Backwards, so that children go before their parents. A folder that meanwhile holds
        // something else stays, since rmdir fails on it.
        for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
            ::rmdir(it->constData());
        m_madeFiles.clear();
        m_madeFolders.clear();
    }

    bool file(const QString &relative, unsigned mode, const ChunkReader &read) override
    {
        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        // An archive may list "bin/tool" without an entry for "bin", so the parent is made on
        // demand. A name without a slash gives -1 and needs none.
        if (slash > 0 && !folder(relative.left(slash)))
            return false;
        // Listed before the file is opened, so after a failure the list can end with a name that
        // was not fully written.
        if (m_written)
            m_written->append(relative);
        const QString path = m_target + relative;
        const QByteArray native = QFile::encodeName(path);
        // A fresh file every time: an old one, or a link placed there, is
        // replaced rather than written through.
        struct stat info;
        // A folder of the same name is left alone; the open below then fails on it.
        if (::lstat(native.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
            ::unlink(native.constData());
        // Execute bits travel with the entry; setuid and setgid never do.
        const mode_t permissions = (mode & 0777) ? ((mode & 0777) | 0600) : 0666;
        // O_EXCL makes the open fail if anything has taken the name since the unlink. An entry
        // mode of 0444 is created as 0644, 04755 as 0755 and 0 as 0666, each before the umask is
        // applied.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              permissions);
        if (fd < 0) {
            qDebug().noquote() << "failed to write" << path;
            return false;
        }
        // Recorded before the first byte is written, so that a file cut short by the budget is
        // removed as well.
        m_madeFiles.append(native);
        bool ok = true;
        char buffer[kChunk];
        for (;;) {
            const qint64 got = read(buffer, kChunk);
            // Also the way a passed budget shows up here: counted() turns the overrun into -1.
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            // write may take less than it was given. If it takes 10000 of 65536 bytes, the next
            // call starts at offset 10000 and asks for the other 55536.
            qint64 done = 0;
            while (done < got) {
                const ssize_t put = ::write(fd, buffer + done, static_cast<size_t>(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0) {
                    ok = false;
                    break;
                }
                done += put;
            }
            if (!ok)
                break;
        }
        // Some file systems report a failed write only on close, so its answer counts too.
        if (::close(fd) != 0)
            ok = false;
        if (!ok)
            qDebug().noquote() << "failed to write" << path;
        return ok;
    }

private:
    QString m_target;
    QStringList *m_written;
    QList<QByteArray> m_madeFiles;
    QList<QByteArray> m_madeFolders;
};

// Collects file contents under their relative paths. The map is the caller's and must outlive the
// sink; an entry that repeats a path replaces the earlier one.
class MemorySink : public EntrySink
{
public:
    explicit MemorySink(QMap<QString, QByteArray> &contents)
        : m_contents(contents)
    {
    }

    // Folders leave no trace in the map; they show only in the paths of their files.
    bool folder(const QString &) override { return true; }

    bool file(const QString &relative, unsigned, const ChunkReader &read) override
    {
        // Grows with the bytes that actually arrive, whatever size the
        // archive claims.
        QByteArray data;
        char buffer[kChunk];
        for (;;) {
            const qint64 got = read(buffer, kChunk);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            data.append(buffer, static_cast<int>(got));
        }
        m_contents.insert(relative, data);
        return true;
    }

private:
    QMap<QString, QByteArray> &m_contents;
};

// One extraction: where entries go, the budget the bytes that come out are
// counted against, and the entries the tar listing said to skip.
struct Walk
{
    EntrySink &sink;
    UnpackBudget &actual;
    // Keyed by the full relative path; the value is only written to the log.
    QHash<QString, QString> skipped;
};

// Fails the read (-1) once the bytes that came out pass the budget.
ChunkReader counted(const ChunkReader &read, UnpackBudget &budget)
{
    // Holds both arguments by reference, so the returned reader must not outlive them; the callers
    // use it within a single call to file(). The chunk that passes the budget is never handed to
    // the sink. The budget keeps the refusal, by which walkArchive later tells an overrun from a
    // read error.
    return [&read, &budget](char *buffer, qint64 size) -> qint64 {
        const qint64 got = read(buffer, size);
        return got > 0 && !budget.take(got) ? -1 : got;
    };
}

// Walks the tree depth first. relative is empty at the top and otherwise ends in a slash, so that
// relative + name is the entry's full path. False from any level ends the whole walk.
bool walkFolder(const KArchiveDirectory *directory, const QString &relative, Walk &walk)
{
    if (!walk.sink.folder(relative))
        return false;
    const QStringList names = directory->entries();
    for (const QString &name : names) {
        const KArchiveEntry *entry = directory->entry(name);
        if (!entry)
            continue;
        // The tree is already split into folders, so checking each single name covers the whole
        // path. A bad name ends the walk instead of being passed over.
        if (!ArchiveEntryPath::isSafeComponent(name)) {
            qDebug().noquote() << "unsafe entry name" << relative + name;
            return false;
        }
        const auto skipped = walk.skipped.constFind(relative + name);
        if (skipped != walk.skipped.constEnd()) {
            qDebug().noquote() << "skipped" << *skipped << relative + name;
            continue;
        }
        // Tested before the folder and file cases, so that a link is neither entered nor read as a
        // file.
        if (!entry->symLinkTarget().isEmpty())
            continue; // links are never created
        if (entry->isDirectory()) {
            if (!walkFolder(static_cast<const KArchiveDirectory *>(entry), relative + name + QLatin1Char('/'), walk))
                return false;
        } else if (entry->isFile()) {
            // createDevice hands over ownership; the device must live until the sink has read the
            // entry to its end.
            std::unique_ptr<QIODevice> device(static_cast<const KArchiveFile *>(entry)->createDevice());
            if (!device)
                return false;
            const ChunkReader read = [&device](char *buffer, qint64 size) {
                return device->read(buffer, size);
            };
            if (!walk.sink.file(relative + name, static_cast<unsigned>(entry->permissions()),
                                counted(read, walk.actual)))
                return false;
        }
    }
    return true;
}

// A zip entry comes with its whole path rather than as a node in a tree, so the path is cleaned in
// one go; a null result means it is unacceptable.
bool walkZip(ZipReader &reader, Walk &walk)
{
    if (!walk.sink.folder(QString()))
        return false;
    return reader.forEach([&walk](const ZipReader::Entry &entry, const ZipReader::Reader &read) {
        QString name = ArchiveEntryPath::clean(entry.name);
        if (name.isNull()) {
            qDebug().noquote() << "unsafe entry name" << entry.name;
            return false;
        }
        // True passes over the link without making the walk fail.
        if (entry.isSymlink)
            return true;
        if (entry.isFolder)
            return walk.sink.folder(name);
        return walk.sink.file(name, entry.mode, counted(read, walk.actual));
    });
}

// Gives null for .zip, which walkArchive reads through ZipReader instead.
std::unique_ptr<KArchive> karchiveFor(const QString &path)
{
    if (path.endsWith(kTarXz))
        return std::make_unique<KTar>(path, QStringLiteral("application/x-xz"));
    if (path.endsWith(kSevenZip))
        return std::make_unique<K7Zip>(path);
    return nullptr;
}

bool isArchiveName(const QString &path)
{
    return path.endsWith(kTarXz) || path.endsWith(kZip) || path.endsWith(kSevenZip);
}

// Failed means something could not be read or written; Refused means a limit was passed or 7z
// headers were unreadable, and comes with a reason. unpackArchive cleans up only after Refused.
enum class WalkEnd { Done, Failed, Refused };

// Checks what the archive says it holds against the limits before a byte
// is written, then walks it, counting what really comes out. ceiling bounds
// the total. *why gets the reason of a refusal.
WalkEnd walkArchive(const QString &archivePath, EntrySink &sink, const ArchiveLimits &limits, qint64 ceiling,
                    QString *why)
{
    const qint64 archiveSize = QFileInfo(archivePath).size();
    // Two budgets, because the same bytes are counted twice: an archive that states 100 bytes and
    // delivers 100 would otherwise be charged 200.
    UnpackBudget stated(limits, ceiling, archiveSize);
    UnpackBudget actual(limits, ceiling, archiveSize);
    auto refuse = [&](const UnpackBudget &budget) {
        *why = budget.refusal();
        qDebug().noquote() << "refused to unpack" << archivePath + QStringLiteral(":") << *why;
        return WalkEnd::Refused;
    };
    Walk walk{sink, actual, {}};
    bool ok = false;
    // Both callers test isArchiveName first, so only .tar.xz and .7z arrive in this branch.
    if (archivePath.endsWith(kTarXz) || !archivePath.endsWith(kZip)) {
        if (archivePath.endsWith(kTarXz)) {
            TarEntryNames::Listing listing;
            // The check charges the entries to this budget as it lists them, so its false can mean
            // a limit as well as a broken archive; refused() tells which.
            listing.budget = &stated;
            QString broken;
            if (!TarEntryNames::check(archivePath, &broken, &listing)) {
                if (stated.refused())
                    return refuse(stated);
                qDebug().noquote() << "fail to read" << archivePath << broken;
                return WalkEnd::Failed;
            }
            walk.skipped = listing.skipped;
        }
        if (archivePath.endsWith(kSevenZip)) {
            // K7Zip decodes the whole archive into memory as it opens it:
            // what the headers say is checked first, and an archive whose
            // headers cannot be read is not opened at all.
            SevenZipSizes sizes;
            QString broken;
            if (!SevenZipSizes::read(archivePath, &sizes, &broken)) {
                *why = QStringLiteral("its 7z headers cannot be read: ") + broken;
                qDebug().noquote() << "refused to unpack" << archivePath + QStringLiteral(":") << *why;
                return WalkEnd::Refused;
            }
            // Whatever the sink, K7Zip holds the unpacked data in memory:
            // the memory bound applies to unpacking too.
            UnpackBudget inMemory(limits, qMin(ceiling, limits.maxInMemory), archiveSize);
            // With a ceiling of 800 and an in-memory limit of 300 the bound is 300. From
            // readArchive the ceiling is already that minimum.
            if (!inMemory.take(sizes.unpacked))
                return refuse(inMemory);
        }
        std::unique_ptr<KArchive> archive = karchiveFor(archivePath);
        if (!archive || !archive->open(QIODevice::ReadOnly)) {
            qDebug().noquote() << "fail to read" << archivePath;
            return WalkEnd::Failed;
        }
        ok = walkFolder(archive->directory(), QString(), walk);
    } else {
        ZipReader reader(archivePath);
        const qint64 size = reader.statedSize();
        if (size < 0) {
            qDebug().noquote() << "fail to read" << archivePath << reader.errorString();
            return WalkEnd::Failed;
        }
        // The total is charged in one step, before walkZip hands anything to the sink.
        if (!stated.take(size))
            return refuse(stated);
        ok = walkZip(reader, walk);
    }
    // Asked before ok is looked at: an overrun reaches this point as a failed read and would
    // otherwise pass for Failed, leaving the unpacked files in place.
    if (actual.refused())
        return refuse(actual);
    return ok ? WalkEnd::Done : WalkEnd::Failed;
}

} // namespace

// Each name is relative to baseFolder and also becomes the entry's name in the archive. kind holds
// an ArchiveKind value; any other number leaves archive null and gives false.
bool makeArchive(const QString &archivePath, const QString &baseFolder, const QStringList &names,
                 int kind)
{
    const QString base = withSlash(baseFolder);
    std::unique_ptr<KArchive> archive;
    switch (kind) {
    case static_cast<int>(ArchiveKind::Zip):
        archive = std::make_unique<KZip>(archivePath);
        break;
    case static_cast<int>(ArchiveKind::TarXz):
        archive = std::make_unique<KTar>(archivePath, QStringLiteral("application/x-xz"));
        break;
    case static_cast<int>(ArchiveKind::SevenZip):
        archive = std::make_unique<K7Zip>(archivePath);
        break;
    default:
        break;
    }
    if (!archive || !archive->open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "fail to write" << archivePath;
        return false;
    }
    for (const QString &name : names) {
        // Leaving here releases the archive, which closes it with the
        // entries added so far.
        if (!QFileInfo::exists(base + name))
            return false;
        if (!archive->addLocalFile(base + name, name))
            return false;
    }
    // The archive is completed only on closing, so success depends on this answer.
    return archive->close();
}

// True for an archive only if every step of the walk succeeded. written may be null, else names
// are appended to it; error may be null and is set only on a refusal. After a plain failure, the
// files unpacked so far and their names stay.
bool unpackArchive(const QString &archivePath, const QString &targetFolder, QStringList *written,
                   const ArchiveLimits &limits, QString *error)
{
    const QString target = withSlash(targetFolder);
    if (isArchiveName(archivePath)) {
        // Must be asked before mkpath, after which the folder exists in any case.
        const bool targetExisted = QFileInfo::exists(target);
        if (!QDir().mkpath(target)) {
            qDebug().noquote() << "failed to write" << target;
            return false;
        }
        // The caller's list may already hold names: with 3 before and 5 added, a refusal erases
        // from index 3 and keeps the first 3.
        const int writtenBefore = written ? written->size() : 0;
        DiskSink sink(target, written);
        QString why;
        const WalkEnd outcome = walkArchive(archivePath, sink, limits, limits.maxUnpackedSize, &why);
        if (outcome == WalkEnd::Refused) {
            // Nothing of a refused archive stays behind.
            sink.removeMade();
            if (written)
                written->erase(written->begin() + writtenBefore, written->end());
            // A folder that was there before the call is kept, even if it is empty.
            if (!targetExisted)
                QDir().rmdir(target);
            if (error)
                *error = why;
        }
        return outcome == WalkEnd::Done;
    }
    // A file with any other ending is not unpacked but goes into the folder under its own name.
    const QString name = QFileInfo(archivePath).fileName();
    // QFile::copy does not overwrite, so an older file of that name has to go first.
    if (QFileInfo::exists(target + name))
        QFile::remove(target + name);
    QFile::copy(archivePath, target + name);
    if (written)
        written->append(name);
    return true;
}

bool readArchive(const QString &archivePath, QMap<QString, QByteArray> &contents, const ArchiveLimits &limits,
                 QString *error)
{
    if (!isArchiveName(archivePath)) {
        qDebug().noquote() << "fail to read" << archivePath;
        return false;
    }
    // Read into a map of its own, so that a refused archive leaves contents untouched.
    QMap<QString, QByteArray> read;
    MemorySink sink(read);
    QString why;
    const WalkEnd outcome = walkArchive(archivePath, sink, limits,
                                        qMin(limits.maxUnpackedSize, limits.maxInMemory), &why);
    if (outcome == WalkEnd::Refused) {
        if (error)
            *error = why;
        return false;
    }
    // Paths already in contents are overwritten. After a plain failure the entries read in full so
    // far are still handed over, though the answer is false.
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        contents.insert(it.key(), it.value());
    return outcome == WalkEnd::Done;
}
