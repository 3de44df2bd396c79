#pragma once

#include "core/values/scriptvariant.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

class ByteStream;

// The operands of one instruction, compact: a compile holds some fifteen of
// them per statement, and a linked module one set per instruction. Up to
// four live inline in sixteen bytes: a plain scalar (a bool or number that
// owns nothing, tag 0 to 10, changed flag clear) as its tag and four bytes
// where its bits are a 32-bit number zero- or sign-extended, else eight;
// anything else as a whole ScriptVariant out of line, its address taking
// eight. Operands that do not fit, or more than four (only a foreign byte
// stream has them), are all held whole, listed in one vector out of line.
//
// Every read gives back exactly the value that was stored: the same tag,
// the same scalar bits, so the byte form and the listing text do not change.
// whole(i) hands out a stable reference (the machine keeps a PUSH value's
// address); an operand read that way is kept whole from then on.
class InstructionOperands
{
public:
    static constexpr std::size_t inlineCount = 4;

    InstructionOperands() = default;
    explicit InstructionOperands(const std::vector<ScriptVariant> &values);
    InstructionOperands(std::initializer_list<ScriptVariant> values);
    InstructionOperands(const InstructionOperands &other);
    InstructionOperands(InstructionOperands &&other) noexcept;
    InstructionOperands &operator=(const InstructionOperands &other);
    InstructionOperands &operator=(InstructionOperands &&other) noexcept;
    // Inline: most instructions die moved from, with nothing to free.
    ~InstructionOperands()
    {
        if (size_ != 0)
            destroy();
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // A copy of operand i; const so that an assignment to it does not
    // compile (use set()).
    const ScriptVariant operator[](std::size_t i) const;
    // Operand i as toInt32() reads it, without building a value for an
    // int32 operand.
    std::int32_t toInt32(std::size_t i) const;
    // Operand i held whole, its address stable until the operand changes.
    const ScriptVariant &whole(std::size_t i) const;

    void set(std::size_t i, const ScriptVariant &value);
    void push_back(const ScriptVariant &value);
    // New operands are undefined values.
    void resize(std::size_t n);
    void clear();

    void writeToByteStream(ByteStream &stream, std::size_t count) const;

    // Operand i as the tag and bits it is kept in, for a packed copy of the
    // code; false when it is not kept so (held whole, or among many).
    bool plainAt(std::size_t i, std::uint8_t &tag, std::uint64_t &bits) const
    {
        if (many_ || i >= size_ || tags_[i] == wholeTag)
            return false;
        tag = tags_[i];
        bits = entry(i).bits;
        return true;
    }
    // Appends an operand as plainAt gave it; not past the inline count (it
    // may still go out of line with the others when their bits do not fit).
    void pushPlain(std::uint8_t tag, std::uint64_t bits)
    {
        if (tag == wholeTag || !place(plainEntry(tag, bits)))
            pushPlainOutOfLine(tag, bits);
    }
    // Appends an int32 operand as push_back of an int32 value stores it,
    // without making the value; not past the inline count.
    void pushInt32(std::int32_t v) { pushPlain(SVT_INT32, static_cast<std::uint32_t>(v)); }

private:
    static constexpr std::uint8_t wholeTag = 0xff;
    static constexpr std::size_t inlineBytes = 16;
    // How an inline operand's bits are kept (two bits per operand in
    // widths_): four bytes zero- or sign-extended, or all eight. A whole
    // value's address takes eight.
    enum Width : std::uint8_t { ZeroExtended = 0, SignExtended = 1, FullWidth = 2 };
    // One inline operand as it is kept.
    struct Entry
    {
        std::uint8_t tag = 0;
        std::uint8_t width = FullWidth;
        std::uint64_t bits = 0; // or the whole value's address
    };

    bool spilled() const { return many_; }
    void destroy();
    void copyFrom(const InstructionOperands &other);
    static Entry plainEntry(std::uint8_t tag, std::uint64_t bits)
    {
        Entry e;
        e.tag = tag;
        e.bits = bits;
        if (bits >> 32 == 0)
            e.width = ZeroExtended;
        else if (bits == static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(bits))))
            e.width = SignExtended;
        return e;
    }
    static Entry entryOf(const ScriptVariant &value);
    static std::size_t bytesOf(const Entry &e) { return e.tag != wholeTag && e.width != FullWidth ? 4 : 8; }
    std::size_t offset(std::size_t i) const
    {
        std::size_t at = 0;
        for (std::size_t k = 0; k < i; ++k)
            at += tags_[k] != wholeTag && ((widths_ >> (2 * k)) & 3) != FullWidth ? 4 : 8;
        return at;
    }
    Entry entry(std::size_t i) const
    {
        Entry e;
        e.tag = tags_[i];
        e.width = static_cast<std::uint8_t>((widths_ >> (2 * i)) & 3);
        const std::uint8_t *at = storage_.bytes + offset(i);
        if (bytesOf(e) == 8) {
            std::memcpy(&e.bits, at, 8);
            return e;
        }
        std::uint32_t low = 0;
        std::memcpy(&low, at, 4);
        e.bits = e.width == SignExtended ? static_cast<std::uint64_t>(static_cast<std::int32_t>(low)) : low;
        return e;
    }
    ScriptVariant *held(std::size_t i) const { return reinterpret_cast<ScriptVariant *>(entry(i).bits); }
    // Lays out `n` entries inline; false when they do not fit.
    bool layOut(const Entry *entries, std::size_t n) const;
    // Operand i kept as `e` instead, or `e` after the others: laid out
    // again, or every operand moved out of line when they no longer fit
    // (past four they never do).
    void replace(std::size_t i, const Entry &e) const;
    void append(const Entry &e);
    // Puts `e` inline after the others; false, with nothing changed, when
    // it does not fit there.
    bool place(const Entry &e)
    {
        const std::size_t bytes = bytesOf(e);
        if (many_ || size_ >= inlineCount || used_ + bytes > inlineBytes)
            return false;
        tags_[size_] = e.tag;
        widths_ = static_cast<std::uint8_t>(widths_ | (e.width << (2 * size_)));
        put(used_, e);
        used_ = static_cast<std::uint8_t>(used_ + bytes);
        ++size_;
        return true;
    }
    // Writes the entry's bits at `at`, the low bytes first.
    void put(std::size_t at, const Entry &e) const
    {
        if (bytesOf(e) == 4)
            std::memcpy(storage_.bytes + at, &e.bits, 4);
        else
            std::memcpy(storage_.bytes + at, &e.bits, 8);
    }
    void pushPlainOutOfLine(std::uint8_t tag, std::uint64_t bits);
    // Holds the `n` entries whole, listed out of line: a held value keeps
    // its address. Entry `fresh`, when held, is a new value freed if this
    // throws.
    void moveOutOfLine(const Entry *entries, std::size_t n, std::size_t fresh) const;
    using Held = std::vector<std::unique_ptr<ScriptVariant>>;

    std::uint8_t size_ = 0;
    // Read as whole() turns an inline scalar into a held value, which may
    // move every operand out of line.
    mutable bool many_ = false;
    mutable std::uint8_t widths_ = 0;
    mutable std::uint8_t used_ = 0; // the inline bytes taken
    mutable std::uint8_t tags_[inlineCount] = {};
    union Storage {
        std::uint8_t bytes[inlineBytes];
        Held *many;
    };
    mutable Storage storage_ = {};
};
