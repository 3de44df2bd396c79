#pragma once

#include "core/values/scriptvariant.h"

#include <cstdint>
#include <string>
#include <vector>

class ByteStream;
class Scope;

// One instruction of a bytecode module. Only the opcode and the operands go
// into the bytecode stream; the position, scope and texts serve the editor
// and the compile driver while the module is in memory.
class ScriptInstruction
{
public:
    std::int32_t opcode = 0;
    std::vector<ScriptVariant> operands;
    std::int32_t column = -1;
    std::int32_t line = -1;
    std::int32_t block = -1;
    // The symbol-table scope current when the instruction was generated;
    // owned by the symbol table, valid until its next reset.
    const Scope *scope = nullptr;
    // A label defined here ("__start", a routine's link name, or the
    // generator's own "__break"/"__continue" markers).
    std::string label;
    // The link name of a CALL or CALLX callee, resolved by the driver.
    std::string callTarget;

    ScriptInstruction() = default;
    explicit ScriptInstruction(std::int32_t op, std::vector<ScriptVariant> args = {})
        : opcode(op), operands(std::move(args)) {}

    // Operand i read as a 32-bit integer; 0 when absent.
    std::int32_t operandInt(std::size_t i) const;

    // The one-line listing text; with labels the PUSH value carries its type
    // and the label and call-target texts follow.
    std::string toText(bool labels) const;

    void writeToByteStream(ByteStream &stream) const;
    // False when the record is cut short or an operand cannot be decoded.
    bool readFromByteStream(ByteStream &stream);
};
