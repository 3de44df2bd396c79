#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A run of bytes with independent read and write positions. The bytes live
// either in a byte vector (one the caller gives, or one the buffer creates
// and owns) or in external memory that the caller keeps alive.
//
// A read that runs past the end sets a sticky failure flag; the flag stays set
// until the read position is reset (resetRead, resetPositions, or a resize
// that sends the read position back to the start). Nothing here throws.
//
// Positions are kept as offsets from the start, so they survive the vector's
// reallocation. One buffer belongs to one thread at a time.
class ByteBuffer
{
public:
    // Over `vector`, or over a new owned empty vector when null. Over a
    // non-empty vector the data are its whole contents; an empty vector is
    // resized to one byte so that data() is a valid address (size stays 0).
    explicit ByteBuffer(std::vector<char> *vector = nullptr);
    // Over external writable memory [start, end); a null `end` means a
    // NUL-terminated text (the NUL is not data). The data cannot grow.
    ByteBuffer(char *start, char *end = nullptr);
    // Over external read-only memory: every write is refused.
    ByteBuffer(const char *start, const char *end = nullptr);
    ~ByteBuffer();

    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;

    // Switches to external memory (see the constructors); an owned vector is
    // released, positions return to the start and the failure flag clears.
    void setExternal(char *start, char *end = nullptr);
    void setExternal(const char *start, const char *end = nullptr);

    std::ptrdiff_t size() const { return size_; }
    char *data() { return start_; }
    const char *data() const { return start_; }
    std::ptrdiff_t readOffset() const { return read_; }
    std::ptrdiff_t writeOffset() const { return write_; }
    std::ptrdiff_t readable() const { return size_ - read_; }
    std::ptrdiff_t writable() const { return size_ - write_; }
    // The vector the buffer works on; null over external memory.
    std::vector<char> *vector() const { return vector_; }

    void resetPositions();
    // Read position to the start; clears the failure flag.
    void resetRead();
    void resetWrite()
    {
        write_ = 0;
        writeFailed_ = false;
    }
    // Positions are kept within [0, size].
    void setReadOffset(std::ptrdiff_t n);
    void setWriteOffset(std::ptrdiff_t n);

    // The read position when at least n bytes remain, else sets the failure
    // flag and gives null. Does not move.
    const char *readPointer(std::ptrdiff_t n)
    {
        if (n < 0 || readable() < n) {
            failed_ = true;
            return nullptr;
        }
        return start_ + read_;
    }
    // Moves the read position by n. A skip past the end stops at the end and
    // sets the failure flag; a negative skip stops at the start.
    void skip(std::ptrdiff_t n)
    {
        if (n >= 0 && n <= readable())
            read_ += n;
        else
            skipOutside(n);
    }
    // Sets the failure flag when fewer than n bytes remain; true while the
    // flag is clear.
    bool require(std::ptrdiff_t n);

    // The write position after making sure n bytes fit between it and the
    // end (the data grow as needed); null when they cannot. Does not move.
    char *writePointer(std::ptrdiff_t n)
    {
        if (!readOnly_ && n >= 0 && writable() >= n)
            return start_ + write_;
        return growForWrite(n);
    }
    // Moves the write position by n, kept within [0, size].
    void advanceWrite(std::ptrdiff_t n)
    {
        if (n >= 0 && n <= writable())
            write_ += n;
        else
            setWriteOffset(write_ + n);
    }

    // Sets the data size. Growing needs a vector. A read position at or
    // beyond the new end, and a write position beyond it, return to the
    // start. False (and nothing changes) for a
    // negative size or a growth without a vector.
    bool resize(std::ptrdiff_t n);
    // Makes the vector hold n bytes (never fewer than the data size);
    // positions keep their offsets. Nothing without a vector.
    void reserve(std::ptrdiff_t n);
    bool clear() { return resize(0); }
    // Drops the first n bytes; positions keep pointing at the same bytes
    // (never before the new start). False for n <= 0.
    bool consume(std::ptrdiff_t n);

    // Bytes consume() has moved to the front so far: what dropping read
    // data cost, for callers that pin that cost down.
    std::int64_t movedBytes() const { return moved_; }

    bool readFailed() const { return failed_; }
    // Set when a write could not get its room (memory that cannot grow);
    // cleared by resetWrite. Reads never look at it.
    bool writeFailed() const { return writeFailed_; }

private:
    void attachExternal(char *start, char *end, bool readOnly);
    void skipOutside(std::ptrdiff_t n);
    char *growForWrite(std::ptrdiff_t n);
    void releaseVector();

    std::vector<char> *vector_ = nullptr;
    char *start_ = nullptr;
    std::ptrdiff_t size_ = 0;
    std::ptrdiff_t read_ = 0;
    std::ptrdiff_t write_ = 0;
    std::int64_t moved_ = 0;
    bool failed_ = false;
    bool writeFailed_ = false;
    bool ownsVector_ = false;
    bool readOnly_ = false;
};
