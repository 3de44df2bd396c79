/*
 * Works out from a 7z archive's headers how many bytes it holds packed and how many unpacking
 * would yield, without unpacking a file. SevenZipSizes::read() checks the start header, loads the
 * header it points at, decodes that first when it is itself packed, and parses the result. The
 * section readers share one Cursor, whose first failure sticks, so some of their results are
 * ignored and failed() is tested afterwards. Streams collects packed sizes and folders, which are
 * checked against each other and against the file's length before the totals are formed.
 */
#include "apps/repository/sevenzipsizes.h"

#include <QByteArray>
#include <QFile>

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr char kSignature[] = {'7', 'z', '\xbc', '\xaf', '\x27', '\x1c'};
// The header offset and the position of the packed streams are counted from the end of these 32
// bytes.
constexpr qint64 kSignatureHeaderSize = 32;
// 7-Zip's own bounds on the coders of a folder and the streams of a coder.
constexpr quint64 kMaxCoders = 64;
// Together the two bounds hold a folder to 64 * 64 = 4096 inputs and as many outputs, which limits
// the vectors in readFolder().
constexpr quint64 kMaxCoderStreams = 64;
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Property ids of the header; the values are the format's.
enum Id : quint8 {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0a,
    kFolder = 0x0b,
    kCodersUnpackSize = 0x0c,
    kNumUnpackStream = 0x0d,
    kEmptyStream = 0x0e,
    kEncodedHeader = 0x17,
};

const QByteArray kLzmaId("\x03\x01\x01", 3);
const QByteArray kLzma2Id("\x21", 1);

// Adds two sizes without signed overflow by stopping at kMax. Neither may be negative;
// Cursor::size() yields no negative value.
qint64 saturatedSum(qint64 a, qint64 b)
{
    return a > kMax - b ? kMax : a + b;
}

// Reads header fields in order; the first fault stops it for good and
// every later read yields zero, so callers check failed() once per step.
class Cursor
{
public:
    explicit Cursor(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    // Zero after a failure, so that byte() and any later read of a non-zero length fail as well.
    qint64 remaining() const { return failed() ? 0 : m_bytes.size() - m_at; }
    bool failed() const { return !m_why.isEmpty(); }
    QString why() const { return m_why; }
    // Keeps the first reason and returns false, so that a reader can fail and return in one
    // statement.
    bool fail(const char *why)
    {
        if (!failed())
            m_why = QString::fromLatin1(why);
        return false;
    }

    quint8 byte()
    {
        // A failed read gives 0, which is also kEnd, so loops that run up to kEnd stop on a broken
        // header.
        if (remaining() < 1) {
            fail("header cut short");
            return 0;
        }
        return static_cast<quint8>(m_bytes.at(m_at++));
    }

    // Little-endian, fixed width.
    quint64 fixed(int width)
    {
        // The bytes 10 02 00 00 give 0x210, or 528.
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value |= quint64(byte()) << (8 * i);
        return value;
    }

    // The format's variable-length number: the leading one bits of the
    // first byte count the bytes that follow, which hold the low part.
    quint64 number()
    {
        // Example: 0x81 0x02. The top bit is set, so 0x02 becomes the low byte; the next bit is
        // clear, so the bits below it in the first byte, here 1, go above that: 0x102, or 258.
        // After 0xff, eight bytes make up the whole value.
        const quint8 first = byte();
        quint64 value = 0;
        quint8 mask = 0x80;
        for (int i = 0; i < 8; ++i, mask >>= 1) {
            if (!(first & mask))
                return value | (quint64(first & (mask - 1)) << (8 * i));
            value |= quint64(byte()) << (8 * i);
        }
        return value;
    }

    // A size, within the signed range.
    qint64 size()
    {
        const quint64 value = number();
        if (value > quint64(kMax))
            fail("size out of range");
        // A number cut short may already hold some of its bits, so a failure turns the result into
        // 0.
        return failed() ? 0 : qint64(value);
    }

    // A count of things that each take at least a byte of what remains
    // (or, for bits, of what remains times eight).
    quint64 count(int perByte = 1)
    {
        // With 10 bytes left, a count of 11 is refused, which bounds the loops that callers run on
        // the result.
        const quint64 value = number();
        if (value > quint64(remaining()) * quint64(perByte))
            fail("count larger than the header");
        return failed() ? 0 : value;
    }

    QByteArray bytes(quint64 size)
    {
        // Compared as quint64 before the casts to int, so a huge size cannot wrap into a small
        // one.
        if (size > quint64(remaining())) {
            fail("header cut short");
            return QByteArray();
        }
        const QByteArray part = m_bytes.mid(m_at, int(size));
        m_at += int(size);
        return part;
    }

    bool skip(quint64 size)
    {
        if (size > quint64(remaining()))
            return fail("header cut short");
        m_at += int(size);
        return true;
    }

    // size bits, first bit in the top of the first byte; returns how many
    // are set.
    quint64 setBits(quint64 size, std::vector<bool> *bits = nullptr)
    {
        // 10 bits take (10 + 7) / 8 = 2 bytes; the unused low bits of the last byte are ignored.
        if ((size + 7) / 8 > quint64(remaining())) {
            fail("header cut short");
            return 0;
        }
        quint64 set = 0;
        quint8 current = 0;
        for (quint64 i = 0; i < size; ++i) {
            if (i % 8 == 0)
                current = byte();
            const bool bit = current & (0x80 >> (i % 8));
            set += bit;
            if (bits)
                bits->push_back(bit);
        }
        return set;
    }

private:
    QByteArray m_bytes;
    int m_at = 0;
    QString m_why;
};

// A group of coders that turns packed streams into one main output, which holds the contents of
// subStreams files one after another. Further outputs only feed other coders. subStreams stays 1
// when the archive gives no counts.
struct Folder
{
    QByteArray coderId;    // of the first coder; a packed header has only one
    QByteArray properties; // of the first coder
    quint64 coders = 0;
    quint64 outStreams = 0;
    quint64 mainOut = 0;     // the output no other coder takes
    quint64 packStreams = 0;
    qint64 mainSize = 0;
    qint64 largestSize = 0;
    bool hasCrc = false;
    quint32 crc = 0;
    quint64 subStreams = 1;
};

// packPosition is relative to the end of the start header. subStreams is the total over all
// folders, added up at the end of readStreams().
struct Streams
{
    qint64 packPosition = 0;
    std::vector<qint64> packSizes;
    std::vector<Folder> folders;
    quint64 subStreams = 0;
};

// Reads which of count streams have a digest, and the digests.
bool readDigests(Cursor &c, quint64 count, std::vector<Folder> *folders = nullptr)
{
    // A non-zero byte means that every stream has a digest and no bit list follows. With folders
    // null the digests are read just to move the cursor past them; otherwise it must hold at least
    // count entries.
    const bool allDefined = c.byte() != 0;
    std::vector<bool> defined;
    if (!allDefined)
        c.setBits(count, &defined);
    for (quint64 i = 0; i < count && !c.failed(); ++i) {
        if (!allDefined && !defined[i])
            continue;
        const quint32 crc = quint32(c.fixed(4));
        if (folders) {
            (*folders)[i].hasCrc = true;
            (*folders)[i].crc = crc;
        }
    }
    return !c.failed();
}

// Reads position and count, then sections up to kEnd. For a count above zero, a missing size list
// or a second one leaves packSizes with the wrong length and fails the check after the loop.
bool readPackInfo(Cursor &c, Streams &streams)
{
    streams.packPosition = c.size();
    const quint64 count = c.count();
    for (;;) {
        const quint8 id = c.byte();
        if (c.failed())
            return false;
        if (id == kEnd)
            break;
        if (id == kSize) {
            for (quint64 i = 0; i < count && !c.failed(); ++i)
                streams.packSizes.push_back(c.size());
        } else if (id == kCrc) {
            readDigests(c, count);
        } else {
            return c.fail("unknown pack information");
        }
    }
    if (streams.packSizes.size() != count)
        return c.fail("pack sizes missing");
    return !c.failed();
}

// Reads a folder's coders and how they are connected, and derives from this how many packed
// streams the folder takes and which output is the final one. Inputs and outputs are numbered
// across all its coders in order.
bool readFolder(Cursor &c, Folder &folder)
{
    folder.coders = c.number();
    if (folder.coders == 0 || folder.coders > kMaxCoders)
        return c.fail("bad number of coders");
    quint64 inStreams = 0;
    for (quint64 i = 0; i < folder.coders && !c.failed(); ++i) {
        // The low four bits are the length of the coder id, 0x10 announces stream counts and 0x20
        // properties. Without 0x10 a coder has one input and one output.
        const quint8 flags = c.byte();
        if (flags & 0xc0)
            return c.fail("unknown coder flags");
        const QByteArray id = c.bytes(flags & 0x0f);
        quint64 in = 1;
        quint64 out = 1;
        if (flags & 0x10) {
            in = c.number();
            out = c.number();
            if (in > kMaxCoderStreams || out > kMaxCoderStreams)
                return c.fail("bad number of coder streams");
        }
        QByteArray properties;
        if (flags & 0x20)
            properties = c.bytes(c.count());
        if (i == 0) {
            folder.coderId = id;
            folder.properties = properties;
        }
        inStreams += in;
        folder.outStreams += out;
    }
    if (c.failed())
        return false;
    // Keeps bindPairs from wrapping below zero and leaves at least one input for a packed stream.
    if (folder.outStreams == 0 || inStreams < folder.outStreams)
        return c.fail("bad coder streams");
    // Every output but one feeds an input; each is bound at most once.
    const quint64 bindPairs = folder.outStreams - 1;
    std::vector<bool> inBound(inStreams);
    std::vector<bool> outBound(folder.outStreams);
    for (quint64 i = 0; i < bindPairs && !c.failed(); ++i) {
        const quint64 in = c.number();
        const quint64 out = c.number();
        if (in >= inStreams || out >= folder.outStreams || inBound[in] || outBound[out])
            return c.fail("bad coder binding");
        inBound[in] = true;
        outBound[out] = true;
    }
    // Inputs that no coder feeds come from the file. Two simple coders in a chain have 2 inputs
    // and 1 binding, so 2 - 1 = 1 packed stream.
    folder.packStreams = inStreams - bindPairs;
    // With a single packed stream the format leaves out the index, as only one input is unbound.
    // With several, marking each input makes a repeated one fail, as does one fed by a coder.
    if (folder.packStreams > 1) {
        for (quint64 i = 0; i < folder.packStreams && !c.failed(); ++i) {
            const quint64 in = c.number();
            if (in >= inStreams || inBound[in])
                return c.fail("bad packed stream");
            inBound[in] = true;
        }
    }
    // Unless the cursor has failed, outStreams - 1 different outputs are marked by now, so find()
    // meets the one that is left.
    folder.mainOut = quint64(std::find(outBound.begin(), outBound.end(), false) - outBound.begin());
    return !c.failed();
}

// All folders come first, then the sizes of all their outputs, then optional digests. If reading
// the folders fails, the next byte reads as 0 and is refused, so readDigests() is reached only
// with count folders in place.
bool readUnpackInfo(Cursor &c, Streams &streams)
{
    if (c.byte() != kFolder)
        return c.fail("folders missing");
    const quint64 count = c.count();
    if (c.byte() != 0)
        return c.fail("folders kept elsewhere");
    for (quint64 i = 0; i < count && !c.failed(); ++i) {
        streams.folders.emplace_back();
        readFolder(c, streams.folders.back());
    }
    if (c.byte() != kCodersUnpackSize)
        return c.fail("unpack sizes missing");
    for (Folder &folder : streams.folders) {
        for (quint64 out = 0; out < folder.outStreams && !c.failed(); ++out) {
            const qint64 size = c.size();
            // Takes in the outputs between coders too, which can be larger than the final one.
            folder.largestSize = std::max(folder.largestSize, size);
            if (out == folder.mainOut)
                folder.mainSize = size;
        }
    }
    for (;;) {
        const quint8 id = c.byte();
        if (c.failed() || id == kEnd)
            break;
        if (id != kCrc)
            return c.fail("unknown folder information");
        readDigests(c, count, &streams.folders);
    }
    return !c.failed();
}

// Splits each folder's main output into files: optional counts, then sizes, then digests. It
// relies on mainSize and hasCrc, so readUnpackInfo() has to run before it.
bool readSubStreamsInfo(Cursor &c, Streams &streams)
{
    quint8 id = c.byte();
    if (id == kNumUnpackStream) {
        for (Folder &folder : streams.folders)
            folder.subStreams = c.count();
        id = c.byte();
    }
    // A folder with one file and a known digest does not repeat it here. One such folder and one
    // with 3 files leave 0 + 3 = 3 digests to read.
    quint64 digests = 0;
    for (const Folder &folder : streams.folders)
        digests += folder.subStreams == 1 && folder.hasCrc ? 0 : folder.subStreams;
    if (id == kSize) {
        // All but the last of a folder's files; the last takes the rest.
        for (const Folder &folder : streams.folders) {
            // A folder of 3 files lists 2 sizes. With a mainSize of 100, sizes of 40 and 70 add up
            // to 110 and are refused, as nothing could be left for the last file.
            qint64 sum = 0;
            for (quint64 i = 1; i < folder.subStreams && !c.failed(); ++i) {
                sum = saturatedSum(sum, c.size());
                if (sum > folder.mainSize)
                    return c.fail("file sizes larger than their folder");
            }
        }
        id = c.byte();
    } else {
        // Sizes may be left out only when no folder holds more than one file, since a single file
        // takes all of mainSize.
        for (const Folder &folder : streams.folders)
            if (folder.subStreams > 1)
                return c.fail("file sizes missing");
    }
    while (!c.failed() && id != kEnd) {
        if (id != kCrc)
            return c.fail("unknown file stream information");
        readDigests(c, digests);
        id = c.byte();
    }
    return !c.failed();
}

bool readStreams(Cursor &c, Streams &streams)
{
    // The three sections are optional, but their order is fixed: one that comes out of order is
    // left as an unknown id at the end.
    quint8 id = c.byte();
    bool hasPackInfo = false;
    if (id == kPackInfo) {
        hasPackInfo = readPackInfo(c, streams);
        id = c.byte();
    }
    if (id == kUnpackInfo) {
        readUnpackInfo(c, streams);
        id = c.byte();
    }
    if (id == kSubStreamsInfo) {
        readSubStreamsInfo(c, streams);
        id = c.byte();
    }
    // One test covers all three sections, since the cursor remembers a failure in any of them.
    if (c.failed())
        return false;
    if (id != kEnd)
        return c.fail("unknown stream information");
    // A folder that takes 1 packed stream and one that takes 4 need exactly 5 pack sizes; without
    // folders there may be none.
    quint64 packStreams = 0;
    for (const Folder &folder : streams.folders) {
        packStreams += folder.packStreams;
        streams.subStreams += folder.subStreams;
    }
    if (!streams.folders.empty() && !hasPackInfo)
        return c.fail("pack information missing");
    if (packStreams != streams.packSizes.size())
        return c.fail("folders and packed streams disagree");
    return true;
}

// Counts the files that have content. Each property states its length, so those other than the
// empty stream list are skipped unread.
bool readFilesInfo(Cursor &c, quint64 *nonEmpty)
{
    const quint64 files = c.count();
    quint64 empty = 0;
    for (;;) {
        const quint8 id = c.byte();
        if (c.failed() || id == kEnd)
            break;
        const quint64 size = c.number();
        if (size > quint64(c.remaining()))
            return c.fail("header cut short");
        if (id == kEmptyStream) {
            if ((files + 7) / 8 > size)
                return c.fail("empty stream list cut short");
            // At most files bits are counted, so the subtraction at the end cannot wrap. What is
            // left of the property is skipped so that the next id is read from the right place.
            empty = c.setBits(files);
            c.skip(size - (files + 7) / 8);
        } else {
            c.skip(size);
        }
    }
    *nonEmpty = files - empty;
    return !c.failed();
}

// The header proper; *streams gets its main streams.
bool readHeader(Cursor &c, Streams &streams)
{
    if (c.byte() != kHeader)
        return c.fail("unknown header");
    quint8 id = c.byte();
    // Each property is an id, a length and that many bytes; a zero id ends the list.
    if (id == kArchiveProperties) {
        while (!c.failed() && c.byte() != kEnd)
            c.skip(c.number());
        id = c.byte();
    }
    if (id == kAdditionalStreamsInfo)
        return c.fail("additional streams are not supported");
    if (id == kMainStreamsInfo) {
        readStreams(c, streams);
        id = c.byte();
    }
    quint64 nonEmptyFiles = 0;
    if (id == kFilesInfo) {
        readFilesInfo(c, &nonEmptyFiles);
        id = c.byte();
    }
    if (c.failed())
        return false;
    if (id != kEnd)
        return c.fail("unknown header information");
    // 5 files of which 2 are empty need 3 streams over all folders. Without a file section the
    // expected number is 0.
    if (nonEmptyFiles != streams.subStreams)
        return c.fail("files and streams disagree");
    return true;
}

// Reads exactly size bytes at an absolute offset in the file; a short read counts as a failure.
bool readAt(QFile &file, qint64 at, qint64 size, QByteArray *bytes)
{
    if (!file.seek(at))
        return false;
    *bytes = file.read(size);
    return bytes->size() == size;
}

// Decodes the one LZMA or LZMA2 packed stream of a packed header, no
// larger than it says and no larger than maxHeader.
bool decodeHeader(const Folder &folder, const QByteArray &packed, QByteArray *header, QString *why)
{
    // The second entry ends liblzma's filter chain. LZMA_VLI_UNKNOWN left in the first marks a
    // method that is not handled.
    lzma_filter filters[2] = {{LZMA_VLI_UNKNOWN, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (folder.coderId == kLzmaId)
        filters[0].id = LZMA_FILTER_LZMA1;
    else if (folder.coderId == kLzma2Id)
        filters[0].id = LZMA_FILTER_LZMA2;
    if (folder.coders != 1 || filters[0].id == LZMA_VLI_UNKNOWN) {
        *why = QStringLiteral("header packed with an unsupported method");
        return false;
    }
    // On success liblzma allocates the options; as no allocator is passed, they are released with
    // free() below.
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t *>(folder.properties.constData()),
                               size_t(folder.properties.size()))
        != LZMA_OK) {
        *why = QStringLiteral("bad header coder properties");
        return false;
    }
    // The dictionary is allocated whole up front, and never needs to be
    // larger than what it decodes to.
    auto *options = static_cast<lzma_options_lzma *>(filters[0].options);
    // With a stated dictionary of 64 MiB and a mainSize of 20000, the dictionary becomes 20000
    // bytes. A very small mainSize is raised to LZMA_DICT_SIZE_MIN, and a stated size below both
    // is kept.
    options->dict_size = std::min<uint32_t>(options->dict_size,
                                            std::max<uint32_t>(uint32_t(folder.mainSize), LZMA_DICT_SIZE_MIN));
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    // Freed before the result is tested, so that both outcomes release the options.
    free(filters[0].options);
    if (started != LZMA_OK) {
        *why = QStringLiteral("bad header coder properties");
        return false;
    }
    stream.next_in = reinterpret_cast<const uint8_t *>(packed.constData());
    stream.avail_in = size_t(packed.size());
    // Grows with what actually comes out, up to the size it claims: LZMA
    // without an end mark knows no other end.
    header->clear();
    char chunk[64 * 1024];
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK && header->size() < folder.mainSize) {
        // For a mainSize of 100000 the first round offers 65536 bytes and, once those are filled,
        // the second offers 34464, so the output cannot pass the stated size.
        const size_t room = size_t(std::min<qint64>(sizeof chunk, folder.mainSize - header->size()));
        stream.next_out = reinterpret_cast<uint8_t *>(chunk);
        stream.avail_out = room;
        ret = lzma_code(&stream, LZMA_FINISH);
        const size_t got = room - stream.avail_out;
        // All input was handed over at once, so a round without output will not be followed by a
        // better one; making it an error ends the loop.
        if (got == 0 && ret == LZMA_OK)
            ret = LZMA_BUF_ERROR;
        header->append(chunk, int(got));
    }
    lzma_end(&stream);
    // LZMA1 without an end mark stops at the size; LZMA2 ends on its own.
    if ((ret != LZMA_OK && ret != LZMA_STREAM_END) || header->size() != folder.mainSize) {
        *why = QStringLiteral("packed header broken");
        return false;
    }
    if (folder.hasCrc
        && lzma_crc32(reinterpret_cast<const uint8_t *>(header->constData()), size_t(header->size()), 0) != folder.crc) {
        *why = QStringLiteral("packed header fails its checksum");
        return false;
    }
    return true;
}

// Where the packed streams lie must be inside the file, before the header.
bool packedWithin(const Streams &streams, qint64 end, qint64 *packed)
{
    // *packed is set even when the result is false. The limits are subtracted from end because
    // total may already be kMax and adding to it could overflow. With end at 1032 there is room
    // for 1000 bytes; a position of 200 leaves 800, so a total of 900 is refused.
    qint64 total = 0;
    for (qint64 size : streams.packSizes)
        total = saturatedSum(total, size);
    *packed = total;
    return streams.packPosition <= end - kSignatureHeaderSize
        && total <= end - kSignatureHeaderSize - streams.packPosition;
}

} // namespace

// Fills *sizes, which must not be null, and returns true; otherwise returns false with the reason
// in *error, if given. *sizes is untouched until the start header has passed its checksum, and may
// be only partly filled after a later failure.
bool SevenZipSizes::read(const QString &archivePath, SevenZipSizes *sizes, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open: ") + file.errorString());
    QByteArray start;
    if (!readAt(file, 0, kSignatureHeaderSize, &start))
        return fail(QStringLiteral("cut short before its headers"));
    if (memcmp(start.constData(), kSignature, sizeof kSignature) != 0)
        return fail(QStringLiteral("no 7z signature"));
    // After the 6 signature bytes come 2 version bytes and a 4-byte checksum over the 20 bytes
    // from byte 12 on: header offset (8), header size (8) and header checksum (4).
    Cursor signature(start.mid(6));
    if (signature.byte() != 0)
        return fail(QStringLiteral("unknown 7z version"));
    signature.byte();
    const quint32 startCrc = quint32(signature.fixed(4));
    if (lzma_crc32(reinterpret_cast<const uint8_t *>(start.constData()) + 12, 20, 0) != startCrc)
        return fail(QStringLiteral("start header fails its checksum"));
    const quint64 offset = signature.fixed(8);
    const quint64 size = signature.fixed(8);
    const quint32 headerCrc = quint32(signature.fixed(4));

    *sizes = SevenZipSizes();
    // An archive without files has no header at all.
    if (size == 0 && offset == 0)
        return true;
    // The offset is compared first so that the subtraction for the size cannot wrap. The casts to
    // qint64 further down rely on both values lying within the file.
    const qint64 headerSpace = file.size() - kSignatureHeaderSize;
    if (offset > quint64(headerSpace) || size > quint64(headerSpace) - offset)
        return fail(QStringLiteral("header lies past the end of the file"));
    if (qint64(size) > maxHeader)
        return fail(QStringLiteral("header larger than %1 bytes").arg(maxHeader));
    // This is where the header begins, and so the end of the area that packed streams may occupy.
    const qint64 headerEnd = kSignatureHeaderSize + qint64(offset);
    QByteArray bytes;
    if (!readAt(file, headerEnd, qint64(size), &bytes))
        return fail(QStringLiteral("cannot read the header"));
    if (lzma_crc32(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(size), 0) != headerCrc)
        return fail(QStringLiteral("header fails its checksum"));

    if (!bytes.isEmpty() && quint8(bytes.at(0)) == kEncodedHeader) {
        // A packed header is described by the same stream information as file data, so
        // readStreams() can read it once the leading id is taken.
        Cursor c(bytes);
        c.byte();
        Streams streams;
        if (!readStreams(c, streams))
            return fail(c.why());
        qint64 packed = 0;
        if (streams.folders.size() != 1 || streams.packSizes.size() != 1 || !packedWithin(streams, headerEnd, &packed))
            return fail(QStringLiteral("bad packed header"));
        const Folder &folder = streams.folders.front();
        // Both sizes are only what the archive states, so they are checked before memory is spent
        // on them.
        if (packed > maxHeader || folder.mainSize > maxHeader)
            return fail(QStringLiteral("packed header larger than %1 bytes").arg(maxHeader));
        QByteArray packedHeader;
        if (!readAt(file, kSignatureHeaderSize + streams.packPosition, packed, &packedHeader))
            return fail(QStringLiteral("cannot read the header"));
        QString why;
        if (!decodeHeader(folder, packedHeader, &bytes, &why))
            return fail(why);
    }

    // The header proper; a packed header holds this one, never another
    // packed one.
    Cursor c(bytes);
    Streams streams;
    // A header of no bytes, stored or decoded, fails here on its first read.
    if (!readHeader(c, streams))
        return fail(c.why());
    if (!packedWithin(streams, headerEnd, &sizes->packed))
        return fail(QStringLiteral("packed streams lie past the end of the file"));
    // Each folder counts with its largest output: one with outputs of 10 MB and 1 KB adds 10 MB,
    // even when the smaller one is the final result. The sum stops at kMax.
    for (const Folder &folder : streams.folders)
        sizes->unpacked = saturatedSum(sizes->unpacked, folder.largestSize);
    return true;
}
