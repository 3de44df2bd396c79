/*
 * Puts 7z archives together from bytes and checks that unpackArchive() and readArchive() accept
 * the good ones and refuse the others for the expected reason. Most tests start from an archive
 * made by K7Zip, take it apart with split(), and rebuild it through sevenZip() or
 * withLzmaHeader(). Those set the checksums right, so a false count or size inside the header gets
 * past the checksum tests and reaches the code that parses it. expectRefused() then puts the same
 * bytes through both functions.
 */
#include "apps/repository/packagearchive.h"
#include "apps/repository/sevenzipsizes.h"
#include "apps/repository/tests/archivetestsupport.h"
#include "testsupport/heapwatch.h"
#include "testsupport/tempfolder.h"

#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <lzma.h>

namespace {

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Lowest byte first: 0x1234 in two bytes gives 34 12. The width must not exceed 8, since a shift
// by 64 bits or more is undefined.
QByteArray littleEndian(quint64 value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

quint32 crc(const QByteArray &bytes)
{
    return lzma_crc32(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), 0);
}

// The header number form: one byte below 0x80, else 0xff and eight bytes.
QByteArray number(quint64 value)
{
    // 5 becomes the single byte 05, and 4096 becomes ff 00 10 followed by six zero bytes. The long
    // form holds the full 64 bits, which the tests with huge counts need.
    return value < 0x80 ? QByteArray(1, char(value)) : QByteArray(1, '\xff') + littleEndian(value, 8);
}

// A 7z archive of the packed streams and the header after them, with
// right checksums.
QByteArray sevenZip(const QByteArray &packed, const QByteArray &header)
{
    // The first field is the header's offset, counted from the end of the 32-byte start. The
    // header comes right after the packed data, so the offset equals the size of that data.
    const QByteArray start = littleEndian(quint64(packed.size()), 8) + littleEndian(quint64(header.size()), 8)
        + littleEndian(crc(header), 4);
    // Signature and version take 8 bytes, the checksum 4 and the fields 20, which makes the 32
    // bytes that other offsets here count from.
    return fromHex("377abcaf271c0004") + littleEndian(crc(start), 4) + start + packed + header;
}

// Runs a raw LZMA coder over all of input.
QByteArray runRaw(lzma_ret (*start)(lzma_stream *, const lzma_filter *), const lzma_filter *filters,
                  const QByteArray &input)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(start(&stream, filters), LZMA_OK);
    // One call has to finish the whole job, so output that does not fit in this 1 MiB fails the
    // check for the stream's end.
    QByteArray out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<const uint8_t *>(input.constData());
    stream.avail_in = size_t(input.size());
    stream.next_out = reinterpret_cast<uint8_t *>(out.data());
    stream.avail_out = size_t(out.size());
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    out.truncate(out.size() - int(stream.avail_out));
    lzma_end(&stream);
    return out;
}

// An archive as K7Zip writes it: the data, then the header packed with
// LZMA2, then a header that says where that lies.
struct Parts
{
    QByteArray packed; // the files' data
    QByteArray header; // the header proper, unpacked
};

Parts split(const QByteArray &archive)
{
    Parts parts;
    // The offset field sits at byte 12, after the signature, version and checksum, and counts from
    // byte 32.
    const qint64 headerAt = 32 + qint64(qFromLittleEndian<quint64>(archive.constData() + 12));
    const QByteArray next = archive.mid(int(headerAt));
    // 17 06 <where the packed header starts> ...
    EXPECT_EQ(next.left(2), fromHex("1706"));
    const quint8 first = quint8(next.at(2));
    // A first byte below 0x80 is the value itself. Otherwise its low six bits go above the next
    // byte: 81 20 gives (1 << 8) | 0x20, which is 288.
    int at = first;
    if (first & 0x80) {
        // Sizes below 16 KiB take one more byte.
        EXPECT_EQ(first & 0xc0, 0x80);
        at = ((first & 0x3f) << 8) | quint8(next.at(3));
    }
    parts.packed = archive.mid(32, at);
    // The packed header fills the gap between the files' data and the last header, so its length
    // follows from the two positions.
    const QByteArray packedHeader = archive.mid(32 + at, int(headerAt) - 32 - at);
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // A raw stream does not name its own filters, so the decoder has to be told them.
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const QByteArray out = runRaw(lzma_raw_decoder, filters, packedHeader);
    parts.header = out;
    return parts;
}

// The header packed with LZMA (not LZMA2) after the data, and the header
// that says so; unpackSize stands for the size it claims to unpack to.
QByteArray withLzmaHeader(const Parts &parts, const QByteArray &header, qint64 unpackSize = -1)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5];
    EXPECT_EQ(lzma_properties_encode(&filters[0], properties), LZMA_OK);
    const QByteArray packedHeader = runRaw(lzma_raw_encoder, filters, header);
    // The packed header's position is the size of the files' data, as it is joined on right behind
    // them. The checksum is that of the unpacked header, so passing unpackSize makes that size the
    // one false field.
    const QByteArray next = fromHex("1706") + number(quint64(parts.packed.size())) + fromHex("0109")
        + number(quint64(packedHeader.size())) + fromHex("00070b0100012303010105")
        + QByteArray(reinterpret_cast<const char *>(properties), 5) + fromHex("0c")
        + number(quint64(unpackSize < 0 ? header.size() : unpackSize)) + fromHex("0a01")
        + littleEndian(crc(header), 4) + fromHex("0000");
    return sevenZip(parts.packed + packedHeader, next);
}

// A plain header for one LZMA2 folder, by default of one file "f".
QByteArray oneFolderHeader(quint64 packSize, quint64 unpackSize, const QByteArray &subStreams = QByteArray(),
                           const QByteArray &files = fromHex("050111050066000000"))
{
    // Both sizes are written as given, without a look at any data, so a caller can claim what it
    // likes. subStreams and files are spliced in whole, which lets a case break just that part.
    return fromHex("010406000109") + number(packSize) + fromHex("00070b010001212101180c") + number(unpackSize)
        + fromHex("00") + subStreams + fromHex("00") + files + fromHex("0000");
}


// Gives each test a fresh source folder with a binary file, a text file and an empty one, the last
// having an entry but no data.
class SevenZipHeadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = q(folder.file("source"));
        // The length is passed because the text holds a zero byte, at which a plain C string would
        // end after "MZ".
        writeFile(source + "/bin/a.dll", QByteArray("MZ\0\x01\xff binary", 12));
        writeFile(source + "/readme.txt", "read me\n");
        writeFile(source + "/empty.txt", QByteArray());
    }

    QByteArray made(const QStringList &names)
    {
        const QString archive = q(folder.file("made.7z"));
        EXPECT_TRUE(makeArchive(archive, source, names, 2));
        return readFile(archive);
    }

    // Refused, for why, by both functions, with nothing left behind.
    void expectRefused(const QString &name, const QByteArray &bytes, const char *why,
                       const ArchiveLimits &limits = ArchiveLimits())
    {
        const QString archive = q(folder.file(name.toStdString()));
        writeFile(archive, bytes);
        // Every call uses the same target, so a folder left behind by one refusal would also fail
        // the calls after it.
        const QString target = q(folder.file("target"));
        QString error;
        EXPECT_FALSE(unpackArchive(archive, target, nullptr, limits, &error)) << name.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(why))) << name.toStdString() << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target)) << name.toStdString();
        QMap<QString, QByteArray> contents;
        // Cleared so that the reason given by the first function cannot satisfy the check on the
        // second.
        error.clear();
        EXPECT_FALSE(readArchive(archive, contents, limits, &error)) << name.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(why))) << name.toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(contents.isEmpty()) << name.toStdString();
    }

    TempFolder folder;
    QString source;
};

TEST_F(SevenZipHeadersTest, PlainAndLzmaOrLzma2PackedHeadersAreReadAndUnpackAsBefore)
{
    const QStringList names{"bin/a.dll", "readme.txt", "empty.txt"};
    const QByteArray byK7Zip = made(names);
    const Parts parts = split(byK7Zip);
    // 0x01 opens a plain header and 0x17 a packed one, so this confirms that split() really
    // unpacked it before the bytes are used again.
    ASSERT_EQ(quint8(parts.header.at(0)), 0x01);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"lzma2.7z", byK7Zip},
        {"plain.7z", sevenZip(parts.packed, parts.header)},
        {"lzma.7z", withLzmaHeader(parts, parts.header)},
        {"nofiles.7z", sevenZip(QByteArray(), QByteArray())},
    };
    for (const auto &c : cases) {
        const QString archive = q(folder.file(c.name));
        writeFile(archive, c.bytes);
        const bool none = QLatin1String(c.name) == QLatin1String("nofiles.7z");
        const QString target = q(folder.file(std::string("into-") + c.name));
        QStringList written;
        QString why;
        EXPECT_TRUE(unpackArchive(archive, target, &written, smallLimits(), &why)) << c.name << why.toStdString();
        written.sort();
        EXPECT_EQ(written, none ? QStringList() : QStringList({"bin/a.dll", "empty.txt", "readme.txt"})) << c.name;
        QMap<QString, QByteArray> contents;
        EXPECT_TRUE(readArchive(archive, contents, smallLimits())) << c.name;
        if (!none) {
            EXPECT_EQ(readFile(target + "/bin/a.dll"), readFile(source + "/bin/a.dll")) << c.name;
            EXPECT_EQ(contents.value("readme.txt"), "read me\n") << c.name;
        }
    }
}

TEST_F(SevenZipHeadersTest, BombsAreRefusedFromTheirHeadersBeforeK7ZipOpensThem)
{
    writeFile(source + "/zeros.bin", QByteArray(512 * 1024, '\0'));
    const QByteArray byK7Zip = made({"readme.txt", "zeros.bin"});
    const QString archive = q(folder.file("bomb.7z"));
    writeFile(archive, byK7Zip);
    const QString target = q(folder.file("target"));
    {
#if defined(__SANITIZE_ADDRESS__)
        // Refused before K7Zip, which would hold the unpacked data.
        HeapWatch memory;
#endif
        QString why;
        EXPECT_FALSE(unpackArchive(archive, target, nullptr, smallLimits(), &why));
        EXPECT_TRUE(why.contains("times its own size")) << why.toStdString();
        QMap<QString, QByteArray> contents;
        why.clear();
        EXPECT_FALSE(readArchive(archive, contents, smallLimits(), &why));
        EXPECT_TRUE(why.contains("times its own size")) << why.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
#if defined(__SANITIZE_ADDRESS__)
        // zeros.bin alone unpacks to 512 KiB, four times this bound, so holding its contents would
        // show.
        EXPECT_LT(memory.largestBytes(), 128u * 1024);
#endif
    }
    {
#if defined(__SANITIZE_ADDRESS__)
        HeapWatch memory;
#endif
        // Within the limits it unpacks, and K7Zip's memory shows.
        ArchiveLimits roomy = smallLimits();
        // 512 KiB divided by 100000 is a little over 5 bytes, and the start of an archive alone
        // takes 32, so the ratio can no longer be what refuses it.
        roomy.maxRatio = 100000;
        const QString roomyTarget = q(folder.file("roomy"));
        EXPECT_TRUE(unpackArchive(archive, roomyTarget, nullptr, roomy));
        EXPECT_EQ(QFileInfo(roomyTarget + "/zeros.bin").size(), 512 * 1024);
#if defined(__SANITIZE_ADDRESS__)
        // The counterpart of the bound above: it proves that the watch does see memory taken while
        // unpacking.
        EXPECT_GE(memory.largestBytes(), 512u * 1024);
#endif
    }
    // K7Zip would hold it all in memory: unpacking obeys the memory bound
    // too, however roomy the bound on what is written.
    ArchiveLimits littleMemory = smallLimits();
    littleMemory.maxRatio = 100000;
    littleMemory.maxUnpackedSize = 64 * 1024 * 1024;
    // With the other two bounds opened wide, this is the one left to refuse the 512 KiB of zeros.
    littleMemory.maxInMemory = 256 * 1024;
    expectRefused("past-memory.7z", byK7Zip, "it unpacks to more than ", littleMemory);
    const Parts parts = split(byK7Zip);
    expectRefused("bomb-lzma.7z", withLzmaHeader(parts, parts.header), "times its own size", smallLimits());
    // Ones that claim far more than the default limit and than memory
    // holds, with data that could never give it.
    expectRefused("huge.7z", sevenZip(QByteArray(4096, '\x5a'), oneFolderHeader(4096, Q_UINT64_C(1) << 40)),
                  "it unpacks to more than ");
    // All 64 bits set is more than a signed 64-bit size can hold, so it has to be refused as a
    // number. The 1 << 40 before it does fit and fails on the limit instead.
    expectRefused("past-range.7z", sevenZip(QByteArray(4096, '\x5a'), oneFolderHeader(4096, ~Q_UINT64_C(0))),
                  "size out of range");
}

TEST_F(SevenZipHeadersTest, CutArchivesAreRefusedAtEveryLength)
{
    const QByteArray byK7Zip = made({"bin/a.dll", "readme.txt", "empty.txt"});
    const Parts parts = split(byK7Zip);
    for (const QByteArray &whole : {byK7Zip, sevenZip(parts.packed, parts.header), withLzmaHeader(parts, parts.header)}) {
        // Lengths 0 and 16 end inside the 32-byte start, and 32 leaves the start whole with
        // nothing after it. Longer cuts still lose the end of the header, which is the last thing
        // in the file.
        for (int size = 0; size < whole.size(); size += 16)
            expectRefused(QStringLiteral("cut-%1.7z").arg(size), whole.left(size), "its 7z headers cannot be read");
        // Steps of 16 can miss the cut that loses a single byte, so it is tried on its own.
        expectRefused("cut-last.7z", whole.left(whole.size() - 1), "its 7z headers cannot be read");
    }
}

TEST_F(SevenZipHeadersTest, BrokenHeadersAreRefusedWithTheReason)
{
    const QByteArray byK7Zip = made({"bin/a.dll", "readme.txt", "empty.txt"});
    const Parts parts = split(byK7Zip);
    const QByteArray data = parts.packed;
    auto flipped = [](QByteArray bytes, int at) {
        bytes[at] = char(bytes.at(at) ^ 0x01);
        return bytes;
    };
    // The start header rewritten with its checksum set right.
    auto withStart = [](QByteArray bytes, quint64 offset, quint64 size) {
        // Bytes 28 to 31 hold the checksum of the header itself. They are carried over, so only
        // the offset and size change.
        const QByteArray start = littleEndian(offset, 8) + littleEndian(size, 8) + bytes.mid(28, 4);
        bytes.replace(12, 20, start);
        // Comes after the fields are in place and covers them. Without it each such case would
        // stop at the start header's checksum and not reach the range checks.
        bytes.replace(8, 4, littleEndian(crc(start), 4));
        return bytes;
    };
    // Still positive as a signed 64-bit number, so it tests the comparisons with the file and
    // header sizes, not the range of the number.
    const quint64 huge = Q_UINT64_C(1) << 62;
    // From here on byK7Zip holds the header that points to a packed one. Packing that again gives
    // the "packed-twice" case, where unpacking yields one more packed header and must be refused,
    // not followed.
    const int headerAt = 32 + int(qFromLittleEndian<quint64>(byK7Zip.constData() + 12));
    const QByteArray plain = sevenZip(data, parts.header);
    // The flips hit known places: byte 0 is in the signature, 6 in the version, 8 in the start's
    // checksum and 12 in the offset it covers, so the last two share a reason. Other cases sit
    // just past a bound, such as one packed byte more than the file has, or a header size of
    // maxHeader + 1. In "file-sizes" the first of two files claims 0x11, or 17 bytes, in a folder
    // of 10.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"signature", flipped(byK7Zip, 0), "no 7z signature"},
        {"version", flipped(byK7Zip, 6), "unknown 7z version"},
        {"start-crc", flipped(byK7Zip, 8), "start header fails its checksum"},
        {"next-offset", flipped(byK7Zip, 12), "start header fails its checksum"},
        {"header-crc", flipped(byK7Zip, byK7Zip.size() - 3), "read: header fails its checksum"},
        {"packed-header", flipped(byK7Zip, data.size() + 32 + 8), "packed header"},
        {"header-past-end", withStart(plain, huge, 10), "header lies past the end of the file"},
        {"header-size-past-end", withStart(plain, 0, huge), "header lies past the end of the file"},
        {"pack-streams", sevenZip(data, fromHex("01040600") + number(huge)), "count larger than the header"},
        {"folders", sevenZip(data, fromHex("0104060001096400070b") + number(huge)), "count larger than the header"},
        {"coders", sevenZip(data, fromHex("0104060001096400070b0100") + number(huge)), "bad number of coders"},
        {"coder-properties", sevenZip(data, fromHex("0104060001096400070b0100012121") + number(huge)),
         "count larger than the header"},
        {"coder-streams", sevenZip(data, fromHex("0104060001096400070b0100013121") + number(huge) + fromHex("01")),
         "bad number of coder streams"},
        {"files", sevenZip(QByteArray(), fromHex("0105") + number(huge)), "count larger than the header"},
        {"file-property", sevenZip(QByteArray(), fromHex("01050111") + number(huge)), "header cut short"},
        {"archive-property", sevenZip(QByteArray(), fromHex("01020a") + number(huge)), "header cut short"},
        {"sub-streams", sevenZip(data, oneFolderHeader(quint64(data.size()), 10, fromHex("080d") + number(huge))),
         "count larger than the header"},
        {"file-sizes", sevenZip(data, oneFolderHeader(quint64(data.size()), 10, fromHex("080d020911"))),
         "file sizes larger than their folder"},
        {"files-and-streams", sevenZip(data, oneFolderHeader(quint64(data.size()), 10, QByteArray(), fromHex("0502"))),
         "files and streams disagree"},
        {"packed-past-end", sevenZip(data, oneFolderHeader(quint64(data.size()) + 1, 10)),
         "packed streams lie past the end of the file"},
        {"packed-header-size", withLzmaHeader(parts, parts.header, SevenZipSizes::maxHeader + 1),
         "packed header larger than"},
        {"packed-header-claims-more", withLzmaHeader(parts, parts.header, parts.header.size() + 1),
         "packed header broken"},
        {"packed-twice", withLzmaHeader(parts, byK7Zip.mid(headerAt)), "unknown header"},
        {"additional-streams", sevenZip(data, fromHex("0103")), "additional streams are not supported"},
        {"trailing-id", sevenZip(data, parts.header.left(parts.header.size() - 1) + fromHex("42")),
         "unknown header information"},
    };
    for (const auto &c : cases)
        expectRefused(QLatin1String(c.name) + QLatin1String(".7z"), c.bytes, c.why);
}

} // namespace
