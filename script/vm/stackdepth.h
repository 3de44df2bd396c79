#pragma once

#include "script/vm/modulecode.h"
#include "script/vm/scriptinstruction.h"

#include <cstdint>
#include <vector>

// The most stack slots a module's run can hold at once, read from its
// instructions' stack effects: the main part from its entry, each routine
// it calls on top of the slots below the call. The machine takes room for
// that many slots at once instead of growing by steps, each of which holds
// the old storage and the new together, with spare room past the run's
// needs.
//
// No bound is given (unknown) for code whose depth the instructions do not
// fix: a routine that calls itself, directly or through others, a jump
// reached with two stack heights, a count that is negative or pops more
// than the stack holds, a height past `limit`, routines that share so much
// code that reading it would take more than a few passes over the module.
// The bound only sizes the stack: a run that goes deeper grows it as any
// run does.
class StackDepth
{
public:
    static constexpr std::int64_t unknown = -1;
    static std::int64_t deepest(const std::vector<ScriptInstruction> &code, std::int32_t entry, std::int64_t limit);
    // The same for a module's code, read in order where it is: packed code
    // is not unpacked.
    static std::int64_t deepest(const ModuleCode &code, std::int32_t entry, std::int64_t limit);
    // The slots an instruction of straight code pops and pushes, from its
    // opcode and operands; false for calls, jumps, returns and what the
    // machine does not run, whose effect their readers work out.
    static bool straightEffect(std::int32_t opcode, std::int64_t a, std::int64_t b, std::int64_t c,
                               std::int64_t &pops, std::int64_t &pushes);
};
