#pragma once

#include <QChar>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

class QIODevice;
class QString;

// A growing byte buffer for the document writers. Texts go in as UTF-8,
// encoded straight from their UTF-16 units (plain, quoted the YAML way or
// quoted the JSON way), so a writer builds no temporary string per scalar.
// Lone surrogates become '?', as QString::toUtf8 makes them.
class Utf8Buffer
{
public:
    Utf8Buffer() = default;
    ~Utf8Buffer() { std::free(data_); }
    Utf8Buffer(const Utf8Buffer &) = delete;
    Utf8Buffer &operator=(const Utf8Buffer &) = delete;

    const char *data() const { return data_; }
    std::size_t size() const { return size_; }
    char *at(std::size_t offset) { return data_ + offset; }
    // Empties the buffer and keeps its room.
    void clear() { size_ = 0; }

    // With a drain set, spillIfFull hands the bytes to it a block at a
    // time, so a large document is never held whole nor copied as the
    // buffer grows. Called between values only.
    void setDrain(QIODevice *device) { drain_ = device; }
    void spillIfFull()
    {
        if (drain_ && size_ >= kBlock)
            spill();
    }
    // Hands what the buffer holds to the drain; false once a write failed.
    bool spill();

    void append(char c)
    {
        if (size_ == capacity_)
            grow(1);
        data_[size_++] = c;
    }
    void append(const char *bytes, std::size_t length)
    {
        reserveMore(length);
        std::memcpy(data_ + size_, bytes, length);
        size_ += length;
    }
    // Room for `length` more bytes, counted in at once; the caller fills it.
    char *extend(std::size_t length)
    {
        reserveMore(length);
        char *out = data_ + size_;
        size_ += length;
        return out;
    }
    template <std::size_t N>
    void appendLiteral(const char (&text)[N])
    {
        append(text, N - 1);
    }
    // Two blanks per level.
    void appendIndent(int level);
    void appendInt(std::int64_t value);
    // A finite double in the text QString::number(value, 'g',
    // QLocale::FloatingPointShortest) gives it: the shortest digits that
    // read back the same, in decimal or exponent form, whichever is
    // shorter (decimal on a tie), zero without a sign. False, and nothing
    // appended, for infinities and NaN.
    bool appendDouble(double value);
    // Moves the bytes from offset on by `by` bytes towards the end, leaving
    // a gap there for a header whose width is known only afterwards.
    void openGap(std::size_t offset, std::size_t by);

    void appendUtf8(const QChar *text, int length);
    void appendUtf8(const QString &text);
    // The YAML form: bare when the text is 1 to 24 of [0-9A-Za-z_], else
    // in double quotes with \\ \" \r \n escaped.
    void appendYamlQuoted(const QString &text);
    // The JSON form: always quoted, with JSON's escapes.
    void appendJsonQuoted(const QString &text);

private:
    void reserveMore(std::size_t more)
    {
        if (capacity_ - size_ < more)
            grow(more);
    }
    void grow(std::size_t more);
    // appendUtf8 once the room is reserved: runs of ASCII in blocks, the
    // other units one at a time.
    void appendUtf8Runs(const QChar *text, int length);
    // Appends one unit that is not ASCII (and, for a surrogate pair, the
    // unit after it); returns how many units it took.
    int appendWide(const QChar *text, int index, int length);
    // Between double quotes: units from 0x80 up as UTF-8, except U+FEFF as
    // markEscape when one is given (six bytes); the others as escape writes
    // them (at most bytesPerUnit bytes each, at least six with markEscape).
    template <typename Escape>
    void appendQuoted(const QString &text, std::size_t bytesPerUnit, Escape escape,
                      const char *markEscape = nullptr);

    static constexpr std::size_t kBlock = 64 * 1024;

    char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    QIODevice *drain_ = nullptr;
    bool drainFailed_ = false;
};
