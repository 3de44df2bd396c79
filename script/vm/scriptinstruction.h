#pragma once

#include "core/values/scriptvariant.h"
#include "script/vm/instructionoperands.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ByteStream;
class Scope;

// One instruction of a bytecode module. Only the opcode and the operands go
// into the bytecode stream; the position, scope and texts serve the editor
// and the compile driver while the module is in memory. Kept small (a
// compile holds several per statement, a linked module one beside its
// decoded entry): the opcode and the position in eight bytes, the operands
// compact, the two texts, which few instructions have, out of line together
// with the scope, so that the others hold the scope alone in the same eight
// bytes.
class ScriptInstruction
{
public:
    // The opcode in the stream's range, a signed byte.
    std::int32_t opcode : 8;
    // The source position; -1 for none. setPosition keeps a part past its
    // field's range as the largest the field holds.
    std::int32_t line : 24;
    std::int32_t column : 20;
    std::int32_t block : 12;
    InstructionOperands operands;

    static constexpr std::int32_t maxLine = (1 << 23) - 1;
    static constexpr std::int32_t maxColumn = (1 << 19) - 1;
    static constexpr std::int32_t maxBlock = (1 << 11) - 1;

    ScriptInstruction() : opcode(0), line(-1), column(-1), block(-1) {}
    explicit ScriptInstruction(std::int32_t op, const std::vector<ScriptVariant> &args = {});
    ScriptInstruction(std::int32_t op, InstructionOperands args);
    ScriptInstruction(const ScriptInstruction &other);
    ScriptInstruction(ScriptInstruction &&other) noexcept
        : opcode(other.opcode), line(other.line), column(other.column), block(other.block),
          operands(std::move(other.operands)), scopeOrTexts_(std::exchange(other.scopeOrTexts_, Address()))
    {
    }
    ScriptInstruction &operator=(const ScriptInstruction &other);
    ScriptInstruction &operator=(ScriptInstruction &&other) noexcept;
    ~ScriptInstruction()
    {
        if (scopeOrTexts_ & textsBit)
            dropTexts();
    }

    // Each part below -1 taken as -1, past its field's largest as that.
    void setPosition(std::int32_t blockIndex, std::int32_t lineNumber, std::int32_t columnNumber);

    // The symbol-table scope current when the instruction was generated;
    // owned by the symbol table, valid until its next reset.
    const Scope *scope() const;
    void setScope(const Scope *s);

    // A label defined here ("__start", a routine's link name, or the
    // generator's own "__break"/"__continue" markers); empty for none.
    const std::string &label() const;
    void setLabel(const std::string &text);
    // The link name of a CALL or CALLX callee, resolved by the driver.
    const std::string &callTarget() const;
    void setCallTarget(const std::string &text);

    // Operand i read as a 32-bit integer; 0 when absent.
    std::int32_t operandInt(std::size_t i) const;
    // A PUSH's value (operand 0), or the empty value when it has none. The
    // machine keeps its address: the operand is held whole from then on.
    const ScriptVariant &pushValue() const;

    // The one-line listing text; with labels the PUSH value carries its type
    // and the label and call-target texts follow.
    std::string toText(bool labels) const;

    void writeToByteStream(ByteStream &stream) const;
    // False when the record is cut short or an operand cannot be decoded.
    bool readFromByteStream(ByteStream &stream);

private:
    struct Texts
    {
        const Scope *scope = nullptr;
        std::string label;
        std::string callTarget;
    };
    // Set in scopeOrTexts_ when it holds the address of Texts, not a scope
    // (both are allocated, so their low bit is free).
    static constexpr std::uintptr_t textsBit = 1;
    const Texts *textsOrNull() const
    {
        return scopeOrTexts_ & textsBit ? reinterpret_cast<const Texts *>(scopeOrTexts_ & ~textsBit) : nullptr;
    }
    Texts &texts();
    void dropTexts();

    // An address in two four-byte halves, so that the instruction is
    // four-byte aligned: its operands and this then take 28 bytes, not 32.
    struct Address
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        Address() = default;
        Address(std::uintptr_t v) : low(static_cast<std::uint32_t>(v)), high(static_cast<std::uint32_t>(v >> 32)) {}
        operator std::uintptr_t() const { return low | static_cast<std::uintptr_t>(high) << 32; }
    };
    // The scope's address, or the texts' (with textsBit) that hold it.
    Address scopeOrTexts_;
};
