#pragma once

#include "script/vm/codeblock.h"
#include "script/vm/instructionsink.h"
#include "script/vm/scriptinstruction.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Scope;

// Finished code held compactly until the final join: a long program's
// routines and statements wait there while the rest is compiled, and the
// join then holds them beside the module's code at a few bytes an
// instruction instead of a second full copy. An instruction is packed as
// its opcode, its position and scope where they differ from the one
// before, its operands' tags and bits and its label texts; the rare one
// with operands held whole or more than four stays as it is. Unpacking
// gives back exactly what was packed.
class PackedCode
{
public:
    // The block's instructions appended; the block is emptied and its
    // storage freed.
    void append(CodeBlock &&code);
    // The same, the block's room kept for the caller's next code.
    void take(CodeBlock &code);
    // Instructions held.
    std::size_t size() const { return m_count; }
    // The instructions given to out in order; this is left empty, each
    // chunk freed once read.
    void unpackInto(InstructionSink &out);
    void unpackInto(std::vector<ScriptInstruction> &out);

private:
    struct Position
    {
        std::int32_t line = -1;
        std::int32_t column = -1;
        std::int32_t block = -1;
        const Scope *scope = nullptr;
    };

    void pack(ScriptInstruction &in);
    // Room for n more bytes at the end of the last chunk.
    std::uint8_t *room(std::size_t n);

    // Filled one after another, each twice the one before up to a limit: a
    // single run grown by doubling would be copied at each step.
    struct Chunk
    {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t used = 0;
        std::size_t size = 0;
    };
    std::vector<Chunk> m_chunks;
    std::vector<ScriptInstruction> m_kept;
    std::size_t m_count = 0;
    Position m_last;
};
