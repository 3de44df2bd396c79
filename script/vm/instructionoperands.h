#pragma once

#include "core/values/scriptvariant.h"

#include <algorithm>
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
        if (header_ != 0)
            destroy();
    }

    std::size_t size() const { return spilled() ? list()->size() : header_ & countMask; }
    bool empty() const { return size() == 0; }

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
        if (spilled() || i >= size() || tagAt(i) == wholeTag)
            return false;
        tag = tagAt(i);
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
    // How an inline operand's bits are kept (two bits per operand in the
    // header): four bytes zero- or sign-extended, or all eight. A whole
    // value's address takes eight.
    enum Width : std::uint8_t { ZeroExtended = 0, SignExtended = 1, FullWidth = 2 };
    // The header word: the inline count, whether every operand is held out
    // of line (then the list counts them), and per inline operand its
    // width in two bits, its tag in four (a whole value's as 15) and
    // whether it takes eight bytes in one, so that its offset is a count.
    enum : std::uint32_t { countMask = 0x7, spilledBit = 0x8, widthsShift = 4, tagsShift = 12, wideShift = 28 };
    static constexpr std::uint32_t wholeCode = 0xf;
    // One inline operand as it is kept.
    struct Entry
    {
        std::uint8_t tag = 0;
        std::uint8_t width = FullWidth;
        std::uint64_t bits = 0; // or the whole value's address
    };
    using Held = std::vector<std::unique_ptr<ScriptVariant>>;

    bool spilled() const { return header_ & spilledBit; }
    // At most inlineCount, which the bound tells the compiler.
    std::size_t inlineSize() const { return std::min<std::size_t>(header_ & countMask, inlineCount); }
    std::uint8_t tagAt(std::size_t i) const
    {
        const std::uint32_t code = (header_ >> (tagsShift + 4 * i)) & 0xf;
        return code == wholeCode ? wholeTag : static_cast<std::uint8_t>(code);
    }
    std::uint8_t widthAt(std::size_t i) const
    {
        return static_cast<std::uint8_t>((header_ >> (widthsShift + 2 * i)) & 3);
    }
    // The header of `n` inline operands, with their tags and widths.
    static std::uint32_t headerOf(const Entry *entries, std::size_t n)
    {
        std::uint32_t h = static_cast<std::uint32_t>(n);
        for (std::size_t k = 0; k < n; ++k)
            h |= fieldsOf(entries[k], k);
        return h;
    }
    // Entry e's header bits as operand k.
    static std::uint32_t fieldsOf(const Entry &e, std::size_t k)
    {
        const std::uint32_t code = e.tag == wholeTag ? wholeCode : e.tag;
        const std::uint32_t wide = bytesOf(e) == 8 ? 1 : 0;
        return static_cast<std::uint32_t>(e.width) << (widthsShift + 2 * k) | code << (tagsShift + 4 * k) |
               wide << (wideShift + k);
    }
    // The out-of-line list, whose address the inline bytes hold.
    Held *list() const
    {
        Held *l = nullptr;
        std::memcpy(&l, bytes_, sizeof l);
        return l;
    }
    void setList(Held *l) const
    {
        std::memcpy(bytes_, &l, sizeof l);
        header_ = spilledBit;
    }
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
        // The wide ones before i counted by a table of the sixteen nibbles.
        const std::uint32_t wide = (header_ >> wideShift) & ((1u << i) - 1);
        return 4 * (i + static_cast<std::size_t>((0x4332322132212110ull >> (4 * wide)) & 0xf));
    }
    Entry entry(std::size_t i) const
    {
        Entry e;
        e.tag = tagAt(i);
        e.width = widthAt(i);
        const std::uint8_t *at = bytes_ + offset(i);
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
        const std::size_t n = inlineSize();
        const std::size_t used = offset(n);
        const std::size_t bytes = bytesOf(e);
        if (spilled() || n >= inlineCount || used + bytes > inlineBytes)
            return false;
        put(used, e);
        header_ = (header_ & ~countMask) | static_cast<std::uint32_t>(n + 1) | fieldsOf(e, n);
        return true;
    }
    // Writes the entry's bits at `at`, the low bytes first.
    void put(std::size_t at, const Entry &e) const
    {
        if (bytesOf(e) == 4)
            std::memcpy(bytes_ + at, &e.bits, 4);
        else
            std::memcpy(bytes_ + at, &e.bits, 8);
    }
    void pushPlainOutOfLine(std::uint8_t tag, std::uint64_t bits);
    // Holds the `n` entries whole, listed out of line: a held value keeps
    // its address. Entry `fresh`, when held, is a new value freed if this
    // throws.
    void moveOutOfLine(const Entry *entries, std::size_t n, std::size_t fresh) const;

    // Read as whole() turns an inline scalar into a held value, which may
    // move every operand out of line. Four-byte aligned, so that an
    // instruction holds them in twenty bytes.
    mutable std::uint32_t header_ = 0;
    mutable std::uint8_t bytes_[inlineBytes] = {};
};
