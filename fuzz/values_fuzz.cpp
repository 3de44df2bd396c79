// Fuzzes the value byte-form reader and the byte stream's readers: any input
// must decode without a crash or undefined behaviour, and a value that
// decoded must survive a write and a second read unchanged in its bytes.

#include "core/io/bytestream.h"
#include "core/values/scriptvariant.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<char> encode(const ScriptVariant &v)
{
    // The vector is cut to the size the buffer reports, so comparing two encodings compares
    // nothing but written bytes.
    std::vector<char> out;
    ByteBuffer b(&out);
    ByteStream s(&b, ByteStream::BigEndian);
    v.writeToByteStream(s);
    out.resize(static_cast<std::size_t>(b.size()));
    return out;
}

// The results are thrown away: what counts is that each conversion returns or throws
// std::domain_error. Another exception type escapes and ends the run as a crash. It is also called
// when decoding failed, so a value left by a failed read has to withstand the same calls.
void exerciseValue(const ScriptVariant &v)
{
    try {
        (void)v.toText(true, true);
        (void)v.toString();
        (void)v.toInt64();
        (void)v.toUInt8();
        (void)v.toDouble();
        (void)v.toBool();
        ScriptVariant copy = v;
        copy.convertTo(SVT_STRING);
        (void)(copy == v);
    } catch (const std::domain_error &) {
        // Pointers read from bytes designate no container.
    }
}

void checkRoundTrip(const ScriptVariant &v)
{
    std::vector<char> first = encode(v);
    // The two string types are left out of the size check; for the others byteSize() must equal
    // the number of bytes written.
    if (v.type() != SVT_STRING && v.type() != SVT_STRING_CHAR &&
        v.byteSize() != first.size())
        std::abort();
    std::vector<char> input = first;
    ByteBuffer b(&input);
    ByteStream s(&b, ByteStream::BigEndian);
    ScriptVariant again;
    // The second read must also use up its input: a byte left over means writer and reader
    // disagree on the length.
    if (!again.readFromByteStream(s) || s.failed() || b.readable() != 0)
        std::abort();
    if (encode(again) != first)
        std::abort();
}

void exerciseStreamReaders(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    // The first byte steers, the rest is read. With 26 the stream gets 26 & 7 = 2 and the readers
    // start at 26 >> 3 = 3, so round 0 calls readU16 and round 1 readU32.
    ByteBuffer b(reinterpret_cast<const char *>(data) + 1, reinterpret_cast<const char *>(data) + size);
    ByteStream s(&b, data[0] & 7);
    std::string text;
    const char *block = nullptr;
    std::uint32_t length = 0;
    // The cap of 64 rounds is needed because the rewind in the default case can make bytes
    // readable again.
    for (int round = 0; round < 64 && b.readable() > 0; ++round) {
        switch (((data[0] >> 3) + round) & 7) {
        case 0: s.readString(text, 1 + round % 4, round % 2 == 0); break;
        case 1: s.readCString(text); break;
        case 2: s.getBlock(block, length, 1 + round % 4); break;
        case 3: s.readU16(); break;
        case 4: s.readU32(); break;
        case 5: s.readU64(); break;
        case 6: s.readDouble(); break;
        default: s.rewind(); s.skip(round); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<char> input(data, data + size);
    ByteBuffer b(&input);
    ByteStream s(&b, ByteStream::BigEndian);
    ScriptVariant v;
    bool ok = v.readFromByteStream(s);
    exerciseValue(v);
    if (ok && !s.failed())
        checkRoundTrip(v);
    exerciseStreamReaders(data, size);
    return 0;
}
