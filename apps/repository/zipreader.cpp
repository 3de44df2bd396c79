/*
 * Opens an archive read-only in the constructor and walks its entries by index, either to add up
 * their stated sizes or to hand each one to a visitor. Both walks need an open archive and report
 * failure at once without one. Failures of libzip leave their text in m_error; a visitor that
 * stops the walk does not touch it.
 */
#include "apps/repository/zipreader.h"

#include <QFile>
#include <QTextCodec>

#include <sys/stat.h>
#include <zip.h>

#include <limits>
#include <memory>

QString ZipReader::decodeName(const QByteArray &raw)
{
    static QTextCodec *const codec = QTextCodec::codecForName("CP866");
    return codec ? codec->toUnicode(raw) : QString::fromLatin1(raw);
}

ZipReader::ZipReader(const QString &path)
{
    int error = 0;
    m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_archive) {
        // There is no archive handle to ask after a failed open, so the text is made from the bare
        // error code.
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        m_error = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
    }
}

ZipReader::~ZipReader()
{
    if (m_archive)
        zip_discard(m_archive);
}

qint64 ZipReader::statedSize()
{
    if (!m_archive)
        return -1;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            m_error = QString::fromUtf8(zip_strerror(m_archive));
            return -1;
        }
        // An entry whose size the directory does not state adds nothing. The sum stops at the
        // largest qint64 instead of wrapping to a small or negative number.
        if (stat.valid & ZIP_STAT_SIZE)
            total = stat.size > static_cast<zip_uint64_t>(std::numeric_limits<qint64>::max() - total)
                        ? std::numeric_limits<qint64>::max()
                        : total + static_cast<qint64>(stat.size);
    }
    return total;
}

bool ZipReader::forEach(const Visitor &visit)
{
    if (!m_archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const auto unsignedIndex = static_cast<zip_uint64_t>(index);
        const char *raw = zip_get_name(m_archive, unsignedIndex, ZIP_FL_ENC_RAW);
        if (!raw) {
            m_error = QString::fromUtf8(zip_strerror(m_archive));
            return false;
        }
        Entry entry;
        entry.name = decodeName(QByteArray(raw));
        entry.isFolder = entry.name.endsWith(QLatin1Char('/'));

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_archive, unsignedIndex, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            // The upper 16 bits hold the Unix mode: 0xA1FF0000 gives octal 120777, a symbolic link
            // with permission bits 0777.
            const unsigned mode = attributes >> 16;
            entry.isSymlink = S_ISLNK(mode);
            entry.mode = mode & 07777;
        }

        // Folders and links come with an empty Reader, which throws when called, so a visitor must
        // check the two flags before it reads.
        if (entry.isFolder || entry.isSymlink) {
            if (!visit(entry, Reader()))
                return false;
            continue;
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(
            zip_fopen_index(m_archive, unsignedIndex, 0), zip_fclose);
        if (!file) {
            m_error = QString::fromUtf8(zip_strerror(m_archive));
            return false;
        }
        // Remembers a read error apart from the visitor's answer: a visitor that ignores the -1
        // and returns true still ends the walk with false. The reader refers to locals of this
        // pass, so it must not be kept after the visit.
        bool broken = false;
        const Reader read = [&](char *buffer, qint64 size) -> qint64 {
            const zip_int64_t got = zip_fread(file.get(), buffer, static_cast<zip_uint64_t>(size));
            if (got < 0) {
                broken = true;
                m_error = QString::fromUtf8(zip_file_strerror(file.get()));
            }
            return got;
        };
        if (!visit(entry, read) || broken)
            return false;
    }
    return true;
}
