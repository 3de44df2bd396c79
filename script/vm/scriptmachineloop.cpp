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
    // Calls and returns leave the frame the slots were found in.
    auto inLoops = [](std::int32_t form) { return form != FormNone && form != FormCall && form != FormReturn; };
    std::int32_t pc = head;
    while (pc < region.end) {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        if (!d.direct || !inLoops(d.form))
            return false;
        const std::int32_t length = d.formLength + (d.jumpAfter ? 1 : 0);
        const Decoded &closing = decoded_[static_cast<std::size_t>(pc + length - 1)];
        if ((d.form == FormJump || d.jumpAfter || d.form == FormTest || d.form == FormTruth ||
             d.form == FormCompare) &&
            !inside(static_cast<std::int64_t>(pc) + length - 1 + closing.a))
            return false;
        for (std::int32_t k = pc; k < pc + d.formLength;) {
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
        if (const std::int32_t done = runLoop(region, static_cast<std::uint32_t>(budget))) {
            region.misses = 0;
            return done;
        }
        // A loop whose slots keep failing the checks costs each pass the
        // lookups: after a few such entries its head stays a plain form.
        ++region.misses;
    }
    return (this->*region.fallback)(in);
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
    std::uint32_t done = 0;
    pc_ = region.code.run(loopPointers_.data(), loopBases_.data(), stack_.data(), top, budget,
                          static_cast<std::uint32_t>(region.end - region.head), done);
    return static_cast<std::int32_t>(done);
}

// Translates the loop for the tags in region.tags; false where some form
// would always decline with them.
bool ScriptMachine::buildLoop(LoopRegion &region)
{
    LoopCode &code = region.code;
    code.clear();
    std::vector<std::int32_t> opAt(static_cast<std::size_t>(region.end - region.head), -1);
    std::vector<std::pair<std::int32_t, std::int32_t>> targets; // operation, pc it branches to
    for (std::int32_t pc = region.head; pc < region.end;) {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        opAt[static_cast<std::size_t>(pc - region.head)] = code.size();
        if (!buildForm(region, pc, targets))
            return false;
        pc += d.formLength + (d.jumpAfter ? 1 : 0);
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
    const std::int32_t type = in->formType;
    const std::int32_t count = in->formLength + (in->jumpAfter ? 1 : 0);
    bool truth[LoopCode::maxRegisters] = {};
    // The operands and BINOPs in[from..to) into registers from 0 on.
    auto evaluate = [&](std::int32_t from, std::int32_t to, std::int32_t &depth) {
        depth = 0;
        for (std::int32_t k = from; k < to;) {
            const Decoded &e = in[k];
            if (e.op == BINOP) {
                if (depth < 2 || !code.binary(depth - 2, e.a, static_cast<ScriptVariantType>(type), pc))
                    return false;
                truth[depth - 2] = LoopCode::truthOperator(e.a);
                --depth;
                ++k;
                continue;
            }
            // A constant right operand goes into its BINOP.
            if (e.op == PUSH && depth >= 1 && k + 1 < to && in[k + 1].op == BINOP) {
                if (!e.value || !code.binary(depth - 1, in[k + 1].a, static_cast<ScriptVariantType>(type), pc, e.value))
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
        if (in->jumpAfter) {
            targets.emplace_back(code.size(), pc + in->formLength + in[in->formLength].a);
            code.jump(0, 0, 0);
        }
        return true;
    };
    std::int32_t depth = 0;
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
        targets.emplace_back(code.size(), pc + in->a);
        code.jump(0, 0, 1);
        return true;
    default:
        return false;
    }
}
