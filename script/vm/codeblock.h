#pragma once

#include "script/vm/scriptinstruction.h"

#include <cstdint>
#include <vector>

class Scope;

// A fragment of machine code under construction. Every instruction made
// through the block is stamped with the block's source position and scope;
// the block is the only place that builds operands, so the operand tags set
// here are the ones the bytecode stream carries (a different tag changes the
// module's hex text). Jumps are relative, so blocks move into one another
// without relocation; the only symbolic references are the "__break" and
// "__continue" markers and the call-target texts.
//
// A value: copies copy the instructions, the position and the scope pointer.
// The scope belongs to the symbol table. The emit operations return the
// stored instruction, valid until the block changes again.
class CodeBlock
{
public:
    std::vector<ScriptInstruction> instructions;
    std::int32_t block = -1;
    std::int32_t line = -1;
    std::int32_t column = -1;
    const Scope *scope = nullptr;

    void setPosition(std::int32_t blockIndex, std::int32_t lineNumber, std::int32_t columnNumber);
    // Any position with block, line and column (a SourcePos, a node's _pos).
    template <typename Position> void setPosition(const Position &pos) { setPosition(pos.block, pos.line, pos.column); }
    void setScope(const Scope *s) { scope = s; }

    int size() const { return static_cast<int>(instructions.size()); }
    ScriptInstruction &instruction(int i) { return instructions[static_cast<std::size_t>(i)]; }

    // Operands as int32 unless the name says otherwise.
    ScriptInstruction &emit(std::int32_t opcode);
    ScriptInstruction &emit(std::int32_t opcode, std::int32_t a);
    ScriptInstruction &emit(std::int32_t opcode, std::int32_t a, std::int32_t b);
    ScriptInstruction &emit(std::int32_t opcode, std::int32_t a, std::int32_t b, std::int32_t c);
    ScriptInstruction &emitUnsigned(std::int32_t opcode, std::uint32_t a);
    // PUSH (default value of the type code, count).
    ScriptInstruction &emitPushDefault(std::int32_t typeCode, std::int32_t count);
    // PUSH (copy of value, 1).
    ScriptInstruction &emitPushValue(const ScriptVariant &value);
    // PUSH (value as int64, count).
    ScriptInstruction &emitPushInt64(std::int64_t value, std::int32_t count);
    // opcode (1, default value of the type code).
    ScriptInstruction &emitTyped(std::int32_t opcode, std::int32_t typeCode);
    // opcode (a), inserted at the front.
    ScriptInstruction &prepend(std::int32_t opcode, std::int32_t a);

    // Adds a field offset to the pointer on top: merges into a trailing
    // ADDRF, otherwise appends one; a negative n means no offset, and so
    // does 0 right after a REF that follows held pointers (the move would
    // follow them again, which finds nothing more).
    void addFieldOffset(std::int32_t n);
    // What appending `index` and IDX (size, low, high) does, as a field
    // offset, when `index` is one PUSH of an integer in [low, high]: both
    // move the pointer alike, and the pointer's own bound still checks the
    // move. False, nothing added, otherwise.
    bool addConstantIndex(const CodeBlock &index, std::int32_t size, std::int32_t low, std::int64_t high);
    // Resolves the loop markers into jumps to `target`, an index relative
    // to this block's start (it may lie past the end).
    void patchBreaks(std::int32_t target);
    void patchContinues(std::int32_t target);

    // Copies of other's instructions, with their own positions and scopes.
    void append(const CodeBlock &other);
    // The same for a block that is not needed afterwards: its instructions
    // move instead of being copied (a compile appends every statement's code).
    void append(CodeBlock &&other);
    // The parts' instructions moved after these in one step, at the exact
    // size: appending many parts one by one would grow the run by doubling
    // (three times its size while it moves). Each part is emptied and its
    // storage freed as it is taken.
    void appendAll(std::vector<CodeBlock> &parts);

    // The int32 value 0 put into the type code's tag by the value setter:
    // false, numeric zero, the text "0" for strings; undefined for codes of
    // 16 and above.
    static ScriptVariant defaultValue(std::int32_t typeCode);

private:
    // The instruction given this block's position and scope.
    ScriptInstruction &stamped(ScriptInstruction &in) const;
    ScriptInstruction &add(std::int32_t opcode, InstructionOperands operands);
    void patchMarkers(const char *marker, std::int32_t target);
};
