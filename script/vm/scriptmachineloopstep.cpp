// A loop's statements that no form takes: each runs in the machine's own
// steps from inside the register code, as a call the loop cannot inline
// does, so that one unknown shape costs its own steps and not the loop's
// code. Before it the stack top is the one the single steps have there;
// after it the loop goes on only where its slots kept their tags and places.

#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/stackdepth.h"

#include <algorithm>

// The stepped statement at `pc`: straight instructions from an empty stack
// back to an empty one (a MOVS, a POP, a write or a call of a host function
// ends it), or to the FJMP or TJMP that takes the one value left (a test). No
// other jump, no RET, at most one CALL of a routine, which gives its value
// before the statement ends (if F(n) then), and nothing jumps into its
// middle. Gives its length, 0 for none; `callPc` takes the CALL's pc, -1
// for none.
std::int32_t ScriptMachine::steppedLength(std::int32_t pc, std::int32_t *callPc) const
{
    std::int64_t depth = 0;
    std::int32_t call = -1;
    if (callPc)
        *callPc = -1;
    for (std::int32_t k = pc; k < codeSize_ && k - pc < maxSteppedLength; ++k) {
        const Decoded &d = decoded_[static_cast<std::size_t>(k)];
        std::int64_t pops = 0;
        std::int64_t pushes = 0;
        if (!StackDepth::straightEffect(d.op, d.a, d.b, d.c, pops, pushes)) {
            switch (d.op) {
            case CALLX:
                if (d.b < 0 || d.c < 0 || depth < std::int64_t{d.b} + d.c)
                    return 0;
                pops = d.b;
                break;
            case CALL:
                // A function's: its value stays on the stack for the rest.
                if (call >= 0 || d.b < 0 || d.c != 1 || depth < std::int64_t{d.b} + d.c)
                    return 0;
                call = k;
                pops = d.b;
                break;
            case FJMP:
            case TJMP:
                if (depth != 1 || jumpsInto(pc, k + 1))
                    return 0;
                if (callPc)
                    *callPc = call;
                return k + 1 - pc;
            default: return 0;
            }
        }
        if (pops < 0 || pushes < 0 || pops > depth)
            return 0;
        depth += pushes - pops;
        if (depth == 0 && (d.op == MOVS || d.op == POP || d.op == CALLX || d.op == WRITE)) {
            if (jumpsInto(pc, k + 1))
                return 0;
            if (callPc)
                *callPc = call;
            return k + 1 - pc;
        }
    }
    return 0;
}

// Whether a jump goes to an instruction after `pc` and before `end`.
bool ScriptMachine::jumpsInto(std::int32_t pc, std::int32_t end) const
{
    const auto after = std::upper_bound(jumpTargets_.begin(), jumpTargets_.end(), pc);
    return after != jumpTargets_.end() && *after < end;
}

// Runs a stepped statement of the running loop up to where its steps end
// (LoopCall::steppedEnd). Gives -1 when the loop may go on, a test's value
// then in the statement's pointer register; else the pc the loop leaves
// at, with the machine as the single steps leave it there.
std::int32_t ScriptMachine::steppedStatement(std::int32_t index, LoopCode::State &state)
{
    const LoopCall &call = runningLoop_->calls[static_cast<std::size_t>(index)];
    const std::int32_t end = call.steppedEnd;
    const std::uint8_t op = decoded_[static_cast<std::size_t>(end)].op;
    const bool test = op == FJMP || op == TJMP;
    const std::int32_t callPc = call.shape.callPc;
    // A routine may run any number of instructions, more than a pass may:
    // under a limit a statement that calls one runs in the machine's own
    // steps.
    if (callPc >= 0 && instructionLimit >= 0)
        return call.statement;
    top_ = static_cast<std::int32_t>(state.top);
    pc_ = call.statement;
    // The call with what pushes its arguments, as the forms run it, the
    // routine as a loop's call statement runs it, then the steps after it.
    // A statement at the head of a loop inside this one steps up to its
    // call: that head's form is the inner loop.
    if (callPc >= 0) {
        if (loopHead(decoded_[static_cast<std::size_t>(pc_)]) && !stepsTo(callPc, state))
            return pc_;
        bool anyStore = false;
        if (!callFromLoop(callPc + 1, state, anyStore, true))
            return pc_;
    }
    if (!stepsTo(end, state))
        return pc_;
    if (stack_.layout() != state.layout || top_ != state.top + (test ? 1 : 0) || !loopSlotsKept(state))
        return pc_;
    if (test) {
        // Any value but a truth is left to the jump's own step.
        ScriptVariant &value = stack_[static_cast<std::size_t>(state.top)];
        if (value.type() != SVT_BOOL || !value.plainScalarValue())
            return pc_;
        state.pointers[call.resultPointer] = &value;
        top_ = static_cast<std::int32_t>(state.top);
    }
    return -1;
}

// The running stepped statement's steps from pc_ up to `end`, counted in
// the pass. False when the loop must leave at pc_: a step failed, or a host
// function decoded the code again, halted the run, went elsewhere or
// lowered the stack's cap under the room the loop took on entry.
bool ScriptMachine::stepsTo(std::int32_t end, LoopCode::State &state)
{
    const std::uint32_t decodes = decodeCount_;
    if (!countedRun(state, [&](std::uint32_t &steps) { return runSteps(end, steps); }))
        return false;
    if (decodeCount_ != decodes || halted || pc_ != end ||
        static_cast<std::int64_t>(state.top) + runningLoop_->depth > maxStackSlots) {
        loopBreak_ = true;
        return false;
    }
    return true;
}
