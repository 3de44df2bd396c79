// Loops as register code. A loop whose every statement and test is a direct
// form, and whose jumps stay inside it or leave it for a place in the
// program, is found when the code is decoded. On entry the machine finds
// the loop's slots as the direct forms would, checks that each holds a
// plain scalar, and runs the code built for their tags: no form in the loop
// looks at a tag again, since stores keep the tags. Under an instruction
// limit a loop runs only whole passes that fit in what is left.

#include "script/vm/opcode.h"
#include "script/vm/plainarithmetic.h"
#include "script/vm/scriptmachine.h"

#include <algorithm>
#include <map>

void ScriptMachine::decodeLoops()
{
    loops_.clear();
    // The last backward jump to each instruction closes the widest loop
    // starting there.
    std::map<std::int32_t, std::int32_t> lastJumpTo;
    for (std::int32_t j = 0; j < codeSize_; ++j) {
        const Decoded &d = decoded_[static_cast<std::size_t>(j)];
        if (d.op != JMP && d.op != FJMP && d.op != TJMP)
            continue;
        const std::int64_t target = static_cast<std::int64_t>(j) + d.a;
        if (target >= 0 && target <= j) {
            std::int32_t &last = lastJumpTo[static_cast<std::int32_t>(target)];
            last = std::max(last, j);
        }
    }
    for (const auto &[head, last] : lastJumpTo) {
        LoopRegion region;
        if (!findLoop(head, last, region))
            continue;
        Decoded &d = decoded_[static_cast<std::size_t>(head)];
        region.fallback = d.direct;
        d.loop = static_cast<std::int32_t>(loops_.size());
        d.direct = &ScriptMachine::loopForm;
        loops_.push_back(std::move(region));
    }
}

// Whether head..last is a loop of direct forms; fills in its operands.
bool ScriptMachine::findLoop(std::int32_t head, std::int32_t last, LoopRegion &region) const
{
    region.head = head;
    region.end = last + 1;
    region.operandAt.assign(static_cast<std::size_t>(region.end - head), -1);
    std::vector<std::vector<std::int32_t>> slotKeys;
    auto slotOperand = [&](std::int32_t pc) {
        const Decoded &r = decoded_[static_cast<std::size_t>(pc)];
        std::vector<std::int32_t> key{r.a, r.b, r.c, r.operandLength};
        for (std::int32_t k = 1; k < r.operandLength; ++k)
            key.push_back(decoded_[static_cast<std::size_t>(pc + k)].a);
        auto found = std::find(slotKeys.begin(), slotKeys.end(), key);
        if (found == slotKeys.end()) {
            slotKeys.push_back(key);
            region.slotOperands.push_back(pc);
            found = slotKeys.end() - 1;
        }
        region.operandAt[static_cast<std::size_t>(pc - head)] = static_cast<std::int32_t>(found - slotKeys.begin());
    };
    auto inside = [&](std::int64_t target) { return target >= 0 && target <= codeSize_; };
    std::int32_t pc = head;
    while (pc < region.end) {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        const std::int32_t length = loopTile(pc);
        if (length == 0)
            return false;
        const Decoded &closing = decoded_[static_cast<std::size_t>(pc + length - 1)];
        if ((d.form == FormJump || d.jumpAfter || d.form == FormTest || d.form == FormTruth ||
             d.form == FormCompare) &&
            !inside(static_cast<std::int64_t>(pc) + length - 1 + closing.a))
            return false;
        for (std::int32_t k = pc; k < pc + length;) {
            const Decoded &e = decoded_[static_cast<std::size_t>(k)];
            if (e.op != REF) {
                ++k;
                continue;
            }
            if (e.operandLength == 3) {
                region.operandAt[static_cast<std::size_t>(k - head)] = static_cast<std::int32_t>(region.elementOperands.size());
                region.elementOperands.push_back(k);
                if (decoded_[static_cast<std::size_t>(k + 1)].op == REF)
                    slotOperand(k + 1);
            } else {
                slotOperand(k);
            }
            k += e.operandLength;
        }
        region.depth = std::max(region.depth, d.formDepth);
        pc += length;
    }
    return pc == region.end;
}

// The instructions of the loop's statement or test at `pc`: a direct form
// (with the JMP it takes) or a call statement; 0 for anything else.
std::int32_t ScriptMachine::loopTile(std::int32_t pc) const
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    // Calls and returns leave the frame the slots were found in.
    if (d.direct && d.form != FormNone && d.form != FormCall && d.form != FormReturn)
        return d.formLength + (d.jumpAfter ? 1 : 0);
    CallShape shape;
    return findCall(pc, shape) ? shape.length : 0;
}

// Whether a call statement starts at `pc` (CallShape); at most
// maxFormLength instructions are looked at.
bool ScriptMachine::findCall(std::int32_t pc, CallShape &shape) const
{
    shape = CallShape();
    auto at = [&](std::int32_t k) -> const Decoded & {
        static const Decoded none;
        return k < codeSize_ ? decoded_[static_cast<std::size_t>(k)] : none;
    };
    auto operandRef = [&](std::int32_t k) { return at(k).op == REF && at(k).operandLength != 3; };
    auto pushOperand = [&](std::int32_t k) { return at(k).op == PUSH && at(k).b == 1 && at(k).value; };
    std::int32_t k = pc;
    while (operandRef(k) && k - pc <= maxFormLength) {
        shape.pointers.push_back(k);
        k += at(k).operandLength;
    }
    if (shape.pointers.empty() || !pushOperand(k))
        return false;
    shape.resultPc = k++;
    while (at(k).op != CALLX && at(k).op != CALL) {
        if (pushOperand(k)) {
            shape.arguments.push_back(k++);
        } else if (at(k).op == REF && at(k).operandLength == 1 && at(k + 1).op == DEREF && at(k + 1).a == 1) {
            shape.arguments.push_back(k);
            k += 2;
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
        } else if (operandRef(k)) {
            ++depth;
            k += e.operandLength;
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

// The loop's head: its register code when that can run, else the head's own
// direct form.
std::int32_t ScriptMachine::loopForm(const Decoded *in)
{
    LoopRegion &region = loops_[static_cast<std::size_t>(in->loop)];
    // Under a limit the loop runs only whole passes that fit in what is
    // left, so that it stops where the forms one by one would.
    const std::int64_t budget =
        instructionLimit < 0 ? LoopCode::entryBudget : std::min<std::int64_t>(limitLeft_, LoopCode::entryBudget);
    if (budget >= region.end - region.head && region.misses < maxLoopMisses &&
        static_cast<std::int64_t>(top_) + region.depth <= maxStackSlots) {
        const std::uint32_t decodes = decodeCount_;
        if (const std::int32_t done = runLoop(region, static_cast<std::uint32_t>(budget))) {
            // A call in the loop may have decoded the code again.
            if (decodeCount_ == decodes)
                region.misses = 0;
            return done;
        }
        // A loop whose slots keep failing the checks costs each pass the
        // lookups: after a few such entries its head stays a plain form.
        ++region.misses;
    }
    // A loop may start with a statement that has no form of its own.
    return region.fallback ? (this->*region.fallback)(in) : 0;
}

std::int32_t ScriptMachine::runLoop(LoopRegion &region, std::uint32_t budget)
{
    const std::int64_t top = top_;
    const std::size_t slots = region.slotOperands.size();
    const std::size_t elements = region.elementOperands.size();
    loopPointers_.resize(slots + LoopCode::maxRegisters);
    loopBases_.resize(elements);
    bool same = region.built && region.tags.size() == slots + elements;
    std::uint8_t tags[64];
    const bool fewTags = slots + elements <= sizeof tags;
    for (std::size_t i = 0; i < slots; ++i) {
        ScriptVariant *v = loopSlot(&decoded_[static_cast<std::size_t>(region.slotOperands[i])], top);
        if (!v || !v->plainScalarValue())
            return 0;
        loopPointers_[i] = v;
        same = same && region.tags[i] == v->type();
        if (fewTags)
            tags[i] = v->type();
    }
    for (std::size_t i = 0; i < elements; ++i) {
        const Decoded &ref = decoded_[static_cast<std::size_t>(region.elementOperands[i])];
        const std::int64_t address = refAddress(ref);
        if (address < 0 || address >= top)
            return 0;
        const auto offset = static_cast<std::uint32_t>(address);
        const std::uint32_t maxOffset = directBound(ref, offset);
        const ScriptVariantType tag = stack_[offset].type();
        if (offset > maxOffset || tag > SVT_UINT64)
            return 0;
        loopBases_[i] = {offset, maxOffset};
        same = same && region.tags[slots + i] == tag;
        if (fewTags)
            tags[slots + i] = tag;
    }
    if (!same) {
        if (!fewTags)
            return 0;
        region.tags.assign(tags, tags + slots + elements);
        region.built = true;
        region.usable = buildLoop(region);
    }
    if (!region.usable)
        return 0;
    LoopCode::State state;
    state.pointers = loopPointers_.data();
    state.bases = loopBases_.data();
    state.stack = stack_.data();
    state.top = top;
    state.machineTop = &top_;
    state.budget = budget;
    state.pass = static_cast<std::uint32_t>(region.end - region.head);
    state.machine = this;
    state.makeCall = [](void *machine, std::int32_t call, LoopCode::State &s) {
        auto *m = static_cast<ScriptMachine *>(machine);
        if (call < 0)
            return m->loopReturn(m->runningLoop_->calls[static_cast<std::size_t>(-2 - call)], s);
        return m->loopCall(m->runningLoop_->calls[static_cast<std::size_t>(call)], s);
    };
    runningLoop_ = &region;
    pc_ = region.code.run(state);
    return static_cast<std::int32_t>(state.executed);
}

// The RET of a routine a loop may run inline: its body is assignments and
// copies on the slots of its own frame only (the result, then the
// arguments), then RET; -1 for any other routine.
std::int32_t ScriptMachine::inlineRoutine(const CallShape &shape) const
{
    const Decoded &call = decoded_[static_cast<std::size_t>(shape.callPc)];
    const auto frameSlots = static_cast<std::int32_t>(1 + shape.arguments.size());
    std::int32_t pc = call.a;
    for (std::int32_t forms = 0; pc >= 0 && pc < codeSize_ && forms < 8; ++forms) {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        if (d.op == RET)
            return pc;
        if (!d.direct || d.loop >= 0 || (d.form != FormAssign && d.form != FormCopy) || d.jumpAfter)
            return -1;
        for (std::int32_t k = pc; k < pc + d.formLength;) {
            const Decoded &e = decoded_[static_cast<std::size_t>(k)];
            if (e.op == REF && (e.operandLength != 1 || e.b != call.d || e.a < 0 || e.a >= frameSlots || !e.plainSlot))
                return -1;
            k += e.op == REF ? e.operandLength : 1;
        }
        pc += d.formLength;
    }
    return -1;
}

// Returns from a routine run inline, as RET does: gives -1 when the loop
// goes on, else the pc it leaves at.
std::int32_t ScriptMachine::loopReturn(const LoopCall &call, LoopCode::State &state)
{
    pc_ = call.returnPc;
    const CallFrame &f = frames_.back();
    if (frames_.size() < 2 || static_cast<std::int64_t>(top_) < static_cast<std::int64_t>(f.base) + f.resultCount)
        return pc_;
    pc_ = f.returnPc;
    top_ = f.base + f.resultCount;
    frames_.pop_back();
    ++state.executed;
    return -1;
}

// Makes a call statement's call: the stack as its single steps leave it
// before the CALLX (the pointers, the result slot, the argument values),
// then the call itself. Gives -1 when the loop may go on, with the result
// slot in its pointer register; otherwise the pc the loop leaves at, with
// the machine as the single steps leave it there. When the stack cannot
// take the statement, nothing of it is done.
std::int32_t ScriptMachine::loopCall(const LoopCall &call, LoopCode::State &state)
{
    const CallShape &shape = call.shape;
    const std::int64_t base = state.top;
    // A routine may run any number of instructions, more than a pass may:
    // under a limit its statement runs in the machine's own steps.
    if (instructionLimit >= 0 && decoded_[static_cast<std::size_t>(shape.callPc)].op == CALL)
        return call.statement;
    const std::size_t pointers = shape.pointers.size();
    const std::size_t slots = pointers + 1 + shape.arguments.size();
    if (base + static_cast<std::int64_t>(slots) > maxStackSlots ||
        stack_.size() < static_cast<std::size_t>(base) + slots)
        return call.statement;
    for (std::size_t i = 0; i < slots; ++i)
        if (!stack_[static_cast<std::size_t>(base) + i].ownsNothing())
            return call.statement;
    auto at = static_cast<std::size_t>(base);
    for (std::size_t i = 0; i < pointers; ++i) {
        // What REF (and its ADDRFs) push: the pointer keeps the bound of the
        // REF's own slot.
        const Decoded &ref = decoded_[static_cast<std::size_t>(shape.pointers[i])];
        const auto offset = static_cast<std::uint32_t>(state.pointers[call.pointerSlots[i]] - stack_.data());
        stack_[at++].setPlainPointer(&stack_, offset, refMaxOffset(ref, offset - call.fieldShifts[i]));
    }
    // Plain copies of plain values, as PUSH and DEREF make them.
    auto copy = [&](const ScriptVariant &from) {
        ScriptVariant &to = stack_[at++];
        to.setPlainScalar(from.plainScalar<std::uint64_t>(), from.type());
        to.setChanged(from.changed());
    };
    const std::size_t result = at;
    copy(*decoded_[static_cast<std::size_t>(shape.resultPc)].value);
    for (std::size_t i = 0; i < shape.arguments.size(); ++i) {
        const std::int32_t slot = call.argumentSlots[i];
        copy(slot < 0 ? *decoded_[static_cast<std::size_t>(shape.arguments[i])].value : *state.pointers[slot]);
    }
    // The call may decode the code again: what follows it keeps to copies.
    const std::int32_t statement = call.statement, callPc = shape.callPc, resultPointer = call.resultPointer;
    const ScriptVariantType resultTag = call.resultTag;
    const std::uint32_t decodes = decodeCount_;
    const std::size_t frames = frames_.size();
    top_ = static_cast<std::int32_t>(at);
    pc_ = callPc;
    state.executed += static_cast<std::uint32_t>(callPc - statement);
    if (call.calleeFirst >= 0) {
        // What CALL does; the routine's forms follow in the loop's code.
        const Decoded &in = decoded_[static_cast<std::size_t>(callPc)];
        if (static_cast<std::int64_t>(frames) >= maxCallDepth || in.a < 0 || in.a > codeSize_)
            return pc_;
        frames_.push_back(CallFrame{1, static_cast<std::int32_t>(shape.arguments.size()), callPc + 1,
                                    static_cast<std::int32_t>(result), in.d});
        pc_ = in.a;
        ++state.executed;
        for (std::size_t i = 0; i < slots - pointers; ++i)
            state.pointers[call.calleeFirst + static_cast<std::int32_t>(i)] = &stack_[result + i];
        state.pointers[resultPointer] = &stack_[result];
        return -1;
    }
    std::uint32_t steps = 0;
    bool ok = false;
    bool anyStore = false;
    try {
        if (decoded_[static_cast<std::size_t>(callPc)].op == CALLX) {
            ok = callExternal(decoded_[static_cast<std::size_t>(callPc)]);
            steps = 1;
            if (ok)
                ++pc_;
        } else {
            ok = runRoutine(callPc + 1, frames, state.budget - std::min(state.budget, state.executed), steps,
                            anyStore);
        }
    } catch (...) {
        executed_ += state.executed + steps;
        throw;
    }
    state.executed += steps;
    if (!ok) {
        loopBreak_ = loopFailed_ = true;
        return pc_;
    }
    if (decodeCount_ != decodes || halted || pc_ != callPc + 1 || frames_.size() != frames) {
        loopBreak_ = true;
        return pc_;
    }
    ScriptVariant &value = stack_[result];
    if (stack_.data() != state.stack || top_ != static_cast<std::int32_t>(result + 1) ||
        value.type() != resultTag || !value.plainScalarValue())
        return pc_;
    // A routine's steps may store into the loop's variables: they must
    // still hold plain scalars of the tags the code was built for.
    if (anyStore) {
        const LoopRegion &region = *runningLoop_;
        for (std::size_t i = 0; i < region.slotOperands.size(); ++i) {
            const ScriptVariant &v = *state.pointers[i];
            if (v.type() != region.tags[i] || !v.plainScalarValue())
                return pc_;
        }
    }
    state.pointers[resultPointer] = &value;
    return -1;
}

// Translates the loop for the tags in region.tags; false where some form
// would always decline with them.
bool ScriptMachine::buildLoop(LoopRegion &region)
{
    LoopCode &code = region.code;
    code.clear();
    std::vector<std::int32_t> opAt(static_cast<std::size_t>(region.end - region.head), -1);
    std::vector<std::pair<std::int32_t, std::int32_t>> targets; // operation, pc it branches to
    region.calls.clear();
    for (std::int32_t pc = region.head; pc < region.end;) {
        opAt[static_cast<std::size_t>(pc - region.head)] = code.size();
        if (!buildForm(region, pc, targets))
            return false;
        pc += loopTile(pc);
    }
    std::map<std::int32_t, std::int32_t> exits;
    auto exitTo = [&](std::int32_t pc) {
        auto found = exits.find(pc);
        if (found != exits.end())
            return found->second;
        const std::int32_t at = code.size();
        code.exit(pc);
        exits.emplace(pc, at);
        return at;
    };
    exitTo(region.end);
    for (const auto &[op, pc] : targets) {
        std::int32_t to = -1;
        if (pc >= region.head && pc < region.end) {
            to = opAt[static_cast<std::size_t>(pc - region.head)];
            if (to < 0)
                return false; // into the middle of a form
        } else {
            to = exitTo(pc);
        }
        code.setTarget(op, to, pc);
    }
    return true;
}

// An operand at `pc` read into `reg` for an operation of `type`.
bool ScriptMachine::buildOperand(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                                 std::int32_t type, std::int32_t &temporary)
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    const auto t = static_cast<ScriptVariantType>(type);
    if (d.op == PUSH)
        return d.value && region.code.constant(reg, *d.value, t);
    std::int32_t pointer = 0;
    ScriptVariantType tag = SVT_UNDEFINED;
    return buildTarget(region, pc, formPc, false, pointer, tag, temporary) && region.code.load(reg, pointer, tag, t);
}

// The slot or element at `pc` as a pointer register and its tag; an element
// gets the next temporary register. An element to be written or copied must
// be a plain scalar, one only read needs its tag.
bool ScriptMachine::buildTarget(LoopRegion &region, std::int32_t pc, std::int32_t formPc, bool plain,
                                std::int32_t &pointer, ScriptVariantType &tag, std::int32_t &temporary)
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    if (inlining_ && (pc < region.head || pc >= region.end)) {
        // A slot of the routine's own frame, where its REF finds it.
        if (d.operandLength != 1 || d.b != inlining_->level || d.a < 0 ||
            d.a >= static_cast<std::int32_t>(inlining_->tags.size()) || !d.plainSlot)
            return false;
        pointer = inlining_->first + d.a;
        tag = inlining_->tags[static_cast<std::size_t>(d.a)];
        return true;
    }
    const std::size_t slots = region.slotOperands.size();
    const std::int32_t index = region.operandAt[static_cast<std::size_t>(pc - region.head)];
    if (d.operandLength != 3) {
        pointer = index;
        tag = static_cast<ScriptVariantType>(region.tags[static_cast<std::size_t>(index)]);
        return true;
    }
    if (temporary >= static_cast<std::int32_t>(slots) + LoopCode::maxRegisters)
        return false;
    LoopCode::Element e;
    e.base = index;
    e.tag = static_cast<ScriptVariantType>(region.tags[slots + static_cast<std::size_t>(index)]);
    const Decoded &at = decoded_[static_cast<std::size_t>(pc + 1)];
    const Decoded &idx = decoded_[static_cast<std::size_t>(pc + 2)];
    if (at.op == PUSH) {
        if (!at.value || !plainarithmetic::readPlain(*at.value, e.index))
            return false;
    } else {
        e.indexSlot = region.operandAt[static_cast<std::size_t>(pc + 1 - region.head)];
        const auto indexTag = static_cast<ScriptVariantType>(region.tags[static_cast<std::size_t>(e.indexSlot)]);
        if (indexTag == SVT_FLOAT32 || indexTag == SVT_FLOAT64)
            return false;
        e.indexInt32 = indexTag == SVT_INT32;
    }
    if (idx.a < 0)
        return false;
    e.low = idx.b;
    e.stride = idx.a;
    pointer = temporary++;
    tag = e.tag;
    region.code.element(pointer, e, plain, formPc);
    return true;
}

// One form of the loop at `pc`; its branches go to `targets` for later.
bool ScriptMachine::buildForm(LoopRegion &region, std::int32_t pc,
                              std::vector<std::pair<std::int32_t, std::int32_t>> &targets)
{
    LoopCode &code = region.code;
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    std::int32_t temporary = static_cast<std::int32_t>(region.slotOperands.size());
    CallShape shape;
    const bool callStatement = !(in->direct && in->form != FormNone) && findCall(pc, shape);
    const std::int32_t type = callStatement ? shape.type : in->formType;
    const std::int32_t count = in->formLength + (in->jumpAfter ? 1 : 0);
    bool truth[LoopCode::maxRegisters] = {};
    // The operands and BINOPs in[from..to) into registers from `depth` on;
    // a BINOP that cannot complete leaves for `failure`.
    auto evaluateFrom = [&](std::int32_t from, std::int32_t to, std::int32_t &depth, std::int32_t failure) {
        for (std::int32_t k = from; k < to;) {
            const Decoded &e = in[k];
            if (e.op == BINOP) {
                if (depth < 2 || !code.binary(depth - 2, e.a, static_cast<ScriptVariantType>(type), failure))
                    return false;
                truth[depth - 2] = LoopCode::truthOperator(e.a);
                --depth;
                ++k;
                continue;
            }
            // A constant right operand goes into its BINOP.
            if (e.op == PUSH && depth >= 1 && k + 1 < to && in[k + 1].op == BINOP) {
                if (!e.value ||
                    !code.binary(depth - 1, in[k + 1].a, static_cast<ScriptVariantType>(type), failure, e.value))
                    return false;
                truth[depth - 1] = LoopCode::truthOperator(in[k + 1].a);
                k += 2;
                continue;
            }
            if (depth >= LoopCode::maxRegisters - 1 || !buildOperand(region, pc + k, pc, depth, type, temporary))
                return false;
            truth[depth++] = false;
            k += e.op == REF ? e.operandLength : 1;
        }
        return true;
    };
    auto evaluate = [&](std::int32_t from, std::int32_t to, std::int32_t &depth) {
        depth = 0;
        return evaluateFrom(from, to, depth, pc);
    };
    auto branch = [&](std::int32_t reg, bool equality) {
        const Decoded &jump = in[in->formLength - 1];
        const bool when = jump.op == TJMP;
        const std::int32_t target = pc + in->formLength - 1 + jump.a;
        if (equality) {
            targets.emplace_back(code.size(), target);
            return code.branchEqual(reg, static_cast<ScriptVariantType>(type), when, 0, count);
        }
        targets.emplace_back(code.branch(reg, when, count), target);
        return true;
    };
    auto jumpAfter = [&] {
        if (in->jumpAfter)
            targets.emplace_back(code.jump(0, 0, 0), pc + in->formLength + in[in->formLength].a);
        return true;
    };
    std::int32_t depth = 0;
    if (callStatement) {
        // The call first: the operands before the result are read after it,
        // as the single steps read them at the BINOP.
        std::int32_t pointer = 0;
        ScriptVariantType tag = SVT_UNDEFINED;
        const ScriptVariant &initial = *decoded_[static_cast<std::size_t>(shape.resultPc)].value;
        if (!buildTarget(region, pc, pc, true, pointer, tag, temporary) || !initial.plainScalarValue() ||
            temporary >= static_cast<std::int32_t>(region.slotOperands.size()) + LoopCode::maxRegisters)
            return false;
        LoopCall call;
        call.statement = pc;
        call.shape = shape;
        for (const std::int32_t at : shape.pointers) {
            call.pointerSlots.push_back(region.operandAt[static_cast<std::size_t>(at - region.head)]);
            std::uint32_t shift = 0;
            for (std::int32_t k = 1; k < decoded_[static_cast<std::size_t>(at)].operandLength; ++k)
                shift += static_cast<std::uint32_t>(decoded_[static_cast<std::size_t>(at + k)].a);
            call.fieldShifts.push_back(shift);
        }
        for (const std::int32_t at : shape.arguments) {
            const Decoded &argument = decoded_[static_cast<std::size_t>(at)];
            if (argument.op == PUSH && !argument.value->plainScalarValue())
                return false;
            call.argumentSlots.push_back(argument.op == PUSH
                                             ? -1
                                             : region.operandAt[static_cast<std::size_t>(at - region.head)]);
        }
        call.resultPointer = temporary++;
        call.resultTag = initial.type();
        const auto index = static_cast<std::int32_t>(region.calls.size());
        code.call(index, pc);
        const Decoded &callIn = decoded_[static_cast<std::size_t>(shape.callPc)];
        const std::int32_t returnPc = callIn.op == CALL ? inlineRoutine(shape) : -1;
        const std::int32_t frameSlots = 1 + static_cast<std::int32_t>(shape.arguments.size());
        // A routine inside the loop itself keeps to its own steps.
        if (returnPc >= 0 && (callIn.a >= region.end || returnPc < region.head) &&
            temporary + frameSlots <= static_cast<std::int32_t>(region.slotOperands.size()) + LoopCode::maxRegisters) {
            // The routine's assignments go into the loop's code between the
            // call and its return.
            InlineFrame frame;
            frame.first = temporary;
            frame.level = decoded_[static_cast<std::size_t>(shape.callPc)].d;
            frame.tags.push_back(call.resultTag);
            for (std::size_t i = 0; i < shape.arguments.size(); ++i) {
                const std::int32_t slot = call.argumentSlots[i];
                frame.tags.push_back(slot < 0 ? decoded_[static_cast<std::size_t>(shape.arguments[i])].value->type()
                                              : static_cast<ScriptVariantType>(region.tags[static_cast<std::size_t>(slot)]));
            }
            call.calleeFirst = temporary;
            call.returnPc = returnPc;
            region.calls.push_back(call);
            inlining_ = &frame;
            bool built = true;
            for (std::int32_t at = decoded_[static_cast<std::size_t>(shape.callPc)].a; built && at < returnPc;
                 at += decoded_[static_cast<std::size_t>(at)].formLength)
                built = buildForm(region, at, targets);
            inlining_ = nullptr;
            if (!built)
                return false;
            code.call(-2 - index, returnPc);
        } else {
            region.calls.push_back(call);
        }
        const std::int32_t done = shape.callPc + 1 - pc;
        const std::int32_t rest = shape.length - done;
        if (shape.type < 0)
            return code.copy(pointer, tag, call.resultPointer, call.resultTag, rest) && (code.restoreTop(), true);
        const auto t = static_cast<ScriptVariantType>(type);
        for (std::size_t i = 1; i < shape.pointers.size(); ++i, ++depth) {
            const std::int32_t slot = call.pointerSlots[i];
            if (depth >= LoopCode::maxRegisters - 1 ||
                !code.load(depth, slot, static_cast<ScriptVariantType>(region.tags[static_cast<std::size_t>(slot)]), t))
                return false;
        }
        if (depth >= LoopCode::maxRegisters - 1 || !code.load(depth++, call.resultPointer, call.resultTag, t) ||
            !evaluateFrom(shape.callPc + 1 - pc, shape.length - 1, depth, shape.callPc + 1) || depth != 1 ||
            !code.store(pointer, tag, 0, t, truth[0], rest))
            return false;
        code.restoreTop();
        return true;
    }
    switch (in->form) {
    case FormAssign: {
        std::int32_t pointer = 0;
        ScriptVariantType tag = SVT_UNDEFINED;
        return buildTarget(region, pc, pc, true, pointer, tag, temporary) &&
               evaluate(in->formSplit, in->formLength - 1, depth) && depth == 1 &&
               code.store(pointer, tag, 0, static_cast<ScriptVariantType>(type), truth[0], count) && jumpAfter();
    }
    case FormCopy: {
        std::int32_t pointer = 0;
        ScriptVariantType tag = SVT_UNDEFINED;
        if (!buildTarget(region, pc, pc, true, pointer, tag, temporary))
            return false;
        const Decoded &source = in[in->formSplit];
        if (source.op == PUSH)
            return source.value && code.copyConstant(pointer, tag, *source.value, count) && jumpAfter();
        std::int32_t from = 0;
        ScriptVariantType fromTag = SVT_UNDEFINED;
        return buildTarget(region, pc + in->formSplit, pc, true, from, fromTag, temporary) &&
               code.copy(pointer, tag, from, fromTag, count) && jumpAfter();
    }
    case FormTest:
        return evaluate(0, in->formLength - 1, depth) && depth == 1 && truth[0] && branch(0, false);
    case FormTruth: {
        if (in->op == PUSH) {
            if (!in->value || in->value->type() != SVT_BOOL || !code.constant(0, *in->value, SVT_INT32))
                return false;
            return branch(0, false);
        }
        std::int32_t pointer = 0;
        ScriptVariantType tag = SVT_UNDEFINED;
        return buildTarget(region, pc, pc, false, pointer, tag, temporary) && tag == SVT_BOOL &&
               code.load(0, pointer, tag, SVT_INT32) && branch(0, false);
    }
    case FormCompare:
        return evaluate(0, in->formSplit, depth) && depth == 2 && !truth[0] && branch(0, true);
    case FormStep: {
        std::int32_t pointer = 0;
        ScriptVariantType tag = SVT_UNDEFINED;
        const Decoded &unop = in[in->formSplit];
        return (unop.a == UnIncrement || unop.a == UnDecrement) &&
               buildTarget(region, pc, pc, true, pointer, tag, temporary) && tag == unop.b &&
               code.step(pointer, tag, unop.a == UnIncrement, count) && jumpAfter();
    }
    case FormJump:
        targets.emplace_back(code.jump(0, 0, 1), pc + in->a);
        return true;
    default:
        return false;
    }
}
