#pragma once

#include "core/io/bytebuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A byte-order mode is three swap flags: bit 0 swaps the bytes of each 16-bit
// pair, bit 1 the 16-bit halves of each 32-bit group, bit 2 the 32-bit halves
// of an eight-byte value. Mode 0 is the host's little-endian order, mode 7
// big-endian for every width: the only mode the system's formats use.
constexpr int byteOrderMode(int swapBytes, int swapWords, int swapDwords)
{
    return (swapBytes & 1) | ((swapWords & 1) << 1) | ((swapDwords & 1) << 2);
}

// Typed reads and writes at the positions of a ByteBuffer in a chosen byte
// order. Reads past the end leave their target unchanged and set the
// buffer's sticky failure flag; nothing throws. Streams over one buffer share
// the flag. One stream belongs to one thread at a time.
class ByteStream
{
public:
    static constexpr int LittleEndian = 0;
    static constexpr int BigEndian = 7;

    // The process-wide mode that streams made without one use; 7 from
    // static start-up on.
    static int defaultByteOrder();
    static void setDefaultByteOrder(int mode);

    // Over `buffer`, or over a new owned buffer on a new owned vector.
    explicit ByteStream(ByteBuffer *buffer = nullptr);
    ByteStream(ByteBuffer *buffer, int mode);
    ~ByteStream();

    ByteStream(const ByteStream &) = delete;
    ByteStream &operator=(const ByteStream &) = delete;

    void setByteOrder(int mode);
    int byteOrder() const { return index8_; }
    ByteBuffer *buffer() const { return buffer_; }

    ByteStream &get8(std::uint8_t &v);
    ByteStream &get8(std::int8_t &v);
    ByteStream &get8(char &v);
    ByteStream &get16(std::uint16_t &v);
    ByteStream &get16(std::int16_t &v);
    ByteStream &get32(std::uint32_t &v);
    ByteStream &get32(std::int32_t &v);
    ByteStream &get64(std::uint64_t &v);
    ByteStream &get64(std::int64_t &v);
    ByteStream &getFloat(float &v);
    ByteStream &getDouble(double &v);

    // Returning forms; 0 after a failed read (look at failed()).
    std::uint8_t readU8();
    std::uint16_t readU16();
    std::uint32_t readU32();
    std::uint64_t readU64();
    float readFloat();
    double readDouble();

    // Writes grow the data as needed; over memory that cannot grow, a write
    // that does not fit writes nothing.
    ByteStream &put8(std::uint8_t v);
    ByteStream &put16(std::uint16_t v);
    ByteStream &put32(std::uint32_t v);
    ByteStream &put64(std::uint64_t v);
    ByteStream &putFloat(float v);
    ByteStream &putDouble(double v);
    // Raw bytes as they are, no byte order.
    ByteStream &putBytes(const void *bytes, std::size_t length);

    // Overwrites four bytes at `offset` in the four-byte order without moving
    // the write position (fills in a length after the body). Nothing happens
    // when offset + 4 lies outside the data.
    void patch32(std::uint32_t v, std::ptrdiff_t offset);

    void skip(std::ptrdiff_t n) { buffer_->skip(n); }
    void rewind() { buffer_->resetRead(); }
    bool failed() const { return buffer_->readFailed(); }

    // Reads a length of 1 byte (lengthWidth 1), 2 bytes (2) or 4 bytes (any
    // other value, unsigned) and hands out a pointer to that many following
    // bytes, moving past them. A length past the end fails the stream.
    bool getBlock(const char *&block, std::uint32_t &length, int lengthWidth = 4);

    // Strings with a length field; with countsNul the length counts a NUL
    // written after the bytes. The system's formats use width 4 with NUL.
    bool readString(std::string &text, int lengthWidth = 4, bool countsNul = true);
    bool writeString(const std::string &text, int lengthWidth = 4, bool countsNul = true);

    // NUL-ended strings. Reading appends to `text` (not emptied first) up to a
    // NUL or the end of the data; false when no NUL was found.
    bool readCString(std::string &text);
    // Writes the bytes up to the first NUL, then a NUL when withNul is set.
    bool writeCString(const char *text, bool withNul = true);
    bool writeCString(const std::string &text, bool withNul = true);

private:
    template <typename T> ByteStream &getOrdered(T &v, unsigned index);
    template <typename T> ByteStream &putOrdered(T v, unsigned index);
    void putLength(std::uint32_t length, int lengthWidth);

    ByteBuffer *buffer_ = nullptr;
    std::uint8_t index2_ = 0;
    std::uint8_t index4_ = 0;
    std::uint8_t index8_ = 0;
    std::uint8_t indexFloat_ = 0;
    std::uint8_t indexDouble_ = 0;
    bool ownsBuffer_ = false;
};
