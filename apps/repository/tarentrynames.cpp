/*
 * Walks the headers of an xz-compressed tar stream block by block and accepts the archive only if
 * the headers, sizes and entry names it meets pass their checks. The stream is read strictly
 * forward through one Reader, so each header must be followed by consuming exactly its padded
 * data, or the next block would not be a header. A long name or pax path is carried over to the
 * entry that follows it. With a listing, the walk also charges data sizes to the budget and
 * records the entries to be skipped.
 */
#include "apps/repository/tarentrynames.h"

#include "apps/repository/archiveentrypath.h"
#include "apps/repository/unpackbudget.h"

#include <KCompressionDevice>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Headers fill one block of this size, and data is padded up to a multiple of it.
constexpr int kBlock = 512;

// Numeric header fields: octal text, or base-256 when the top bit is set.
bool parseNumber(const char *field, int size, qint64 *value)
{
    // Both loops test the value before shifting, so a number beyond qint64 is refused instead of
    // wrapping. The octal text "00000001750" gives 1000.
    qint64 result = 0;
    if (static_cast<unsigned char>(field[0]) & 0x80) {
        for (int i = 1; i < size; ++i) {
            if (result > (std::numeric_limits<qint64>::max() >> 8))
                return false;
            result = (result << 8) | static_cast<unsigned char>(field[i]);
        }
        *value = result;
        return true;
    }
    // Leading blanks and NULs are passed over, and parsing stops at the first character that is no
    // octal digit. A field without digits therefore gives 0 and not a failure.
    int i = 0;
    while (i < size && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (result > (std::numeric_limits<qint64>::max() >> 3))
            return false;
        result = result * 8 + (field[i] - '0');
    }
    *value = result;
    return true;
}

// A field filled to its last byte has no terminator, so the length is bounded by the field size.
QByteArray cString(const char *field, int size)
{
    return QByteArray(field, static_cast<int>(qstrnlen(field, static_cast<uint>(size))));
}

// The sum covers the whole header as unsigned bytes, with the eight checksum bytes at 148 counted
// as spaces, because the stored sum was made before it was written there.
bool checksumMatches(const char *block)
{
    qint64 stored = 0;
    if (!parseNumber(block + 148, 8, &stored))
        return false;
    qint64 sum = 0;
    for (int i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
    return sum == stored;
}

// Turns the short reads a device may give into all-or-nothing ones. It keeps only a reference, so
// the device must outlive it.
class Reader
{
public:
    explicit Reader(QIODevice &device)
        : m_device(device)
    {
    }
    // Exactly size bytes, or false. *ended tells a stream that ended
    // cleanly before the first byte.
    bool read(char *buffer, qint64 size, bool *ended = nullptr)
    {
        qint64 done = 0;
        while (done < size) {
            const qint64 got = m_device.read(buffer + done, size - done);
            if (got < 0)
                return false;
            // Nothing more came. Only a stop before the first byte, with the device at its end,
            // counts as a clean end; a stop inside a block does not.
            if (got == 0) {
                if (ended)
                    *ended = done == 0 && m_device.atEnd();
                return false;
            }
            done += got;
        }
        return true;
    }
    // Decompresses and drops the data, so a cut inside it is noticed. 70144 bytes go as 65536 and
    // then 4608.
    bool skip(qint64 size)
    {
        char buffer[64 * 1024];
        while (size > 0) {
            const qint64 step = std::min<qint64>(size, sizeof buffer);
            if (!read(buffer, step))
                return false;
            size -= step;
        }
        return true;
    }

private:
    QIODevice &m_device;
};

// Rounds up to whole blocks: 0 stays 0, 512 stays 512 and 1000 becomes 1024.
qint64 padded(qint64 size)
{
    return (size + kBlock - 1) / kBlock * kBlock;
}

// The "path" record of a pax extended header, or empty.
QByteArray paxPath(const QByteArray &data)
{
    QByteArray path;
    int at = 0;
    while (at < data.size()) {
        const int space = data.indexOf(' ', at);
        if (space < 0)
            break;
        bool ok = false;
        // A record's length counts its own digits, the space and the closing newline. In "18
        // path=dir/a.txt" plus newline, 18 - 2 - 2 leaves the 14 characters of "path=dir/a.txt".
        // If the path is given twice, the later one wins.
        const int length = data.mid(at, space - at).toInt(&ok);
        if (!ok || length <= space - at || at + length > data.size())
            break;
        const QByteArray record = data.mid(space + 1, length - (space - at) - 2);
        if (record.startsWith("path="))
            path = record.mid(5);
        at += length;
    }
    return path;
}

// What an entry of that type flag is when the extraction must skip it, or
// empty.
QString skippedKind(char type)
{
    switch (type) {
    case '1':
        return QStringLiteral("hard link");
    case '3':
    case '4':
        return QStringLiteral("device");
    case '6':
        return QStringLiteral("FIFO");
    default:
        return QString();
    }
}

} // namespace

bool TarEntryNames::check(const QString &archivePath, QString *error, Listing *listing)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    KCompressionDevice device(archivePath, KCompressionDevice::Xz);
    if (!device.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open"));
    Reader reader(device);
    QByteArray longName;
    char block[kBlock];
    for (;;) {
        bool ended = false;
        if (!reader.read(block, kBlock, &ended)) {
            // Some writers leave out the end marker; the compressed stream
            // still ends on its own terms.
            return ended ? true : fail(QStringLiteral("broken or cut archive"));
        }
        // The cheap test of the first byte spares most headers the count over the whole block.
        if (cString(block, kBlock).isEmpty() && QByteArray(block, kBlock).count('\0') == kBlock)
            return true; // the end marker
        if (!checksumMatches(block))
            return fail(QStringLiteral("broken header"));
        qint64 size = 0;
        if (!parseNumber(block + 124, 12, &size) || size < 0)
            return fail(QStringLiteral("broken size"));
        const char type = block[156];
        if (type == 'L' || type == 'x') {
            // This bound comes before the allocation below and also keeps the casts to int in
            // range.
            if (size > maxHeaderData)
                return fail(QStringLiteral("header too long"));
            QByteArray data(static_cast<int>(padded(size)), '\0');
            if (!reader.read(data.data(), data.size()))
                return fail(QStringLiteral("broken or cut archive"));
            data.truncate(static_cast<int>(size));
            const QByteArray name = type == 'L' ? cString(data.constData(), data.size()) : paxPath(data);
            if (!name.isEmpty())
                longName = name;
            // The name is kept for the next real entry, even if further header blocks come
            // between.
            continue;
        }
        if (type == 'K' || type == 'g') {
            if (!reader.skip(padded(size)))
                return fail(QStringLiteral("broken or cut archive"));
            continue;
        }
        // In the ustar form a long path is split: prefix "a/b" and name "c.txt" make "a/b/c.txt".
        QByteArray name = cString(block, 100);
        if (memcmp(block + 257, "ustar", 5) == 0) {
            const QByteArray prefix = cString(block + 345, 155);
            if (!prefix.isEmpty())
                name = prefix + '/' + name;
        }
        if (!longName.isEmpty())
            name = longName;
        // Cleared once used, so the name cannot pass to a later entry.
        longName.clear();
        // The archive's own root folder is let through by its two spellings, without asking the
        // name check.
        if (name != "./" && name != "." && !ArchiveEntryPath::isSafe(QString::fromUtf8(name)))
            return fail(QStringLiteral("unsafe entry name ") + QString::fromUtf8(name));
        // Links, folders and devices carry no data of their own.
        const bool hasData = type == '0' || type == '\0' || type == '7';
        if (listing) {
            const QString cleaned = ArchiveEntryPath::clean(QString::fromUtf8(name));
            const QString kind = skippedKind(type);
            // A later entry of the same name takes the earlier one's place.
            if (kind.isEmpty())
                listing->skipped.remove(cleaned);
            else
                listing->skipped.insert(cleaned, kind);
            // Charged with the stated size, not the padded one, and before the data is read.
            if (hasData && listing->budget && !listing->budget->take(size))
                return fail(listing->budget->refusal());
        }
        if (hasData && !reader.skip(padded(size)))
            return fail(QStringLiteral("broken or cut archive"));
    }
}
