/*
 * Moves typed values, raw bytes and strings between the program and a ByteBuffer in a selectable
 * byte order. setByteOrder cuts the mode into one index per value width; the get and put calls
 * hand theirs to getOrdered and putOrdered, which ask the buffer for a pointer, copy through
 * copyOrdered and only then move the position. Blocks and strings are built on those calls. The
 * failure flag lives in the buffer, not here, and failed() reports the one for reads.
 */
#include "core/io/bytestream.h"

#include <atomic>
#include <cstring>

namespace {

// Written once during static start-up (or by a program's own start-up) and
// read by every stream made without a mode.
std::atomic<int> defaultMode{ByteStream::BigEndian};

// Byte i of the stream is byte (i XOR index) of the little-endian host value.
// index 0 is a plain copy and index width-1 a full reversal; the other
// indexes (mixed orders) go byte by byte.
template <std::size_t W> inline void copyOrdered(char *dst, const char *src, unsigned index)
{
    if (index == 0) {
        std::memcpy(dst, src, W);
    } else if (index == W - 1) {
        // The bytes go through a local integer with memcpy because neither pointer need be aligned
        // for the type.
        if constexpr (W == 2) {
            std::uint16_t v;
            std::memcpy(&v, src, 2);
            v = __builtin_bswap16(v);
            std::memcpy(dst, &v, 2);
        } else if constexpr (W == 4) {
            std::uint32_t v;
            std::memcpy(&v, src, 4);
            v = __builtin_bswap32(v);
            std::memcpy(dst, &v, 4);
        } else if constexpr (W == 8) {
            std::uint64_t v;
            std::memcpy(&v, src, 8);
            v = __builtin_bswap64(v);
            std::memcpy(dst, &v, 8);
        }
    } else {
        // With W 4 and index 1, stream bytes 0, 1, 2, 3 take host bytes 1, 0, 3, 2. XOR with the
        // same index undoes itself, so one function serves both reading and writing.
        for (unsigned i = 0; i < W; ++i)
            dst[i] = src[i ^ (index & (W - 1))];
    }
}

} // namespace

// The float calls copy sizeof(T) bytes and use the 4-byte and 8-byte indexes, so other widths
// would break the stored layout.
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE 754 widths expected");

int ByteStream::defaultByteOrder()
{
    // Relaxed order is enough: the mode is a single value and no other data are published through
    // it.
    return defaultMode.load(std::memory_order_relaxed);
}

void ByteStream::setDefaultByteOrder(int mode)
{
    // The mask keeps the three swap flags, so 15 is stored as 7.
    defaultMode.store(mode & 7, std::memory_order_relaxed);
}

ByteStream::ByteStream(ByteBuffer *buffer) : ByteStream(buffer, defaultByteOrder())
{
}

ByteStream::ByteStream(ByteBuffer *buffer, int mode)
{
    if (!buffer) {
        // The cast selects the vector constructor; a bare nullptr would fit the char pointer
        // constructors equally well and not compile.
        buffer = new ByteBuffer(static_cast<std::vector<char> *>(nullptr));
        ownsBuffer_ = true;
    }
    buffer_ = buffer;
    setByteOrder(mode);
}

ByteStream::~ByteStream()
{
    if (ownsBuffer_)
        delete buffer_;
}

void ByteStream::setByteOrder(int mode)
{
    // Each width keeps only the flags that act inside it. Mode 7 gives 1, 3 and 7, a full reversal
    // at every width; mode 6 gives 0, 2 and 6, so 16-bit values stay little-endian.
    index2_ = static_cast<std::uint8_t>(mode & 1);
    index4_ = static_cast<std::uint8_t>(mode & 3);
    index8_ = static_cast<std::uint8_t>(mode & 7);
    indexFloat_ = static_cast<std::uint8_t>(mode & 3);
    indexDouble_ = static_cast<std::uint8_t>(mode & 7);
}

template <typename T> ByteStream &ByteStream::getOrdered(T &v, unsigned index)
{
    // A short read leaves the position where it was, so a narrower read can still deliver its
    // value afterwards, although the failure flag stays set.
    const char *p = buffer_->readPointer(sizeof(T));
    if (!p)
        return *this;
    char host[sizeof(T)];
    copyOrdered<sizeof(T)>(host, p, index);
    std::memcpy(&v, host, sizeof(T));
    buffer_->skip(sizeof(T));
    return *this;
}

template <typename T> ByteStream &ByteStream::putOrdered(T v, unsigned index)
{
    // Making room may reallocate the vector, so pointers obtained from the buffer earlier, such as
    // a block from getBlock, must not be used after a put.
    char *p = buffer_->writePointer(sizeof(T));
    if (!p)
        return *this;
    char host[sizeof(T)];
    std::memcpy(host, &v, sizeof(T));
    copyOrdered<sizeof(T)>(p, host, index);
    buffer_->advanceWrite(sizeof(T));
    return *this;
}

ByteStream &ByteStream::get8(std::uint8_t &v) { return getOrdered(v, 0); }
ByteStream &ByteStream::get8(std::int8_t &v) { return getOrdered(v, 0); }
ByteStream &ByteStream::get8(char &v) { return getOrdered(v, 0); }
ByteStream &ByteStream::get16(std::uint16_t &v) { return getOrdered(v, index2_); }
ByteStream &ByteStream::get16(std::int16_t &v) { return getOrdered(v, index2_); }
ByteStream &ByteStream::get32(std::uint32_t &v) { return getOrdered(v, index4_); }
ByteStream &ByteStream::get32(std::int32_t &v) { return getOrdered(v, index4_); }
ByteStream &ByteStream::get64(std::uint64_t &v) { return getOrdered(v, index8_); }
ByteStream &ByteStream::get64(std::int64_t &v) { return getOrdered(v, index8_); }
ByteStream &ByteStream::getFloat(float &v) { return getOrdered(v, indexFloat_); }
ByteStream &ByteStream::getDouble(double &v) { return getOrdered(v, indexDouble_); }

namespace {

// The type of the member pointer picks the right overload, for example among the three get8 forms.
template <typename T> T readValue(ByteStream &s, ByteStream &(ByteStream::*get)(T &))
{
    // A failed get leaves v alone, so this start value is what the returning forms give after a
    // failure.
    T v = 0;
    (s.*get)(v);
    return v;
}

} // namespace

std::uint8_t ByteStream::readU8() { return readValue<std::uint8_t>(*this, &ByteStream::get8); }
std::uint16_t ByteStream::readU16() { return readValue<std::uint16_t>(*this, &ByteStream::get16); }
std::uint32_t ByteStream::readU32() { return readValue<std::uint32_t>(*this, &ByteStream::get32); }
std::uint64_t ByteStream::readU64() { return readValue<std::uint64_t>(*this, &ByteStream::get64); }
float ByteStream::readFloat() { return readValue<float>(*this, &ByteStream::getFloat); }
double ByteStream::readDouble() { return readValue<double>(*this, &ByteStream::getDouble); }

ByteStream &ByteStream::put8(std::uint8_t v) { return putOrdered(v, 0); }
ByteStream &ByteStream::put16(std::uint16_t v) { return putOrdered(v, index2_); }
ByteStream &ByteStream::put32(std::uint32_t v) { return putOrdered(v, index4_); }
ByteStream &ByteStream::put64(std::uint64_t v) { return putOrdered(v, index8_); }
ByteStream &ByteStream::putFloat(float v) { return putOrdered(v, indexFloat_); }
ByteStream &ByteStream::putDouble(double v) { return putOrdered(v, indexDouble_); }

ByteStream &ByteStream::putBytes(const void *bytes, std::size_t length)
{
    // Returning here also lets an empty block come with a null pointer, which memcpy must not be
    // given.
    if (length == 0)
        return *this;
    if (char *p = buffer_->writePointer(static_cast<std::ptrdiff_t>(length))) {
        std::memcpy(p, bytes, length);
        buffer_->advanceWrite(static_cast<std::ptrdiff_t>(length));
        return *this;
    }
    // Memory that cannot grow takes what fits, byte by byte.
    const auto *b = static_cast<const std::uint8_t *>(bytes);
    for (std::size_t i = 0; i < length; ++i)
        put8(b[i]);
    return *this;
}

void ByteStream::patch32(std::uint32_t v, std::ptrdiff_t offset)
{
    // The last four bytes are still allowed: with 8 bytes of data, offset 4 passes and offset 5
    // does not.
    if (offset < 0 || offset + 4 > buffer_->size())
        return;
    char host[4];
    std::memcpy(host, &v, 4);
    copyOrdered<4>(buffer_->data() + offset, host, index4_);
}

bool ByteStream::getBlock(const char *&block, std::uint32_t &length, int lengthWidth)
{
    // A length that is not all there ends the block; an earlier failure of
    // the stream (the flag is sticky) does not stop reading what remains.
    const std::ptrdiff_t width = lengthWidth == 1 ? 1 : lengthWidth == 2 ? 2 : 4;
    if (!buffer_->readPointer(width))
        return false;
    std::uint32_t n = 0;
    if (lengthWidth == 1) {
        std::uint8_t v = 0;
        get8(v);
        n = v;
    } else if (lengthWidth == 2) {
        std::uint16_t v = 0;
        get16(v);
        n = v;
    } else {
        get32(n);
    }
    // The length field has already been read here. If the body is too short the position stays
    // behind that field, so a caller who wants to try again must restore the offset itself.
    const char *p = buffer_->readPointer(static_cast<std::ptrdiff_t>(n));
    if (!p)
        return false;
    block = p;
    length = n;
    buffer_->skip(static_cast<std::ptrdiff_t>(n));
    // When the flag was set before the call, block and length are filled in and the position has
    // moved, yet the result is false.
    return !failed();
}

bool ByteStream::readString(std::string &text, int lengthWidth, bool countsNul)
{
    const char *block = nullptr;
    std::uint32_t length = 0;
    if (!getBlock(block, length, lengthWidth))
        return false;
    // A counted NUL makes 1 the smallest valid length; with 0 the subtraction below would wrap
    // around to a huge size.
    if (countsNul && length == 0)
        return false;
    text.assign(block, length - (countsNul ? 1 : 0));
    return !failed();
}

void ByteStream::putLength(std::uint32_t length, int lengthWidth)
{
    if (lengthWidth == 1)
        put8(static_cast<std::uint8_t>(length));
    else if (lengthWidth == 2)
        put16(static_cast<std::uint16_t>(length));
    else
        put32(length);
}

bool ByteStream::writeString(const std::string &text, int lengthWidth, bool countsNul)
{
    // The text "abc" with width 4 and a counted NUL is written as length 4, the three letters and
    // a zero byte.
    putLength(static_cast<std::uint32_t>(text.size() + (countsNul ? 1 : 0)), lengthWidth);
    putBytes(text.data(), text.size());
    if (countsNul)
        put8(0);
    return !failed();
}

bool ByteStream::readCString(std::string &text)
{
    if (failed())
        return false;
    std::ptrdiff_t left = buffer_->readable();
    // Nothing remains, so require(1) sets the failure flag and returns false.
    if (left <= 0)
        return buffer_->require(1);
    const char *p = buffer_->readPointer(left);
    const void *nul = std::memchr(p, 0, static_cast<std::size_t>(left));
    if (!nul) {
        text.append(p, static_cast<std::size_t>(left));
        buffer_->skip(left + 1); // stops at the end and fails the stream
        return false;
    }
    // n counts the bytes before the NUL; the skip of n + 1 also passes the NUL, so the next read
    // starts after it.
    std::size_t n = static_cast<const char *>(nul) - p;
    text.append(p, n);
    buffer_->skip(static_cast<std::ptrdiff_t>(n + 1));
    return !failed();
}

bool ByteStream::writeCString(const char *text, bool withNul)
{
    // A null text adds no bytes but still gets its NUL when one is asked for.
    if (text)
        putBytes(text, std::strlen(text));
    if (withNul)
        put8(0);
    return true;
}

bool ByteStream::writeCString(const std::string &text, bool withNul)
{
    return writeCString(text.c_str(), withNul);
}
