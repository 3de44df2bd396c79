// The interpreter: run, step and the execution of each opcode. execute()
// is the reference every faster way is compared with (TraceGeneral runs it
// alone). runPlain() drives the fast path: at each pc the translated code
// of a loop or straight run, a direct form or a single lean step (plainOp),
// and execute() for anything else and for every error.

#include "script/vm/scripthostobject.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/plainarithmetic.h"
#include "script/vm/stackdepth.h"
#include "script/vm/valueoperations.h"

#include <algorithm>
#include <exception>
#include <iomanip>
#include <limits>
#include <map>
#include <ostream>
#include <type_traits>
#include <utility>
#include <vector>

// The entries' opcodes and operands read from the instructions, which are
// packed first: the two are never held beside each other at full size.
void ScriptMachine::readInstructions()
{
    instructions.pack();
    // A PUSH of a plain scalar reads a copy in one block at its exact size
    // (the addresses stay), not a value of its own held in the instruction;
    // PUSHes of the same tag and bits read one copy. A PUSH of a value held
    // whole reads a copy of its own after them. One read of the code: a
    // PUSH's entry holds the number of its key or value in `a` (unused by
    // PUSH) until the values are in place.
    std::uint8_t tag = 0;
    std::uint64_t bits = 0;
    // The distinct keys in the order first met, found again through a
    // table of their numbers (open addressing, at most half full): a
    // PUSH's entry holds its key's number, and no key is held per PUSH.
    using Key = std::pair<std::uint8_t, std::uint64_t>;
    std::vector<Key> keys;
    std::vector<std::int32_t> numbers;
    auto slotOf = [&numbers](const Key &key) {
        const std::size_t mask = numbers.size() - 1;
        return static_cast<std::size_t>((key.second ^ key.first) * 0x9e3779b97f4a7c15u >> 32) & mask;
    };
    auto keyNumber = [&](const Key &key) {
        if (2 * (keys.size() + 1) > numbers.size()) {
            numbers.assign(std::max<std::size_t>(16, 2 * numbers.size()), -1);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                std::size_t at = slotOf(keys[k]);
                while (numbers[at] >= 0)
                    at = (at + 1) & (numbers.size() - 1);
                numbers[at] = static_cast<std::int32_t>(k);
            }
        }
        std::size_t at = slotOf(key);
        for (; numbers[at] >= 0; at = (at + 1) & (numbers.size() - 1))
            if (keys[static_cast<std::size_t>(numbers[at])] == key)
                return numbers[at];
        numbers[at] = static_cast<std::int32_t>(keys.size());
        keys.push_back(key);
        return numbers[at];
    };
    std::vector<ScriptVariant> wholeValues;
    // The sentinel included, so that its append does not double the block.
    decoded_.clear();
    decoded_.reserve(instructions.size() + 1);
    decoded_.resize(instructions.size());
    std::vector<WideEntry> wide;
    std::size_t i = 0;
    instructions.forEach([&](const ScriptInstruction &in) {
        const auto pc = static_cast<std::int32_t>(i);
        Decoded &d = decoded_[i++];
        d = Decoded();
        d.op = in.opcode >= 0 && in.opcode < opcodeCount ? static_cast<std::uint8_t>(in.opcode) : unknownOpcode;
        const auto &ops = in.operands;
        std::int32_t b = 0;
        std::int32_t c = 0;
        try {
            if (in.opcode == PUSH && !ops.empty() && ops.plainAt(0, tag, bits)) {
                d.a = keyNumber(Key(tag, bits));
            } else if (in.opcode == PUSH) {
                d.a = -1 - static_cast<std::int32_t>(wholeValues.size());
                wholeValues.push_back(in.pushValue());
            } else if (!ops.empty()) {
                d.a = ops.toInt32(0);
            }
            if (ops.size() > 1)
                b = ops.toInt32(1);
            // A PUSH reads no c.
            if (ops.size() > 2 && in.opcode != PUSH)
                c = ops.toInt32(2);
            if (ops.size() > 3 && in.opcode != PUSH) {
                // A CALL's level past the entry's byte is refused (the
                // verifier names it); no other opcode but REF reads it.
                const std::int32_t flagOrLevel = in.opcode == REF ? (ops[3].toBool() ? 1 : 0) : ops.toInt32(3);
                d.d = static_cast<std::int8_t>(flagOrLevel);
                if (in.opcode == CALL && d.d != flagOrLevel)
                    d.op = badOperands;
            }
        } catch (const std::exception &) {
            d.op = badOperands;
        }
        // A REF's operand is one instruction until the decode finds more.
        const std::int32_t flag = d.d != 0 ? 1 : 0;
        if (d.op == REF)
            d.d = static_cast<std::int8_t>(1 | (flag ? Decoded::refFlagBit : 0));
        // A WRITE's line takes its c's place; the c of an instruction that
        // may end a form holds the form's marks (formMarks).
        const bool line = d.op == WRITE;
        const bool marks = holdsMarks(d.op);
        d.b = static_cast<std::int8_t>(line ? 0 : b);
        d.c = line ? b : c;
        // Operands past the entry's bounds: the instruction is held whole,
        // and its entry sends the run to the general step.
        const bool fits = line ? c == 0 && d.c == b : marks ? c == 0 && d.b == b : d.b == b && d.c == c;
        if (d.op < opcodeCount && !fits) {
            wide.push_back(WideEntry{pc, d.a, b, c, d.op == REF ? flag : d.d, d.op});
            d.op = wideOperands;
        }
    });
    // The values in the keys' sorted order: sorted[i] is the number of
    // the key at i, and numbers[k] becomes the place of key k.
    std::vector<std::int32_t> sorted(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        sorted[k] = static_cast<std::int32_t>(k);
    std::sort(sorted.begin(), sorted.end(), [&keys](std::int32_t x, std::int32_t y) {
        return keys[static_cast<std::size_t>(x)] < keys[static_cast<std::size_t>(y)];
    });
    std::vector<std::int32_t>(keys.size()).swap(numbers);
    std::vector<ScriptVariant>(keys.size() + wholeValues.size()).swap(pushValues_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto k = static_cast<std::size_t>(sorted[i]);
        pushValues_[i].setPlainScalar(keys[k].second, static_cast<ScriptVariantType>(keys[k].first));
        numbers[k] = static_cast<std::int32_t>(i);
    }
    for (std::size_t k = 0; k < wholeValues.size(); ++k)
        pushValues_[keys.size() + k] = std::move(wholeValues[k]);
    const auto place = [&](std::int32_t key) {
        const std::size_t at = key >= 0 ? static_cast<std::size_t>(numbers[static_cast<std::size_t>(key)])
                                        : keys.size() + static_cast<std::size_t>(-1 - key);
        return &pushValues_[at];
    };
    for (Decoded &d : decoded_)
        if (d.op == PUSH)
            d.value = place(d.a);
    for (WideEntry &w : wide)
        if (w.op == PUSH)
            w.value = place(w.a);
    if (rare_ || !wide.empty()) {
        wide.shrink_to_fit();
        rare().wide = std::move(wide);
    }
}

void ScriptMachine::decode()
{
    // One entry per instruction, made while the instructions are held packed.
    static_assert(sizeof(Decoded) <= 16, "the decoded entry stays compact");
    ++decodeCount_;
    // Code that stayed packed since the last decode has not changed: its
    // entries keep what the read of the instructions gave them.
    if (instructions.packed() && deepestEntry_ == entryPc && decoded_.size() == instructions.size() + 1) {
        decoded_.pop_back();
        for (Decoded &d : decoded_) {
            Decoded read;
            read.op = d.op;
            read.value = d.value; // a, c and d, or a PUSH's value
            read.b = d.b;
            // What the decode found is found again: a REF's operand
            // length, a form's marks.
            if (d.op == REF)
                read.setRefLength(1);
            if (holdsMarks(d.op))
                read.c = 0;
            d = read;
        }
    } else {
        deepestStack_ = StackDepth::deepest(instructions, entryPc, std::numeric_limits<std::int32_t>::max());
        deepestEntry_ = entryPc;
        readInstructions();
    }
    codeSize_ = static_cast<std::int32_t>(decoded_.size());
    decodeDirectForms();
    decodeCallForms();
    auto opAt = [this](std::size_t i) { return i < decoded_.size() ? decoded_[i].op : -1; };
    // [BINOP,] MOVS of one value, then the RET or a JMP to it (the end of
    // a branch): resultForm. Gives the instructions it runs, 0 for none.
    auto resultRun = [&](std::size_t i) -> std::uint8_t {
        const std::size_t move = i + (decoded_[i].op == BINOP ? 1 : 0);
        if ((decoded_[i].op != BINOP && decoded_[i].op != MOVS) || decoded_[move].op != MOVS ||
            decoded_[move].a != 1 || decoded_[move].b != 1)
            return 0;
        const std::size_t after = move + 1;
        if (returnOf(after) < 0)
            return 0;
        return static_cast<std::uint8_t>(after - i + (opAt(after) == JMP ? 2 : 1));
    };
    for (std::size_t i = 0; i < decoded_.size(); ++i) {
        Decoded &d = decoded_[i];
        // A routine's last statement, a direct form, returns in the same
        // step; so does one whose jump goes to the RET (the end of a branch).
        const std::size_t end = i + static_cast<std::size_t>(d.formLength);
        const std::int32_t form = formOf(d);
        const std::int64_t returnAt =
            !d.jumpAfter ? static_cast<std::int64_t>(end) : static_cast<std::int64_t>(end) + decoded_[end].a;
        d.returnAfter = d.direct &&
                        (form == FormAssign || form == FormCopy || form == FormStep || form == FormAppend) &&
                        returnAt >= 0 && returnAt < codeSize_ && decoded_[static_cast<std::size_t>(returnAt)].op == RET;
        d.span = static_cast<std::uint8_t>(d.formLength + (d.jumpAfter ? 1 : 0) + (d.returnAfter ? 1 : 0));
        if (d.returnAfter)
            d.direct = returningRun(d.direct);
        if (d.direct)
            continue;
        // Every other instruction of the lean steps starts a lean form, so
        // that the chain of forms goes on through it; a routine's last
        // statement on the values its calls left returns with it.
        if (const std::uint8_t span = resultRun(i)) {
            d.direct = resultRunFor(&d, opAt(i + span - 2) == JMP).run;
            d.span = span;
        } else if (d.op == REF || d.op == PUSH || d.op == BINOP || d.op == UNOP || d.op == MOVS || d.op == POP ||
                   d.op == ADDRF || d.op == IDX || d.op == DEREF || d.op == CMPS || d.op == FJMP || d.op == TJMP) {
            d.direct = &ScriptMachine::leanForm;
        }
    }
    // A lean form runs the lean steps up to the next form of another kind,
    // a jump ending it: its span counts from the back.
    std::int32_t following = 0;
    for (std::size_t i = decoded_.size(); i-- > 0;) {
        Decoded &d = decoded_[i];
        const bool jump = d.op == JMP || d.op == FJMP || d.op == TJMP;
        following = !(d.direct == &ScriptMachine::leanForm) ? 0 : jump ? 1 : std::min(following + 1, maxLeanRun);
        if (following)
            d.span = static_cast<std::uint8_t>(following);
    }
    decodeLoops();
    markLoopHeads();
    // The sentinel past the last instruction.
    decoded_.emplace_back();
    decoded_.back().op = EXIT;
}

void ScriptMachine::markLoopHeads()
{
    // The last region of a head wins, as a head has one mark.
    std::vector<std::size_t> looked;
    const std::size_t marks = maxDirectRuns - 1 - loopIndex_;
    for (std::size_t k = 0; k < loops_.size(); ++k) {
        Decoded &d = decoded_[static_cast<std::size_t>(loops_[k].head)];
        d.direct = DirectRef::at(static_cast<std::uint8_t>(k < marks ? loopIndex_ + 1 + k : loopIndex_));
        if (k >= marks)
            looked.push_back(k);
    }
    // A power of two, at least four slots a region.
    std::size_t size = looked.empty() ? 0 : 4;
    while (size < 4 * looked.size())
        size *= 2;
    std::vector<std::int16_t> heads(size, -1);
    for (auto k = looked.rbegin(); k != looked.rend(); ++k) {
        std::size_t h = static_cast<std::uint32_t>(loops_[*k].head) & (size - 1);
        while (heads[h] >= 0)
            h = (h + 1) & (size - 1);
        heads[h] = static_cast<std::int16_t>(*k);
    }
    if (rare_ || !heads.empty())
        rare().loopHeads.swap(heads);
}

bool ScriptMachine::fail(const std::string &text)
{
    runtimeError(text);
    return false;
}

void ScriptMachine::run()
{
    if (runState_ != 1)
        reset();
    if (decoded_.size() != instructions.size() + 1)
        decode();
    const std::size_t startDepth = frames_.size();
    // The limit counts the steps of this call, so that a run stopped at the
    // limit gets the whole limit again on the next call.
    std::int64_t steps = 0;
    bool result = false;
    try {
        // Bits of the option word that trace nothing leave the fast path on.
        const bool plain = !(traceFlags & (TraceInstructions | TraceStack | TraceExternals | TraceStatics | TraceCalls |
                                           TraceOperations | TraceGeneral)) &&
                           !steppingOn;
        const bool stops = breakpointsOn && !breakpoints.empty();
        for (;;) {
            if (plain) {
                result = stops ? runPlain<true>(steps) : runPlain<false>(steps);
                break;
            }
            result = stepChecked();
            ++executed_;
            ++steps;
            if (!result)
                break;
            if (instructionLimit >= 0 && steps > instructionLimit)
                break;
            if (breakpointsOn && breakpoints.count(pc_))
                break;
            if (steppingOn && !stepSet.count(pc_) && !(stepOver && frames_.size() > startDepth))
                break;
        }
    } catch (const std::exception &e) {
        runtimeError(e.what());
        result = false;
    }
    if (!result)
        runState_ = 0;
}

// The lean forms of the common instructions: each does what execute() does
// when its operands are plain scalars and pointers and nothing can fail, and
// gives false with nothing changed otherwise. Inlined into the loop and into
// the lean forms: a call per instruction costs as much as the step.
template <std::int32_t Op> [[gnu::always_inline]] inline bool ScriptMachine::plainOp(const Decoded &in)
{
    using namespace plainarithmetic;
    if constexpr (Op == REF) {
        const std::int64_t address = refAddress(in);
        if (address >= top_ || top_ >= maxStackSlots)
            return false;
        const auto offset = static_cast<std::uint32_t>(address);
        if (address >= stack_.inlineFirst()) {
            if (stack_.inlineAt(offset)->type() == SVT_POINTER)
                return false;
        } else {
            // Below the inline part: a slot a run holds is a raw scalar,
            // never a pointer to collapse.
            const ScriptVariant *held = address >= 0 ? stack_.held(offset) : nullptr;
            if (address < 0 || (held && held->type() == SVT_POINTER))
                return false;
        }
        ScriptVariant &p = pushSlot();
        const std::uint32_t maxOffset = refMaxOffset(in, offset);
        if (!p.ownsNothing() || offset > maxOffset) {
            --top_;
            return false;
        }
        p.setPlainPointer(&stack_, offset, maxOffset);
        p.setChanged(false);
    } else if constexpr (Op == PUSH) {
        if (in.b != 1 || top_ >= maxStackSlots)
            return false;
        pushSlot() = *in.value;
    } else if constexpr (Op == BINOP) {
        ScriptVariant *s = topSlots(2);
        if (!s || !binaryPlain(in.a, in.b, s[0], s[1]))
            return false;
        --top_;
    } else if constexpr (Op == UNOP) {
        ScriptVariant *s = topSlots(1);
        if (!s || !stepPlain(in.a, in.b, *s))
            return false;
    } else if constexpr (Op == MOVS) {
        ScriptVariant *s = topSlots(2);
        if ((in.a != 1 && in.a != 3) || in.b != 1 || !s)
            return false;
        ScriptVariant *target = plainTarget(s[0]);
        const ScriptVariant *value = &s[1];
        if (in.a == 3) {
            // &L := &R: the value one pointer away; on the stack, one below
            // the operands (a pointer is never made past its bound).
            const bool onStack = value->pointsInto(&stack_);
            const std::uint32_t offset = value->pointerOffset();
            if (onStack && offset >= static_cast<std::uint32_t>(top_ - 2))
                return false;
            value = plainTarget(*value);
        }
        if (!target || !value) {
            if (!runMove(s, in.a == 3))
                return false;
        } else if (!assignPlain(*target, *value)) {
            return false;
        }
        top_ -= 2;
    } else if constexpr (Op == ADDRF) {
        ScriptVariant *p = topSlots(1);
        if (!p || (p->type() == SVT_POINTER && !p->offsetPlainPointer(in.a)))
            return false;
    } else if constexpr (Op == IDX) {
        ScriptVariant *s = topSlots(2);
        if (!s || in.a < 0)
            return false;
        const ScriptVariant *i = plainOperand(s[1]);
        std::int32_t index = 0;
        if (!i || !readPlain(*i, index) || index < in.b)
            return false;
        const std::int64_t offset = (static_cast<std::int64_t>(index) - in.b) * static_cast<std::int64_t>(in.a);
        if (offset > INT32_MAX)
            return false;
        ScriptVariant &p = s[0];
        if (p.type() == SVT_POINTER && !p.offsetPlainPointer(static_cast<std::int32_t>(offset)))
            return false;
        --top_;
    } else if constexpr (Op == DEREF) {
        ScriptVariant *s = topSlots(1);
        if (!s)
            return false;
        ScriptVariant &x = *s;
        if (x.type() == SVT_POINTER) {
            const ScriptVariant *t = plainTarget(x);
            std::uint32_t at = 0;
            if (!t && x.ownsNothing() && inRun(x, 0, at)) {
                // A run's slot, read where it lies as the general step reads it.
                x = stack_.value(at);
            } else {
                if (!t || t->type() > SVT_UINT64 || !t->ownsNothing() || !x.ownsNothing())
                    return false;
                x = *t;
            }
        }
    } else if constexpr (Op == CMPS) {
        ScriptVariant *s = topSlots(2);
        if (in.a != 0 || in.b != 1 || !s)
            return false;
        // The result goes to the freed left slot, as the pushed result does.
        ScriptVariant &result = s[0];
        bool equal = false;
        if (!result.ownsNothing() || !sameElementPlain(result, s[1], equal))
            return false;
        result.setPlainScalar(equal, SVT_BOOL);
        result.setChanged(false);
        --top_;
    } else if constexpr (Op == POP) {
        if (in.a < 0 || in.a > top_)
            return false;
        top_ -= in.a;
    } else if constexpr (Op == JMP) {
        const std::int64_t target = static_cast<std::int64_t>(pc_) + in.a;
        if (target < 0 || target > codeSize_)
            return false;
        pc_ = static_cast<std::int32_t>(target);
        return true;
    } else if constexpr (Op == FJMP || Op == TJMP) {
        const ScriptVariant *s = topSlots(1);
        if (!s || s->type() != SVT_BOOL)
            return false;
        const bool jump = s->plainScalar<bool>() == (Op == TJMP);
        const std::int64_t target = jump ? static_cast<std::int64_t>(pc_) + in.a : pc_ + 1;
        if (target < 0 || target > codeSize_)
            return false;
        --top_;
        pc_ = static_cast<std::int32_t>(target);
        return true;
    }
    ++pc_;
    return true;
}

// MOVS of one slot where a typed run holds its target or, through the
// pointer `byPointer` says s[1] is, its value: the value read where the run
// holds it, the target written in place with its own tag, as the general
// step does; false, with nothing changed, for anything the plain
// assignment declines.
bool ScriptMachine::runMove(ScriptVariant *s, bool byPointer)
{
    ScriptVariant read;
    const ScriptVariant *value = &s[1];
    std::uint32_t at = 0;
    if (byPointer) {
        if (s[1].ownsNothing() && inRun(s[1], 0, at)) {
            read = stack_.value(at);
            value = &read;
        } else {
            value = plainTarget(s[1]);
        }
    }
    if (!value)
        return false;
    if (ScriptVariant *target = plainTarget(s[0]))
        return plainarithmetic::assignPlain(*target, *value);
    if (!s[0].ownsNothing() || !inRun(s[0], 0, at))
        return false;
    ScriptVariant element = stack_.value(at);
    return plainarithmetic::assignPlain(element, *value) && stack_.storeHeld(at, element);
}

[[gnu::always_inline]] inline bool ScriptMachine::plainStep(const Decoded &in)
{
    switch (in.op) {
    case REF: return plainOp<REF>(in);
    case PUSH: return plainOp<PUSH>(in);
    case BINOP: return plainOp<BINOP>(in);
    case UNOP: return plainOp<UNOP>(in);
    case MOVS: return plainOp<MOVS>(in);
    case POP: return plainOp<POP>(in);
    case ADDRF: return plainOp<ADDRF>(in);
    case IDX: return plainOp<IDX>(in);
    case DEREF: return plainOp<DEREF>(in);
    case CMPS: return plainOp<CMPS>(in);
    case JMP: return plainOp<JMP>(in);
    case FJMP: return plainOp<FJMP>(in);
    case TJMP: return plainOp<TJMP>(in);
    default: return false;
    }
}

// Runs a routine from its CALL at pc_ until it returns to `back` in a frame
// list of `frames`, step by step as the lean loop runs (its loops as
// register code of their own, within what is left of `budget`). Counts the
// instructions in `steps`; false when one of them fails. It also stops,
// true, where the lean loop would end the run (the end, a halt), at a
// return past the loop's frame, after `budget` instructions, when a host
// function decoded the code again and when a loop inside broke off.
// `anyStore` tells whether anything but the direct forms that keep every
// slot's tag and plainness ran.
bool ScriptMachine::runRoutine(std::int32_t back, std::size_t frames, std::uint32_t budget, std::uint32_t &steps,
                               bool &anyStore)
{
    const std::uint32_t decodes = decodeCount_;
    struct Budget
    {
        std::uint32_t &held;
        const std::uint32_t before;
        ~Budget() { held = before; }
    } keep{routineBudget_, routineBudget_};
    while (!(pc_ == back && frames_.size() == frames)) {
        if (atEnd() || frames_.size() < frames || steps >= budget || decodeCount_ != decodes)
            return true;
        const Decoded *in = &decoded_[static_cast<std::size_t>(pc_)];
        std::int32_t done = 0;
        routineBudget_ = budget - steps;
        if (in->direct && top_ + in->formDepth <= maxStackSlots && (done = in->direct(*this, in)) != 0) {
            // A copy takes over its source's character and pointer parts; a
            // loop may have run anything, and a lean form stores as its
            // steps do.
            anyStore = anyStore || formOf(*in) == FormCopy ||
                       (in->direct == &ScriptMachine::leanForm && in->op != JMP) || resultRun(in->direct) ||
                       loopHead(*in);
            steps += static_cast<std::uint32_t>(done);
            if (loopBreak_)
                return !loopFailed_;
            continue;
        }
        anyStore = true;
        const bool ok = plainStep(*in) || execute(*in);
        ++steps;
        if (!ok)
            return false;
    }
    return true;
}

// A loop's stepped statement from pc_ up to `end`, each instruction as the
// checked loop steps it. Counts them in `steps`; false when one fails. It
// stops, true, where the run ended or halted, a host function decoded the
// code again or went elsewhere.
bool ScriptMachine::runSteps(std::int32_t end, std::uint32_t &steps)
{
    const std::uint32_t decodes = decodeCount_;
    const std::int32_t start = pc_;
    while (pc_ >= start && pc_ < end) {
        if (atEnd() || decodeCount_ != decodes)
            return true;
        const Decoded &in = decoded_[static_cast<std::size_t>(pc_)];
        const bool ok = plainStep(in) || execute(in);
        ++steps;
        if (!ok)
            return false;
    }
    return true;
}

// Lean steps one after another as a form: the instructions from pc_ each
// in its lean form, as far as those apply. Gives how many were executed;
// every one of them left the machine exactly as its own step would have.
std::int32_t ScriptMachine::leanForm(const Decoded *in)
{
    for (std::int32_t k = 0; k < in->span; ++k)
        if (!plainStep(in[k]))
            return k;
    return in->span;
}

// A function's last statement on the values its calls left, and its
// return: [BINOP,] MOVS of the value through the target's pointer below
// it, then the RET or, at the end of a branch, a JMP to it (Result := f(a)
// + f(b)). The common case, a plain target of the value's tag and, where
// the decode found a sum or difference of an integer type T, two operands
// of that type, is checked whole before anything is written and done here
// with nothing called; anything else takes the lean steps (resultSteps).
template <bool Jump, typename T, std::int32_t Op> std::int32_t ScriptMachine::resultForm(const Decoded *in)
{
    constexpr bool binary = !std::is_void<T>::value;
    constexpr std::int32_t k = binary ? 2 : 1; // the BINOP and MOVS
    // The top read once: the stores below could be to it, as the compiler
    // sees them.
    const std::int32_t top = top_;
    const std::int64_t below = std::int64_t{top} - (k + 1);
    const std::uint32_t first = stack_.inlineFirst();
    if (below < std::int64_t{first})
        return resultSteps<Jump>(in);
    ScriptVariant *slots = stack_.inlineAt(static_cast<std::uint32_t>(below));
    // The result slot of a frame on the stack, in the inline part; a
    // target elsewhere takes the lean steps, so that no call here holds
    // registers. The bounds are compared here, with no null to test.
    if (!slots[0].pointsInto(&stack_))
        return resultSteps<Jump>(in);
    const std::uint32_t at = slots[0].pointerOffset();
    if (at - first >= stack_.size() - first)
        return resultSteps<Jump>(in);
    ScriptVariant *target = stack_.inlineAt(at);
    // The target's and the value's tag where both are plain scalars.
    const std::uint64_t key = target->plainKey();
    ScriptVariant &value = slots[1];
    if constexpr (binary) {
        constexpr std::uint64_t tag = plainarithmetic::tagOf<T>();
        if (key != tag || value.plainKey() != tag || slots[2].type() != tag)
            return resultSteps<Jump>(in);
        // The BINOP's step: the sum wraps in its width, stored over the
        // left operand's scalar.
        const T sum = plainarithmetic::addOrSub(Op == OpAdd, value.plainScalar<T>(), slots[2].plainScalar<T>());
        value.storePlainScalar(sum);
        value.setChanged(false);
        target->storePlainScalar(sum);
    } else {
        if (key > SVT_UINT64 || value.plainKey() != key)
            return resultSteps<Jump>(in);
        // Plain scalars of one tag differ in their scalar alone.
        target->storePlainScalar(value.plainScalar<std::uint64_t>());
    }
    target->setChanged(true);
    // The decode took only a jump to the RET.
    return leaveRoutine(k + (Jump ? 1 : 0), top - (k + 1), [&] { return pc_ + k + (Jump ? in[k].a : 0); });
}

// resultForm by the lean steps, each doing what its own step does.
template <bool Jump> std::int32_t ScriptMachine::resultSteps(const Decoded *in)
{
    const std::int32_t binary = in->op == BINOP ? 1 : 0;
    if (binary && !plainOp<BINOP>(*in))
        return 0;
    if (!plainOp<MOVS>(in[binary]))
        return binary;
    std::int32_t k = binary + 1;
    if (Jump) {
        pc_ += in[k].a;
        ++k;
    }
    return k + returnForm(in + k);
}

// Without a jump, then with one: the MOVS alone, the sums and differences
// of int and lint, the lean steps for any other BINOP.
std::array<ScriptMachine::DirectEntry, ScriptMachine::resultRunCount> ScriptMachine::resultRuns()
{
    return {entry<&ScriptMachine::resultForm<false>>(),
            entry<&ScriptMachine::resultForm<false, std::int32_t, OpAdd>>(),
            entry<&ScriptMachine::resultForm<false, std::int32_t, OpSub>>(),
            entry<&ScriptMachine::resultForm<false, std::int64_t, OpAdd>>(),
            entry<&ScriptMachine::resultForm<false, std::int64_t, OpSub>>(),
            entry<&ScriptMachine::resultSteps<false>>(),
            entry<&ScriptMachine::resultForm<true>>(),
            entry<&ScriptMachine::resultForm<true, std::int32_t, OpAdd>>(),
            entry<&ScriptMachine::resultForm<true, std::int32_t, OpSub>>(),
            entry<&ScriptMachine::resultForm<true, std::int64_t, OpAdd>>(),
            entry<&ScriptMachine::resultForm<true, std::int64_t, OpSub>>(),
            entry<&ScriptMachine::resultSteps<true>>()};
}

ScriptMachine::DirectEntry ScriptMachine::resultRunFor(const Decoded *in, bool jump)
{
    const std::size_t half = resultRunCount / 2;
    std::size_t at = 0;
    if (in->op == BINOP) {
        const bool sum = in->a == OpAdd || in->a == OpSub;
        at = !sum ? 5 : in->b == SVT_INT32 ? 1 : in->b == SVT_INT64 ? 3 : 5;
        if (at != 5 && in->a == OpSub)
            ++at;
    }
    return resultRuns()[at + (jump ? half : 0)];
}

void ScriptMachine::markStops()
{
    stopsMarked_ = breakpoints;
    stopsDecode_ = decodeCount_;
    const std::size_t n = decoded_.size();
    stops_.assign(n, 0);
    // before[i]: breakpoints at the instructions below i.
    std::vector<std::int32_t> before(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (breakpoints.count(static_cast<std::int32_t>(i)))
            stops_[i] = stopHere;
        before[i + 1] = before[i] + (stops_[i] & stopHere);
    }
    auto anyIn = [&](std::size_t from, std::size_t to) {
        to = std::min(to, n);
        return from < to && before[to] - before[from] > 0;
    };
    // Whether a breakpoint lies on a path from a routine's first instruction
    // to its returns, through the routines it calls.
    std::map<std::int32_t, bool> routines;
    auto routineStops = [&](std::int32_t first) {
        auto known = routines.find(first);
        if (known != routines.end())
            return known->second;
        std::vector<std::uint8_t> seen(n, 0);
        std::vector<std::int64_t> todo{first};
        bool found = false;
        while (!todo.empty() && !found) {
            const std::int64_t pc = todo.back();
            todo.pop_back();
            if (pc < 0 || pc >= codeSize_ || seen[static_cast<std::size_t>(pc)])
                continue;
            seen[static_cast<std::size_t>(pc)] = 1;
            found = (stops_[static_cast<std::size_t>(pc)] & stopHere) != 0;
            const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
            switch (d.op) {
            case RET: case EXIT: break;
            case JMP: todo.push_back(pc + d.a); break;
            case FJMP: case TJMP: todo.push_back(pc + d.a); todo.push_back(pc + 1); break;
            case CALL: todo.push_back(d.a); todo.push_back(pc + 1); break;
            default: todo.push_back(pc + 1); break;
            }
        }
        routines[first] = found;
        return found;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Decoded &d = decoded_[i];
        // A direct form runs the instructions after its first
        // one in a row; a loop runs its whole body, and the routines it
        // calls, pass after pass.
        bool passes = anyIn(i + 1, i + static_cast<std::size_t>(std::max<std::int32_t>(d.span, 1) - (d.jumpAfter && d.returnAfter)));
        // The RET a statement's jump goes to, run by its form.
        if (d.jumpAfter && d.returnAfter) {
            const std::size_t jump = i + static_cast<std::size_t>(d.formLength);
            passes = passes || (stops_[jump + static_cast<std::size_t>(decoded_[jump].a)] & stopHere) != 0;
        }
        // The RET a result form's jump goes to.
        bool jump = false;
        if (resultRun(d.direct, &jump) && jump)
            passes = passes || (stops_[static_cast<std::size_t>(returnOf(i + (d.op == BINOP ? 2 : 1)))] & stopHere) != 0;
        if (const std::int32_t loop = loopOf(static_cast<std::int32_t>(i)); loop >= 0) {
            const LoopRegion &region = loops_[static_cast<std::size_t>(loop)];
            passes = passes || anyIn(static_cast<std::size_t>(region.head), static_cast<std::size_t>(region.end));
            for (std::int32_t k = region.head; k < region.end && !passes; ++k) {
                const Decoded &call = decoded_[static_cast<std::size_t>(k)];
                passes = call.op == CALL && routineStops(call.a);
            }
        }
        if (passes)
            stops_[i] |= stopInside;
    }
}

template <bool Stops> bool ScriptMachine::runPlain(std::int64_t &steps)
{
    // The same counting as the checked loop below: a step that finds the
    // end counts too.
    if (atEnd()) {
        ++executed_;
        ++steps;
        return false;
    }
    // A form steps several instructions at once: under a limit it is
    // taken only while the whole form fits in what remains of the limit, so
    // the stop comes after the very instruction the checked loop stops at.
    // Breakpoints likewise: a form that could pass one is left to the
    // single steps, and the run stops on arriving at one.
    const bool limited = instructionLimit >= 0;
    const std::int64_t budget = static_cast<std::int64_t>(instructionLimit) + 1;
    if (Stops && stopsMarked_ != breakpoints)
        markStops();
    for (;;) {
        // A host function may have decoded the code again.
        if (Stops && stopsDecode_ != decodeCount_)
            markStops();
        // Direct forms one after another: the path of a hot loop. Only a
        // loop's calls call out, and a loop whose call may have decoded the
        // code again, halted or failed breaks the chain; a host function
        // called by execute() may decode it again too. The code ends in a
        // sentinel without a form, so a form that ends the program stops the
        // chain.
        const Decoded *code = decoded_.data();
        const Decoded *next = code + pc_;
        std::int32_t done = 0;
        // A form runs only with room for every slot its single steps would
        // push, so that a stack overflow is reported by the step at fault.
        // The break is read first: after a decode, next points into the
        // code that decode replaced.
        if (!Stops && !limited) {
            // No limit and no breakpoint: the steps count only under a
            // limit (run() reads them no further), and the forms hand over
            // to each other (chainRun), a stretch at a time. A form that
            // declined may stand past the one the chain started at.
            if (!loopBreak_) {
                while (next->direct && top_ + next->formDepth <= maxStackSlots &&
                       (startChain(), next->direct.chained(*this, next)) > 0)
                    next = code + pc_;
                if (!loopBreak_)
                    next = code + pc_;
            }
        } else {
            while (!loopBreak_ && next->direct && (!Stops || !formPassesStop(pc_)) &&
                   (!limited || ((limitLeft_ = budget - steps) >= next->span)) &&
                   top_ + next->formDepth <= maxStackSlots && (done = next->direct(*this, next)) != 0) {
                executed_ += static_cast<std::uint32_t>(done);
                steps += done;
                next = code + pc_;
                if (Stops && !loopBreak_ && stopsAt(pc_))
                    return !atEnd();
            }
        }
        if (loopBreak_) {
            loopBreak_ = false;
            if (loopFailed_) {
                loopFailed_ = false;
                return false;
            }
            if (atEnd())
                return false;
            if (limited && steps > instructionLimit)
                return true;
            continue; // the code may have been decoded again
        }
        if (atEnd())
            return false;
        if (limited && steps > instructionLimit)
            return true;
        const Decoded &in = *next;
        // What no form took goes through execute(), every error included;
        // a lean form that declined at its first step declines here too.
        const bool declined = in.direct == &ScriptMachine::leanForm && (!Stops || !formPassesStop(pc_)) &&
                              (!limited || budget - steps >= in.span);
        const bool ok = (!declined && plainStep(in)) || execute(in);
        ++executed_;
        ++steps;
        if (!ok || atEnd())
            return false;
        if (instructionLimit >= 0 && steps > instructionLimit)
            return true;
        if (Stops && breakpoints.count(pc_))
            return true;
    }
}

bool ScriptMachine::step()
{
    if (decoded_.size() != instructions.size() + 1)
        decode();
    try {
        return stepChecked();
    } catch (const std::exception &e) {
        runtimeError(e.what());
        return false;
    }
}

bool ScriptMachine::stepChecked()
{
    if (atEnd())
        return false;
    if (traceFlags && (traceFlags & TraceInstructions) && traceStream)
        *traceStream << "[" << std::setw(3) << pc_ << "]: " << instructions[static_cast<std::size_t>(pc_)].toText(false)
                     << "\n";
    const bool ok = execute(decoded_[static_cast<std::size_t>(pc_)]);
    if (traceFlags & TraceDropScratch)
        stack_.truncate(static_cast<std::uint32_t>(std::max(top_, 0)));
    if (!ok)
        return false;
    if (traceFlags && traceStream && (traceFlags & (TraceStack | TraceStatics | TraceExternals | TraceCalls)))
        traceAfterStep();
    return !atEnd();
}

// pushSlot() where the top is not inside the stack's inline part or at its
// end: the stack grows by one slot, or a slot below its inline part is
// taken as a value.
ScriptVariant &ScriptMachine::pushOutside()
{
    // A run above the top is what a returned routine declared: it is
    // dropped, not turned into values to be written over.
    if (static_cast<std::uint32_t>(top_) < stack_.size() && !stack_.held(static_cast<std::uint32_t>(top_)))
        stack_.truncate(static_cast<std::uint32_t>(top_));
    if (static_cast<std::uint32_t>(top_) == stack_.size()) {
        if (stack_.size() == stack_.capacity())
            // An eighth of the top piece more: a deep recursion's stack then
            // ends at most an eighth past its deepest, and a growth mostly
            // takes the room after the block where it stands. The runs
            // below it never move.
            growStack(stack_.size() + 1, std::max<std::size_t>((stack_.size() - stack_.inlineFirst()) / 8, 16));
        stack_.push();
    }
    return stack_[static_cast<std::uint32_t>(top_++)];
}

void ScriptMachine::pushCopies(const ScriptVariant &value, std::int32_t count)
{
    // Room for the temporaries that follow a declaration, so that the first
    // of them does not move a large array once more; half the slots at most,
    // as a push of one slot grows, so that a small script stays small.
    constexpr std::size_t temporariesMargin = 1024;
    const auto from = static_cast<std::size_t>(top_);
    const std::size_t to = from + static_cast<std::size_t>(count);
    // A declaration the stack holds as a typed run takes no room in the
    // top piece, and ends the declarations that share its allocation.
    const auto typedRun = [](const ScriptVariant &v, std::int32_t n) {
        return n >= static_cast<std::int32_t>(SlotStack::runThreshold) && TypedRun::holds(v);
    };
    if (to > stack_.capacity() && !typedRun(value, count)) {
        // The declarations pushed right after this one come into the same
        // allocation, so that each does not move the ones before it.
        std::size_t need = to;
        const auto limit = static_cast<std::size_t>(std::max(maxStackSlots, 0));
        for (auto at = static_cast<std::size_t>(pc_) + 1; at < static_cast<std::size_t>(codeSize_); ++at) {
            // A large count is held whole aside.
            const Decoded &entry = decoded_[at];
            const WideEntry *wide = entry.op == wideOperands ? &wideAt(static_cast<std::int32_t>(at)) : nullptr;
            const std::int32_t op = wide ? wide->op : entry.op;
            const std::int32_t n = wide ? wide->b : entry.b;
            if (op != PUSH || n < 0 || need + static_cast<std::size_t>(n) > limit ||
                typedRun(wide ? *wide->value : *entry.value, n))
                break;
            need += static_cast<std::size_t>(n);
        }
        growStack(need, std::min(std::max<std::size_t>(need / 2, 16), temporariesMargin));
    }
    // The slots earlier pushes left above the top take the value, then the
    // stack grows by copies of it.
    stack_.fill(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(count), value);
    top_ = static_cast<std::int32_t>(to);
}

void ScriptMachine::growStack(std::size_t need, std::size_t margin)
{
    const std::size_t limit = std::max(need, static_cast<std::size_t>(std::max(maxStackSlots, 0)));
    std::size_t room = std::min(need + margin, limit);
    // Code whose deepest stack is known takes no room past it: a margin would
    // stay unused, and a later step would hold old and new storage together.
    // A deepest stack far above this need (a routine's large locals, perhaps
    // never called) is left to the steps that reach it.
    if (deepestStack_ != StackDepth::unknown && static_cast<std::size_t>(deepestStack_) >= need)
        room = std::min(room, static_cast<std::size_t>(deepestStack_));
    stack_.reserve(static_cast<std::uint32_t>(room));
}

bool ScriptMachine::underflow()
{
    return fail("stack underflow");
}

bool ScriptMachine::jumpOutside(std::int64_t target)
{
    return fail("jump outside the program to " + std::to_string(target));
}

template <typename Entry> bool ScriptMachine::execute(const Entry &in)
{
    const std::int32_t a = in.a;
    const std::int32_t b = in.b;
    auto slot = [this](std::int32_t i) -> ScriptVariant & { return stack_[static_cast<std::size_t>(top_ - 1 - i)]; };
    switch (in.op) {
    case BINOP: {
        if (!needSlots(2))
            return false;
        ScriptVariant &left = slot(1);
        if ((traceFlags & TraceOperations) && traceStream) {
            const std::string l = left.toText(), r = slot(0).toText();
            ValueOperations::binary(a, b, left, slot(0), left);
            *traceStream << "BINOP t=" << b << " " << l << " " << binaryOperatorText(a) << " " << r << " = "
                         << left.toText() << "\n";
        } else {
            ValueOperations::binary(a, b, left, slot(0), left);
        }
        --top_;
        break;
    }
    case UNOP: {
        if (!needSlots(1))
            return false;
        ScriptVariant &x = slot(0);
        if ((traceFlags & TraceOperations) && traceStream) {
            const double before = x.toDouble();
            ValueOperations::unary(a, b, x);
            *traceStream << "UNNOP t=" << b << " " << unaryOperatorText(a) << " " << before << " = " << x.toDouble()
                         << "\n";
        } else {
            ValueOperations::unary(a, b, x);
        }
        break;
    }
    case MULTO: {
        const std::int32_t n = in.c;
        if (n == 0)
            break;
        if (!needSlots(n))
            return false;
        ScriptVariant *group = topSlots(n);
        if (group) {
            ValueOperations::fold(a, b, group, n, *group);
        } else {
            // The group reaches below the stack's inline part (into a run or
            // a piece of its own): fold a copy and store its result.
            const auto first = static_cast<std::uint32_t>(top_ - n);
            std::vector<ScriptVariant> copy;
            copy.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i)
                copy.push_back(stack_.value(first + static_cast<std::uint32_t>(i)));
            ValueOperations::fold(a, b, copy.data(), n, copy.front());
            group = &stack_[first];
            *group = copy.front();
        }
        top_ -= n - 1;
        if ((traceFlags & TraceOperations) && traceStream)
            *traceStream << "MULTOP t=" << b << " " << binaryOperatorText(a) << " [" << n << "] = " << group->toDouble()
                         << "\n";
        break;
    }
    case MOVS: return moveOrCompare(a, b, false) && (++pc_, true);
    case CMPS: return moveOrCompare(a, b, true) && (++pc_, true);
    case ADDRF:
        if (!needSlots(1))
            return false;
        slot(0).offsetPointer(a);
        break;
    case IDX: {
        if (!needSlots(2))
            return false;
        const std::int64_t index = slot(0).toInt32();
        const std::int64_t offset = (index - b) * static_cast<std::int64_t>(a);
        ScriptVariant &p = slot(1);
        if (index < b || (p.type() == SVT_POINTER && a > 0 &&
                          static_cast<std::int64_t>(p.pointerOffset()) + offset > p.pointer().maxOffset))
            return fail(boundsText(a, b, in.c, p, index));
        if (offset > INT32_MAX || a < 0)
            return fail("index " + std::to_string(index) + " out of range");
        p.offsetPointer(static_cast<std::int32_t>(offset));
        --top_;
        break;
    }
    case REF: {
        const std::int64_t address = static_cast<std::int64_t>(walkedBase(b)) + a;
        if (address >= top_)
            return fail("Trying to reference address beyond stack size.");
        if (address < 0)
            return fail("Trying to reference address below the stack.");
        if (top_ >= maxStackSlots)
            return fail("stack overflow");
        ScriptVariant &p = pushSlot();
        try {
            p.setPointer(&stack_, static_cast<std::uint32_t>(address), in.c, refFlagOf(in));
        } catch (...) {
            --top_;
            throw;
        }
        // A new pointer is unchanged whatever the slot held before: the
        // forms that compute in registers leave other flags in those slots.
        p.setChanged(false);
        break;
    }
    case REFEX: {
        if (a < 0 || static_cast<std::size_t>(a) >= variables.size())
            return fail("variable index " + std::to_string(a) + " out of range");
        if (top_ >= maxStackSlots)
            return fail("stack overflow");
        ScriptVariant &p = pushSlot();
        try {
            p.setPointerChecked(variables[static_cast<std::size_t>(a)].binding, true);
        } catch (...) {
            --top_;
            throw;
        }
        // Unchanged whatever the slot held before, as a pointer REF pushes.
        p.setChanged(false);
        break;
    }
    case DEREF: {
        if (!needSlots(1))
            return false;
        ScriptVariant &x = slot(0);
        std::uint32_t at = 0;
        if (inRun(x, 0, at)) {
            x = stack_.value(at);
        } else if (x.type() == SVT_POINTER) {
            ScriptVariant &target = x.deref(0, 1);
            if (&target != &x && target.type() != SVT_ARRAY && target.type() != SVT_MAP) {
                x = target; // no temporary for the common scalar case
            } else {
                ScriptVariant copy = target;
                x = std::move(copy);
            }
        }
        break;
    }
    case POP:
        if (!needSlots(a))
            return false;
        top_ -= a;
        break;
    case PUSH: {
        if (b < 0 || static_cast<std::int64_t>(top_) + b > maxStackSlots)
            return fail("stack overflow");
        pushCopies(*in.value, b);
        break;
    }
    case CALL: {
        const std::int32_t results = in.c;
        if (b < 0 || results < 0 || !needSlots(static_cast<std::int64_t>(b) + results))
            return b < 0 || results < 0 ? fail("negative call counts") : false;
        if (callDepthReached())
            return fail("call depth exceeded");
        const std::int32_t returnPc = pc_ + 1;
        if (!jumpTo(a))
            return false;
        pushFrame(results, returnPc, top_ - b - results, in.d);
        return true;
    }
    case CALLX:
        if (!callExternal(a, b, in.c))
            return false;
        break;
    case RET: {
        const CallFrame f = frames_.back();
        // A callee that popped its own result slots would hand back stale
        // slots as results.
        if (frames_.size() > 1 && static_cast<std::int64_t>(top_) < static_cast<std::int64_t>(f.base) + f.resultCount)
            return fail("stack underflow");
        pc_ = f.returnPc;
        if (frames_.size() > 1) {
            top_ = f.base + f.resultCount;
            popFrame();
        }
        return true;
    }
    case JMP: return jumpTo(static_cast<std::int64_t>(pc_) + a);
    case FJMP:
    case TJMP: {
        if (!needSlots(1))
            return false;
        const bool cond = slot(0).toBool();
        --top_;
        if (cond == (in.op == TJMP))
            return jumpTo(static_cast<std::int64_t>(pc_) + a);
        break;
    }
    case CVRT:
        if (!needSlots(1))
            return false;
        if (a < 0 || a > SVT_UNDEFINED)
            return fail("conversion to unknown type " + std::to_string(a));
        slot(0).convertTo(static_cast<std::uint8_t>(a));
        break;
    case WRITE:
        if (!needSlots(1))
            return false;
        if (a < 0 || a > maxStackSlots)
            return fail("value count " + std::to_string(a) + " out of range");
        write(a, writeLine(in));
        --top_;
        break;
    case IDX_ST: {
        if (!needSlots(2))
            return false;
        const std::int32_t i = slot(0).toInt32();
        ScriptVariant &target = slot(1);
        // The reference may be written through: the string it designates
        // must not be shared with its copies or the module's literals.
        ScriptVariant &s = target.deref();
        s.detachText();
        target.setStringChar(s, i);
        --top_;
        break;
    }
    case badOperands: return fail("instruction operands are not numbers or out of range");
    case wideOperands: return execute(wideAt(pc_));
    default:
        return fail("unknown opcode " + std::to_string(instructions[static_cast<std::size_t>(pc_)].opcode));
    }
    ++pc_;
    return true;
}

// "index I outside the bounds L..H" for an IDX: H is the generator's high
// bound or, in code without it, the last element the pointer's range holds.
std::string ScriptMachine::boundsText(std::int32_t size, std::int32_t low, std::int32_t high,
                                     const ScriptVariant &pointer, std::int64_t index) const
{
    std::int64_t last = high;
    if (instructions[static_cast<std::size_t>(pc_)].operands.size() < 3) {
        const std::int64_t room =
            static_cast<std::int64_t>(pointer.pointer().maxOffset) - static_cast<std::int64_t>(pointer.pointerOffset());
        last = low + (size > 0 ? room / size : 0);
    }
    return "index " + std::to_string(index) + " outside the bounds " + std::to_string(low) + ".." +
           std::to_string(last);
}

bool ScriptMachine::moveOrCompare(std::int32_t flags, std::int32_t n, bool compare)
{
    if (n < 0)
        return fail("negative slot count");
    const std::int64_t leftWidth = (flags & 1) ? 1 : n;
    const std::int64_t rightWidth = (flags & 2) ? 1 : n;
    if (!needSlots(leftWidth + rightWidth))
        return false;
    const std::size_t leftStart = static_cast<std::size_t>(top_ - rightWidth - leftWidth);
    const std::size_t rightStart = static_cast<std::size_t>(top_ - rightWidth);
    // Both ranges are checked before anything is written, so a move never
    // stops half done; a range on the stack ends below the operands, since
    // what lies above them is no value. The pointers are read once: the move
    // must not steer itself by writing over them.
    ScriptVariant pointers[2] = {(flags & 1) ? stack_[leftStart] : ScriptVariant(),
                                 (flags & 2) ? stack_[rightStart] : ScriptVariant()};
    for (const ScriptVariant &p : pointers) {
        if (p.type() != SVT_POINTER || n == 0)
            continue;
        const AddressPtr &range = p.pointer();
        const std::uint64_t last = static_cast<std::uint64_t>(range.offset) + static_cast<std::uint64_t>(n) - 1;
        if (last > range.maxOffset || (!range.refs && range.area == &stack_ && last >= leftStart))
            return fail(std::string(compare ? "comparing " : "moving ") + std::to_string(n) +
                        " slots from offset " + std::to_string(range.offset) +
                        " passes the end of what the pointer designates");
    }
    // The move follows a pointer side one level, the compare to its end.
    const int levels = compare ? -1 : 1;
    auto side = [&](int which, std::size_t start, bool pointer, std::int32_t i) -> ScriptVariant & {
        if (pointer)
            return pointers[which].deref(static_cast<std::uint32_t>(i), levels);
        return compare ? stack_[start + static_cast<std::size_t>(i)].deref()
                       : stack_[start + static_cast<std::size_t>(i)];
    };
    bool equal = true;
    const bool trace = !compare && (traceFlags & TraceOperations) && traceStream;
    for (std::int32_t i = 0; i < n; ++i) {
        // A slot of a typed run is read, and written with a value of its
        // own type, where the run holds it.
        std::uint32_t at[2] = {0, 0};
        const bool held[2] = {(flags & 1) && inRun(pointers[0], i, at[0]), (flags & 2) && inRun(pointers[1], i, at[1])};
        ScriptVariant read[2];
        if (held[1])
            read[1] = stack_.value(at[1]);
        const ScriptVariant &r = held[1] ? read[1] : side(1, rightStart, flags & 2, i);
        if (held[0])
            read[0] = stack_.value(at[0]);
        if (compare) {
            if (!ValueOperations::elementsEqual(held[0] ? read[0] : side(0, leftStart, flags & 1, i), r)) {
                equal = false;
                break;
            }
            continue;
        }
        const std::string before = !trace ? std::string() : held[0] ? read[0].toText(true)
                                                                    : side(0, leftStart, flags & 1, i).toText(true);
        if (held[0] && !(flags & 4)) {
            read[0].assign(r);
            if (stack_.storeHeld(at[0], read[0])) {
                if (trace)
                    *traceStream << "MOVS " << before << " := " << r.toText(true) << "\n";
                continue;
            }
        }
        ScriptVariant &l = side(0, leftStart, flags & 1, i);
        if (flags & 4) {
            l.setAddressOf(r);
        } else {
            // A value of another kind is written into the text object in
            // place: the variable's copies must not see it.
            if (l.type() == SVT_STRING && r.type() != SVT_STRING)
                l.detachText();
            l.assign(r);
        }
        if (trace)
            *traceStream << "MOVS " << before << " := " << r.toText(true) << "\n";
    }
    top_ -= static_cast<std::int32_t>(leftWidth + rightWidth);
    if (compare) {
        ScriptVariant &result = pushSlot();
        if (result.type() > SVT_UINT64)
            result = ScriptVariant();
        result.setValue((flags & 4) ? !equal : equal, SVT_BOOL);
        result.setChanged(false);
    }
    return true;
}

bool ScriptMachine::callExternal(std::int32_t index, std::int32_t args, std::int32_t results)
{
    if (args < 0 || results < 0)
        return fail("negative call counts");
    if (!needSlots(static_cast<std::int64_t>(args) + results))
        return false;
    if (index < 0 || static_cast<std::size_t>(index) >= functions.size())
        return fail("function index " + std::to_string(index) + " out of range");
    const std::size_t groupStart = static_cast<std::size_t>(top_ - args - results);
    callResults_.clear();
    callArguments_.clear();
    for (std::int32_t i = 0; i < results; ++i)
        callResults_.push_back(&stack_[groupStart + static_cast<std::size_t>(i)]);
    for (std::int32_t i = 0; i < args; ++i)
        callArguments_.push_back(&stack_[groupStart + static_cast<std::size_t>(results + i)]);
    const ExternalFunction &f = functions[static_cast<std::size_t>(index)];
    if (f.callback)
        f.callback(callResults_, callArguments_);
    else if (f.hostObject)
        f.hostObject->call(callResults_, callArguments_);
    else
        runtimeError("unresolved call!");
    top_ -= args;
    return true;
}

void ScriptMachine::write(std::int32_t n, std::int32_t line)
{
    if (!outputStream)
        return;
    std::ostream &out = *outputStream;
    const ScriptVariant &v = stack_[static_cast<std::size_t>(top_ - 1)];
    if (n > 1)
        out << "( ";
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint32_t at = 0;
        if (inRun(v, static_cast<std::uint32_t>(i), at)) {
            out << stack_.value(at).toText(false) << " ";
            continue;
        }
        const ScriptVariant &x = v.type() == SVT_POINTER ? v.deref(static_cast<std::uint32_t>(i)) : v;
        out << x.toText(false) << " ";
    }
    if (n > 1)
        out << ")";
    if (line != 0)
        out << "\n";
}
