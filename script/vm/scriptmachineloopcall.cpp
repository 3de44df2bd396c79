// A loop's call statements: finding them, and making their calls from the
// register code. Before a call the stack is written as the single steps
// leave it, so that the loop can leave at any point after the call with
// the machine exactly where the single steps would have it.

#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/scriptmachine.h"

#include <algorithm>

// Whether a call statement starts at `pc` (CallShape); at most
// maxFormLength instructions are looked at.
bool ScriptMachine::findCall(std::int32_t pc, CallShape &shape) const
{
    shape = CallShape();
    auto at = [&](std::int32_t k) -> const Decoded & {
        static const Decoded none;
        return k < codeSize_ ? decoded_[static_cast<std::size_t>(k)] : none;
    };
    auto operandRef = [&](std::int32_t k) {
        return at(k).op == REF && (k >= codeSize_ || (!elementOperand(k) && !textCharOperand(k)));
    };
    auto pushOperand = [&](std::int32_t k) { return at(k).op == PUSH && at(k).b == 1 && at(k).value; };
    std::int32_t k = pc;
    while (operandRef(k) && k - pc <= maxFormLength) {
        shape.pointers.push_back(k);
        k += at(k).operandLength();
    }
    if (shape.pointers.empty() || !pushOperand(k))
        return false;
    shape.resultPc = k++;
    while (at(k).op != CALLX && at(k).op != CALL) {
        if (pushOperand(k)) {
            shape.arguments.push_back(k++);
            shape.references.push_back(0);
        } else if (at(k).op == REF && at(k).operandLength() == 1 && at(k + 1).op == DEREF && at(k + 1).a == 1) {
            shape.arguments.push_back(k);
            shape.references.push_back(0);
            k += 2;
        } else if (at(k).op == REF && at(k).operandLength() == 1 && at(k).plainSlot) {
            // A var argument, or a record passed whole: the slot's pointer.
            shape.arguments.push_back(k++);
            shape.references.push_back(1);
        } else {
            return false;
        }
        if (k - pc > maxFormLength)
            return false;
    }
    const Decoded &call = at(k);
    if ((call.op != CALLX && call.op != CALL) || call.c != 1 ||
        call.b != static_cast<std::int32_t>(shape.arguments.size()))
        return false;
    shape.callPc = k++;
    // The value: the operands before the result, the result, then operands
    // and BINOPs of one type.
    std::int32_t depth = static_cast<std::int32_t>(shape.pointers.size());
    while (at(k).op != MOVS) {
        const Decoded &e = at(k);
        if (pushOperand(k)) {
            ++depth;
            ++k;
        } else if (e.op == REF) {
            // A slot, field or element read after the result.
            ++depth;
            k += e.operandLength();
        } else if (e.op == BINOP && depth >= 2 && (shape.type < 0 || e.b == shape.type) &&
                   (e.b == SVT_INT32 || e.b == SVT_UINT32 || e.b == SVT_INT64 || e.b == SVT_UINT64 ||
                    e.b == SVT_FLOAT64)) {
            shape.type = e.b;
            --depth;
            ++k;
        } else {
            return false;
        }
        if (k - pc > maxFormLength)
            return false;
    }
    if (at(k).a != 1 || at(k).b != 1 || depth != 1)
        return false;
    // Without a BINOP the statement copies the result.
    if (shape.type < 0 && shape.pointers.size() != 1)
        return false;
    shape.length = k + 1 - pc;
    return true;
}

// Whether a procedure call statement starts at `pc`: lean instructions
// that push exactly the CALL's arguments, then a CALL of no result.
bool ScriptMachine::findProcedureCall(std::int32_t pc, CallShape &shape) const
{
    shape = CallShape();
    std::int64_t depth = 0;
    for (std::int32_t k = pc; k < codeSize_ && k - pc <= maxFormLength; ++k) {
        const Decoded &d = decoded_[static_cast<std::size_t>(k)];
        switch (d.op) {
        case REF: ++depth; break;
        case PUSH:
            if (d.b < 0)
                return false;
            depth += d.b;
            break;
        case BINOP:
        case IDX:
            if (depth < 2)
                return false;
            --depth;
            break;
        case UNOP:
        case DEREF:
        case ADDRF:
            if (depth < 1)
                return false;
            break;
        case CALL:
            if (d.c != 0 || d.b != depth)
                return false;
            shape.procedure = true;
            shape.callPc = k;
            shape.resultPc = -1;
            shape.length = k + 1 - pc;
            return true;
        default: return false;
        }
    }
    return false;
}

// Whether a procedure call statement's arguments are plain: each a
// constant, a loop variable's value (REF, DEREF) or, for a var parameter,
// the REF of a loop variable (one slot: no element); fills
// shape.arguments and shape.references.
bool ScriptMachine::procedureArguments(std::int32_t pc, CallShape &shape) const
{
    shape.arguments.clear();
    shape.references.clear();
    for (std::int32_t k = pc; k < shape.callPc;) {
        const Decoded &d = decoded_[static_cast<std::size_t>(k)];
        if (d.op == PUSH && d.b == 1 && d.value && d.value->plainScalarValue()) {
            shape.arguments.push_back(k++);
            shape.references.push_back(0);
            continue;
        }
        if (d.op != REF || d.operandLength() != 1 || !d.plainSlot)
            return false;
        const bool value = k + 1 < shape.callPc && decoded_[static_cast<std::size_t>(k + 1)].op == DEREF &&
                           decoded_[static_cast<std::size_t>(k + 1)].a == 1;
        shape.arguments.push_back(k);
        shape.references.push_back(value ? 0 : 1);
        k += value ? 2 : 1;
    }
    return true;
}

// Whether the procedure call statement at `pc` (shape as findProcedureCall
// gives it) may run its routine inline: plain arguments, and a routine of
// assignments of numbers (a var argument of another kind would keep the
// whole loop from its code). Gives the routine's RET, -1 for none.
std::int32_t ScriptMachine::inlineProcedure(std::int32_t pc, CallShape &shape) const
{
    if (decoded_[static_cast<std::size_t>(shape.callPc)].op != CALL || !procedureArguments(pc, shape))
        return -1;
    const std::int32_t returnPc = inlineRoutine(shape);
    if (returnPc < 0)
        return -1;
    for (std::int32_t at = decoded_[static_cast<std::size_t>(shape.callPc)].a; at < returnPc;
         at += decoded_[static_cast<std::size_t>(at)].formLength) {
        const Decoded &d = decoded_[static_cast<std::size_t>(at)];
        const std::int32_t type = formTypeOf(d);
        if (formOf(d) != FormAssign || type < 0 || type > SVT_UINT64)
            return -1;
    }
    return returnPc;
}

// Makes a procedure call statement's call: the machine's own steps run it
// from its first instruction through the routine's return. Gives -1 when
// the loop may go on, else the pc it leaves at, with the machine as the
// single steps leave it there.
std::int32_t ScriptMachine::procedureCall(std::int32_t index, LoopCode::State &state)
{
    const LoopCall &call = runningLoop_->calls[static_cast<std::size_t>(index)];
    // A routine may run any number of instructions, more than a pass may:
    // under a limit the statement runs in the machine's own steps.
    if (instructionLimit >= 0)
        return call.statement;
    top_ = static_cast<std::int32_t>(state.top);
    pc_ = call.statement;
    bool anyStore = false;
    if (!callFromLoop(call.shape.callPc + 1, state, anyStore, true) || stack_.layout() != state.layout ||
        top_ != state.top || !loopSlotsKept(state))
        return pc_;
    return -1;
}

// The forms of a routine a loop's statement calls, from pc_ on as one
// chain that ends where the routine returns to `back`: the entry there
// has no form meanwhile, which ends a chain as any entry without one
// does. Counts what ran in `steps`, not in executed_ (the loop counts it).
// The chain stops short where a form declines, a loop broke off or the
// machine stopped; the steps go on from there.
void ScriptMachine::chainRoutine(std::int32_t back, std::uint32_t &steps)
{
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc_)];
    if (!in->direct || top_ + in->formDepth > maxStackSlots)
        return;
    struct Stop
    {
        ScriptMachine &m;
        const std::int32_t at;
        const DirectRef form;
        const std::uint32_t decodes, chainEnd;
        ~Stop()
        {
            // Code decoded again holds its own forms.
            if (m.decodeCount_ == decodes)
                m.decoded_[static_cast<std::size_t>(at)].direct = form;
            m.chainEnd_ = chainEnd;
        }
    } stop{*this, back, decoded_[static_cast<std::size_t>(back)].direct, decodeCount_, chainEnd_};
    decoded_[static_cast<std::size_t>(back)].direct = DirectRef();
    const std::uint32_t before = executed_;
    startChain();
    in->direct.chained(*this, in);
    const std::uint32_t ran = executed_ - before;
    executed_ = before;
    steps += ran;
}

// Runs what a loop's call statement calls, from pc_ (its CALLX, or its
// first step) to `back`, and counts it. False when the loop must leave at
// pc_: the call failed, decoded the code again, halted or went elsewhere.
// A `chained` call runs the routine's forms as a chain first: what it
// stored is not told in anyStore.
bool ScriptMachine::callFromLoop(std::int32_t back, LoopCode::State &state, bool &anyStore, bool chained)
{
    const std::uint32_t decodes = decodeCount_;
    const std::size_t frames = frames_.size();
    const bool ok = countedRun(state, [&](std::uint32_t &steps) {
        const Decoded &in = decoded_[static_cast<std::size_t>(pc_)];
        if (in.op == CALLX) {
            const bool called = callExternal(in.a, in.b, in.c);
            steps = 1;
            if (called)
                ++pc_;
            return called;
        }
        if (chained && back < codeSize_ && instructionLimit < 0)
            chainRoutine(back, steps);
        // The steps take over where the chain stopped short.
        if (loopBreak_)
            return !loopFailed_;
        if (pc_ == back && frames_.size() == frames)
            return true;
        return runRoutine(back, frames, state.budget - std::min(state.budget, state.executed), steps, anyStore);
    });
    if (!ok)
        return false;
    // A host function may have lowered the stack's cap under the room the
    // loop took on entry: the steps go on from here, and overflow where
    // they overflow.
    if (decodeCount_ != decodes || halted || pc_ != back || frames_.size() != frames ||
        static_cast<std::int64_t>(state.top) + runningLoop_->depth > maxStackSlots) {
        loopBreak_ = true;
        return false;
    }
    return true;
}

// Whether the loop's variables still hold plain scalars (or texts) of the
// tags the code was built for, where the code found them: a routine's steps
// may store into them, or make the head of a record or array a variable
// lies in a pointer, which the steps then follow (n.v after n.p := @z[0]).
bool ScriptMachine::loopSlotsKept(const LoopCode::State &state)
{
    const LoopRegion &region = *runningLoop_;
    const std::uint8_t *tags = region.tags.data();
    const std::size_t slots = region.tables.slotOperands().size();
    // Slots at kept places are plain scalars of their frames' own slots:
    // no decoded REF is read for them.
    if (!region.places.empty()) {
        std::uint64_t differs = 0;
        for (std::size_t i = 0; i < slots; ++i)
            differs |= state.pointers[i]->plainKey() ^ tags[i];
        if (differs != 0)
            return false;
    } else {
        for (std::size_t i = 0; i < slots; ++i) {
            // A plain scalar's key is its tag.
            const ScriptVariant &v = *state.pointers[i];
            if (v.plainKey() != tags[i] && !(v.type() == SVT_STRING && tags[i] == SVT_STRING))
                return false;
            const Decoded &ref = decoded_[static_cast<std::size_t>(region.tables.slotOperands()[i])];
            if (!ref.plainSlot && loopSlot(&ref, state.top) != state.pointers[i])
                return false;
        }
    }
    // An array's head may have become a pointer the same way. Arrays of
    // their own slots (as the entry took them) must have none; elsewhere,
    // where one is a pointer now (a var parameter's always is), the
    // elements are found again and must be where the code reads them.
    if (region.elementsPlaced) {
        for (const LoopOperands::Element &element : region.tables.elements()) {
            const Decoded &ref = decoded_[static_cast<std::size_t>(element.ref)];
            const std::int64_t offset = std::int64_t{display_[static_cast<std::uint32_t>(ref.b)]} + ref.a;
            if (stack_.inlineAt(static_cast<std::uint32_t>(offset))->type() == SVT_POINTER)
                return false;
        }
        return true;
    }
    bool pointers = false;
    for (std::size_t i = 0; i < region.tables.elements().size() && !pointers; ++i) {
        const std::int64_t address = refAddress(decoded_[static_cast<std::size_t>(region.tables.elements()[i].ref)]);
        const ScriptVariant *head =
            address >= 0 && address < state.top ? stack_.held(static_cast<std::uint32_t>(address)) : nullptr;
        pointers = head && head->type() == SVT_POINTER;
    }
    if (!pointers)
        return true;
    LoopCode::ElementBase bases[maxLoopOperands];
    std::uint8_t found[maxLoopOperands];
    if (!findElements(region, bases, found, state.top))
        return false;
    for (std::size_t i = 0; i < region.tables.elements().size(); ++i) {
        if (bases[i].first != state.bases[i].first || bases[i].width != state.bases[i].width ||
            found[i] != tags[region.tables.slotOperands().size() + i])
            return false;
    }
    return true;
}

// Whether a statement x := value, or a test of such a value, starts at
// `pc` whose value is operands, double BINOPs and minuses, and calls
// (CALLX) of one argument with one result slot pushed as a plain double:
// such calls may run in registers when their functions are of one real.
// Gives its length, 0 for none, and the PUSH of each call's result slot.
std::int32_t ScriptMachine::findValueCalls(std::int32_t pc, std::vector<std::int32_t> *resultPushes) const
{
    auto at = [&](std::int32_t k) -> const Decoded & {
        static const Decoded none;
        return k < codeSize_ ? decoded_[static_cast<std::size_t>(k)] : none;
    };
    // An assignment's target is the first item, which stays at the bottom
    // of the stack; a test's value starts at once.
    const bool target = at(pc).op == REF;
    if (!target && at(pc).op != PUSH)
        return 0;
    // Each stacked item: the PUSH or REF it starts with, -1 for a computed
    // value, -2 for a pointer a BINOP reads through but a call would not.
    std::int32_t items[maxFormDepth];
    std::int32_t depth = 0;
    // Whether an operation took the bottom item (then no target is left).
    bool bottomTaken = false, calls = false;
    for (std::int32_t k = pc; k - pc <= maxFormLength;) {
        const Decoded &e = at(k);
        if (e.op == MOVS || e.op == FJMP || e.op == TJMP) {
            const bool assigns =
                e.op == MOVS && target && items[0] == -2 && !bottomTaken && depth == 2 && e.a == 1 && e.b == 1;
            const bool tests = e.op != MOVS && depth == 1;
            return calls && (assigns || tests) ? k + 1 - pc : 0;
        }
        if (e.op == REF && depth < maxFormDepth) {
            k += e.operandLength();
            const bool copied = at(k).op == DEREF && at(k).a == 1;
            items[depth++] = copied ? -1 : -2;
            k += copied ? 1 : 0;
        } else if (e.op == PUSH && e.b == 1 && e.value && depth < maxFormDepth) {
            items[depth++] = k++;
        } else if (e.op == BINOP && e.b == SVT_FLOAT64 && depth >= 2) {
            items[--depth - 1] = -1;
            bottomTaken = bottomTaken || depth == 1;
            ++k;
        } else if (e.op == UNOP && e.a == UnMinus && e.b == SVT_FLOAT64 && depth >= 1) {
            items[depth - 1] = -1;
            bottomTaken = bottomTaken || depth == 1;
            ++k;
        } else if (e.op == CALLX && e.b == 1 && e.c == 1 && depth >= 2 && items[depth - 1] != -2) {
            const std::int32_t result = items[depth - 2];
            if (result < 0 || at(result).value->type() != SVT_FLOAT64 || !at(result).value->plainScalarValue())
                return 0;
            if (resultPushes)
                resultPushes->push_back(result);
            items[--depth - 1] = -1;
            bottomTaken = bottomTaken || depth == 1;
            calls = true;
            ++k;
        } else {
            return 0;
        }
    }
    return 0;
}

// The RET of a routine a loop may run inline: its body is assignments,
// copies, tests and jumps on the slots of its own frame (the result, then
// the arguments) and of enclosing levels, and returns (exit) that some jump passes; each jump
// goes forwards to one of its forms or returns; then its last RET. -1 for
// any other routine.
std::int32_t ScriptMachine::inlineRoutine(const CallShape &shape) const
{
    const Decoded &call = decoded_[static_cast<std::size_t>(shape.callPc)];
    const auto frameSlots = static_cast<std::int32_t>((shape.procedure ? 0 : 1) + shape.arguments.size());
    std::vector<std::int32_t> starts, jumps;
    std::int32_t pc = call.a;
    for (std::int32_t forms = 0; pc >= 0 && pc < codeSize_ && forms < 8; ++forms) {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        if (d.op == RET) {
            starts.push_back(pc++);
            // A return that a jump passes returns early.
            if (std::any_of(jumps.begin(), jumps.end(), [&](std::int32_t to) { return to >= pc; }))
                continue;
            // Every jump lands on a form of the body or on a return.
            for (const std::int32_t to : jumps)
                if (std::find(starts.begin(), starts.end(), to) == starts.end())
                    return -1;
            return pc - 1;
        }
        const std::int32_t loop = loopOf(pc);
        const bool inLoop = loop >= 0 && !loops_[static_cast<std::size_t>(loop)].straight;
        const std::int32_t form = formOf(d);
        const bool test = form == FormTest || form == FormTruth || form == FormCompare || form == FormEqual;
        if (inLoop || !(form == FormAssign || form == FormCopy || form == FormJump || test) || textStatement(pc))
            return -1;
        for (std::int32_t k = pc; k < pc + d.formLength;) {
            const Decoded &e = decoded_[static_cast<std::size_t>(k)];
            // A slot of an enclosing level is the one the caller's display
            // reaches, as it is the routine's.
            const bool own = e.b == call.d && e.a >= 0 && e.a < frameSlots;
            std::uint32_t field = 0;
            if (e.op == REF && referencedField(shape, k, field) < 0 &&
                (e.operandLength() != 1 || !(own || (e.b >= 0 && e.b < call.d)) || !e.plainSlot))
                return -1;
            k += e.op == REF ? e.operandLength() : 1;
        }
        const std::int32_t length = d.formLength + (d.jumpAfter ? 1 : 0);
        const Decoded &last = decoded_[static_cast<std::size_t>(pc + length - 1)];
        if (form == FormJump || test || d.jumpAfter) {
            if (last.a <= 0)
                return -1;
            jumps.push_back(pc + length - 1 + last.a);
        }
        starts.push_back(pc);
        pc += length;
    }
    return -1;
}

// The REF of the caller's argument whose field the REF at `pc` of a
// routine run inline reaches: a REF of a var argument's slot (or of a
// record's passed whole) and one ADDRF, its offset in `field` (a further
// ADDRF would follow a pointer field on its own). -1 for any other REF.
std::int32_t ScriptMachine::referencedField(const CallShape &shape, std::int32_t pc, std::uint32_t &field) const
{
    const Decoded &call = decoded_[static_cast<std::size_t>(shape.callPc)];
    const Decoded &ref = decoded_[static_cast<std::size_t>(pc)];
    const std::int32_t argument = ref.a - (shape.procedure ? 0 : 1);
    if (ref.op != REF || ref.b != call.d || ref.refLength() != 2 || !ref.refFlag() || (ref.c < 1 && ref.c != -1) ||
        argument < 0 || static_cast<std::size_t>(argument) >= shape.references.size() ||
        !shape.references[static_cast<std::size_t>(argument)])
        return -1;
    const Decoded &offset = decoded_[static_cast<std::size_t>(pc + 1)];
    if (offset.op != ADDRF || offset.a < 0)
        return -1;
    field = static_cast<std::uint32_t>(offset.a);
    return shape.arguments[static_cast<std::size_t>(argument)];
}

// The instructions of the statement, test or return at `pc` of a routine
// run inline.
std::int32_t ScriptMachine::inlineTile(std::int32_t pc) const
{
    return decoded_[static_cast<std::size_t>(pc)].op == RET ? 1 : loopTile(pc);
}

std::int32_t ScriptMachine::makeCall(std::int32_t call, LoopCode::State &state)
{
    const std::int32_t leave = loopCall(call, state);
    // A host function may have changed the functions.
    state.functions = functions.data();
    state.functionCount = functions.size();
    return leave;
}

namespace {

// A plain copy of a plain value, as PUSH and DEREF make it.
void copyPlain(ScriptVariant &to, const ScriptVariant &from)
{
    to.setPlainScalar(from.plainScalar<std::uint64_t>(), from.type());
    to.setChanged(from.changed());
}

} // namespace

// Slot i of the frame a call statement's single steps push: the result's
// initial value, then the arguments.
const ScriptVariant &ScriptMachine::callValue(const LoopCall &call, const LoopCode::State &state,
                                              std::size_t i) const
{
    const CallShape &shape = call.shape;
    if (i == 0)
        return *decoded_[static_cast<std::size_t>(shape.resultPc)].value;
    const std::int32_t slot = call.argumentSlots[i - 1];
    return slot < 0 ? *decoded_[static_cast<std::size_t>(shape.arguments[i - 1])].value : *state.pointers[slot];
}

// The slots a call statement's single steps push before its CALLX or CALL,
// from `base` on: the pointers, the result and the arguments (from
// `values` when given, the values a routine run inline left in its frame).
// Gives the slot after the last.
std::size_t ScriptMachine::writeCallSlots(const LoopCall &call, const LoopCode::State &state, std::size_t base,
                                          std::size_t count, const ScriptVariant *values)
{
    const CallShape &shape = call.shape;
    std::size_t at = base;
    auto next = [&]() -> ScriptVariant & {
        ScriptVariant &to = stack_[at++];
        if (!to.ownsNothing())
            to = ScriptVariant();
        return to;
    };
    for (std::size_t i = 0; i < shape.pointers.size() && at < base + count; ++i) {
        // What REF (and its ADDRFs) push: the pointer keeps the bound of the
        // REF's own slot.
        const Decoded &ref = decoded_[static_cast<std::size_t>(shape.pointers[i])];
        const std::uint32_t offset = stack_.indexOf(state.pointers[call.pointerSlots[i]]);
        ScriptVariant &pointer = next();
        pointer.setPlainPointer(&stack_, offset, refMaxOffset(ref, offset - call.fieldShifts[i]));
        pointer.setChanged(false);
    }
    if (values) {
        // The frame of a routine run inline: its var arguments' pointers.
        const std::size_t frame = (shape.procedure ? 0 : 1) + shape.arguments.size();
        for (std::size_t i = 0; i < frame && at < base + count; ++i) {
            ScriptVariant &to = next();
            if (values[i].type() == SVT_POINTER) {
                to = values[i];
                to.setChanged(values[i].changed());
            } else {
                copyPlain(to, values[i]);
            }
        }
        return at;
    }
    for (std::size_t i = 0; i <= shape.arguments.size() && at < base + count; ++i) {
        if (i == 0 || !shape.references[i - 1]) {
            copyPlain(next(), callValue(call, state, i));
            continue;
        }
        // What the argument's REF pushes, its slot no pointer (loopCall).
        const Decoded &ref = decoded_[static_cast<std::size_t>(shape.arguments[i - 1])];
        const std::uint32_t offset = stack_.indexOf(state.pointers[call.argumentSlots[i - 1]]);
        ScriptVariant &pointer = next();
        pointer.setPlainPointer(&stack_, offset, refMaxOffset(ref, offset));
        pointer.setChanged(false);
    }
    return at;
}

// After the loop left inside a statement whose routine ran inline on its
// own frame: the machine as the single steps leave it there, inside the
// routine or after its return.
void ScriptMachine::settleInlineCall(LoopCall &call, const LoopCode::State &state)
{
    const auto base = static_cast<std::size_t>(state.top);
    const std::size_t pointers = call.shape.pointers.size();
    const std::size_t results = call.shape.procedure ? 0 : 1;
    if (state.callReturned) {
        top_ = static_cast<std::int32_t>(writeCallSlots(call, state, base, pointers + results, call.frame.data()));
        return;
    }
    // The arguments the routine read in place, as its frame holds them.
    for (std::size_t i = 0; i < call.aliases.size(); ++i)
        if (call.aliases[i] >= 0)
            copyPlain(call.frame[i], *state.pointers[call.aliases[i]]);
    top_ = static_cast<std::int32_t>(writeCallSlots(call, state, base, pointers + call.frame.size(), call.frame.data()));
    pushFrame(static_cast<std::int32_t>(results), call.shape.callPc + 1, static_cast<std::int32_t>(base + pointers),
              decoded_[static_cast<std::size_t>(call.shape.callPc)].d);
}

// The entry of a function run inline as the build knows it (after its
// aliases): what enterInline reads.
void ScriptMachine::prepareInlineEntry(LoopCall &call) const
{
    const CallShape &shape = call.shape;
    const std::size_t results = shape.procedure ? 0 : 1;
    call.stackSlots = static_cast<std::uint32_t>(shape.pointers.size() + call.frame.size());
    call.reads.clear();
    call.copies.clear();
    call.references.clear();
    for (std::size_t i = 0; i < call.frame.size(); ++i) {
        const std::int32_t from = i < results ? -1 : call.argumentSlots[i - results];
        const std::int32_t alias = i < call.aliases.size() ? call.aliases[i] : -1;
        const auto slot = static_cast<std::int32_t>(i);
        if (i >= results && shape.references[i - results]) {
            call.references.push_back(LoopCall::FrameSource{slot, from});
            continue;
        }
        const ScriptVariant *value =
            from < 0 ? decoded_[static_cast<std::size_t>(i < results ? shape.resultPc : shape.arguments[i - results])].value
                     : nullptr;
        // An argument the routine only reads is read where it lies.
        (alias >= 0 ? call.reads : call.copies).push_back(LoopCall::FrameSource{slot, alias >= 0 ? alias : from, value});
    }
}

// The call of a routine run inline, the common call of loop code: its
// frame filled and its registers set, where the stack has room for the
// statement's slots (the loop may leave inside the routine) and the call
// depth for its frame. False where loopCall must make the call.
bool ScriptMachine::enterInline(std::int32_t index, LoopCode::State &state)
{
    LoopCall &call = runningLoop_->calls[static_cast<std::size_t>(index)];
    const std::int64_t end = state.top + call.stackSlots;
    if (end > maxStackSlots || end > static_cast<std::int64_t>(stack_.size()) || callDepthReached())
        return false;
    ScriptVariant *frame = call.frame.data();
    ScriptVariant **pointers = state.pointers;
    ScriptVariant **registers = pointers + call.calleeFirst;
    // A var argument's REF pushes a pointer to the loop variable with the
    // REF's bound; where it would push another (the variable is itself
    // reached through a var parameter) the steps run the statement.
    for (const LoopCall::FrameSource &reference : call.references) {
        const std::size_t argument = static_cast<std::size_t>(reference.slot) - (call.shape.procedure ? 0 : 1);
        const Decoded &ref = decoded_[static_cast<std::size_t>(call.shape.arguments[argument])];
        const std::int64_t address = refAddress(ref);
        if (address < 0 || address >= state.top ||
            stack_.held(static_cast<std::uint32_t>(address)) != pointers[reference.from])
            return false;
        const auto offset = static_cast<std::uint32_t>(address);
        frame[reference.slot].setPlainPointer(&stack_, offset, refMaxOffset(ref, offset));
        frame[reference.slot].setChanged(false);
        registers[reference.slot] = &frame[reference.slot];
    }
    for (const LoopCall::FrameSource &read : call.reads)
        registers[read.slot] = pointers[read.from];
    for (const LoopCall::FrameSource &copy : call.copies) {
        copyPlain(frame[copy.slot], copy.from < 0 ? *copy.value : *pointers[copy.from]);
        registers[copy.slot] = &frame[copy.slot];
    }
    if (!call.shape.procedure)
        pointers[call.resultPointer] = frame;
    state.openCall = index;
    state.callReturned = false;
    return true;
}

// Makes a call statement's call: the stack as its single steps leave it
// before the CALLX (the pointers, the result slot, the argument values),
// then the call itself. Gives -1 when the loop may go on, with the result
// slot in its pointer register; otherwise the pc the loop leaves at, with
// the machine as the single steps leave it there. When the stack cannot
// take the statement, nothing of it is done.
//
// A routine run inline works on a frame of its own instead, and the stack
// is written only if the loop leaves before the statement ends.
std::int32_t ScriptMachine::loopCall(std::int32_t index, LoopCode::State &state)
{
    LoopCall &call = runningLoop_->calls[static_cast<std::size_t>(index)];
    if (call.steppedEnd >= 0)
        return steppedStatement(index, state);
    const bool inlined = call.calleeFirst >= 0;
    if (call.shape.procedure && !inlined)
        return procedureCall(index, state);
    const CallShape &shape = call.shape;
    const std::int64_t base = state.top;
    const Decoded &in = decoded_[static_cast<std::size_t>(shape.callPc)];
    // A routine may run any number of instructions, more than a pass may:
    // under a limit its statement runs in the machine's own steps. The
    // instructions of a routine run inline count in the pass.
    if (instructionLimit >= 0 && in.op == CALL && !inlined)
        return call.statement;
    const std::size_t pointers = shape.pointers.size();
    const std::size_t slots = pointers + (shape.procedure ? 0 : 1) + shape.arguments.size();
    if (base + static_cast<std::int64_t>(slots) > maxStackSlots ||
        stack_.size() < static_cast<std::size_t>(base) + slots)
        return call.statement;
    // A procedure run inline whose entry declined (past the call depth, or
    // a var argument reached otherwise): the steps run the statement and
    // its CALL reports what fails.
    if (shape.procedure)
        return call.statement;
    for (std::size_t i = 0; i < slots; ++i)
        if (!stack_[static_cast<std::size_t>(base) + i].ownsNothing())
            return call.statement;
    // A reference argument reached through a var parameter's pointer: its
    // REF pushes that pointer, which the steps copy.
    for (std::size_t i = 0; i < shape.arguments.size(); ++i) {
        if (!shape.references[i])
            continue;
        const std::int64_t address = refAddress(decoded_[static_cast<std::size_t>(shape.arguments[i])]);
        if (address < 0 || address >= base ||
            stack_.held(static_cast<std::uint32_t>(address)) != state.pointers[call.argumentSlots[i]])
            return call.statement;
    }
    const std::size_t result = static_cast<std::size_t>(base) + pointers;
    const std::size_t at = writeCallSlots(call, state, static_cast<std::size_t>(base), slots, nullptr);
    // The call may decode the code again: what follows it keeps to copies.
    const std::int32_t statement = call.statement, callPc = shape.callPc, resultPointer = call.resultPointer;
    const ScriptVariantType resultTag = call.resultTag;
    top_ = static_cast<std::int32_t>(at);
    pc_ = callPc;
    state.executed += static_cast<std::uint32_t>(callPc - statement);
    // A routine that cannot run inline here is past the call depth or
    // outside the code: its CALL reports that.
    if (inlined)
        return pc_;
    bool anyStore = false;
    if (!callFromLoop(callPc + 1, state, anyStore))
        return pc_;
    ScriptVariant &value = stack_[result];
    if (stack_.layout() != state.layout || top_ != static_cast<std::int32_t>(result + 1) ||
        value.type() != resultTag || !value.plainScalarValue() || (anyStore && !loopSlotsKept(state)))
        return pc_;
    state.pointers[resultPointer] = &value;
    return -1;
}
