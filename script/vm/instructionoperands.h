#pragma once

#include "core/values/scriptvariant.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ByteStream;

// The operands of one instruction, compact: a compile holds some fifteen of
// them per statement. Up to four live inline; a plain scalar (a bool or
// number that owns nothing, tag 0 to 10, changed flag clear) is kept as its
// tag and eight bytes, anything else as a whole ScriptVariant out of line.
// More than four operands (only a foreign byte stream has them) all live in
// one vector out of line.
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
    bool plainAt(std::size_t i, std::uint8_t &tag, std::uint64_t &bits) const;
    // Appends an operand as plainAt gave it; not past the inline count.
    void pushPlain(std::uint8_t tag, std::uint64_t bits);
    // Appends an int32 operand as push_back of an int32 value stores it,
    // without making the value; not past the inline count.
    void pushInt32(std::int32_t v) { pushPlain(SVT_INT32, static_cast<std::uint32_t>(v)); }

private:
    static constexpr std::uint8_t wholeTag = 0xff;
    union Slot {
        std::uint64_t bits;
        ScriptVariant *value;
        std::vector<ScriptVariant> *many;
    };

    bool spilled() const { return size_ > inlineCount; }
    void destroy();
    void copyFrom(const InstructionOperands &other);
    void store(std::size_t i, const ScriptVariant &value);
    // Moves the operands out of line, next after them.
    void spill(const ScriptVariant &next);

    std::uint8_t size_ = 0;
    // Read as whole() turns an inline scalar into a held value.
    mutable std::uint8_t tags_[inlineCount] = {};
    mutable Slot slots_[inlineCount] = {};
};
