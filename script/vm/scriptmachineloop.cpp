// Loops as register code. A loop whose every statement and test is a form
// (scriptmachinedirect.cpp) or a call statement (scriptmachineloopcall.cpp),
// and whose jumps
// stay inside it or leave it for a place in the program, is found when the
// code is decoded. On entry the machine finds
// the loop's slots as the direct forms would, checks that each holds a
// plain scalar, and runs the code built for their tags: no form in the loop
// looks at a tag again, since stores keep the tags. Later entries read the
// slots at the places kept at the build, from the display, while each holds
// a plain scalar of its built tag. Under an instruction
// limit a loop runs only whole passes that fit in what is left. A straight
// run of such statements outside loops, one that enters more than twice (a
// routine's body between its calls), runs as the same code while its slots
// keep their tags from one entry to the next. The main part runs once: its
// loops give back their code once it has passed them, and a straight run
// of it takes no region.

#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>

void ScriptMachine::decodeLoops()
{
    // A region's scalars packed in 40 bytes beside its tables and its code:
    // a vector, three of 16 bytes (its fixed elements a short list read
    // while building) and the operands' tables in one block.
    static_assert(sizeof(LoopRegion) <= 40 + sizeof(std::vector<std::int32_t>) +
                                            3 * sizeof(TrivialVector<std::int32_t>) + sizeof(LoopOperands) +
                                            sizeof(LoopCode),
                  "a region per loop and straight run stays compact");
    loops_.clear();
    // The last backward jump to each instruction closes the widest loop
    // starting there.
    std::map<std::int32_t, std::int32_t> lastJumpTo;
    jumpTargets_.clear();
    for (std::int32_t j = 0; j < codeSize_; ++j) {
        const Decoded &d = decoded_[static_cast<std::size_t>(j)];
        if (d.op != JMP && d.op != FJMP && d.op != TJMP)
            continue;
        const std::int64_t target = static_cast<std::int64_t>(j) + d.a;
        if (target >= 0 && target <= codeSize_)
            jumpTargets_.push_back(static_cast<std::int32_t>(target));
        if (target >= 0 && target <= j) {
            std::int32_t &last = lastJumpTo[static_cast<std::int32_t>(target)];
            last = std::max(last, j);
        }
    }
    std::sort(jumpTargets_.begin(), jumpTargets_.end());
    jumpTargets_.erase(std::unique(jumpTargets_.begin(), jumpTargets_.end()), jumpTargets_.end());
    jumpTargets_.shrink_to_fit();
    // The main part runs from the entry up to the first routine after it,
    // once per run (a run anew decodes anew): code of it that no backward
    // jump encloses is entered once.
    std::int32_t mainEnd = codeSize_;
    for (std::int32_t j = 0; j < codeSize_; ++j) {
        const Decoded &d = decoded_[static_cast<std::size_t>(j)];
        if (d.op == CALL && d.a >= entryPc)
            mainEnd = std::min(mainEnd, d.a);
    }
    const auto once = [&](std::int32_t head, std::int32_t end) {
        return head >= entryPc && end <= mainEnd &&
               std::none_of(lastJumpTo.begin(), lastJumpTo.upper_bound(head),
                            [&](const auto &jump) { return jump.second >= end; });
    };
    // The regions are counted before they are kept, so that their block
    // takes its exact size: a vector grown by doubling holds them twice as
    // it grows. The loops found here are found again into that block.
    std::map<std::int32_t, std::int32_t> loopEnd; // the loops the code holds, by their heads
    LoopRegion shape;
    for (const auto &[head, last] : lastJumpTo)
        if (findLoop(head, last, shape, false))
            loopEnd.emplace(head, shape.end);
    // Straight runs outside loops: statements that branch only forwards,
    // and whole loops the code holds (a routine's statements before its
    // loop run with it on one entry), up to the first call, other loop or
    // instruction the code cannot hold. Only statements outside loops
    // count towards a run's length: a run that would hold little besides
    // loops would keep their code twice for what an entry costs.
    std::vector<std::uint8_t> inLoop(static_cast<std::size_t>(codeSize_) + 1, 0);
    for (const auto &[head, last] : lastJumpTo)
        std::fill(inLoop.begin() + head, inLoop.begin() + last + 1, 1);
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
    for (std::int32_t pc = 0; pc < codeSize_;) {
        std::int32_t end = pc, statements = 0;
        bool holdsLoops = false;
        for (std::int32_t length = 0; end < codeSize_; end += length) {
            if (inLoop[static_cast<std::size_t>(end)]) {
                // A run does not start with a loop: that is the loop's own.
                const auto loop = loopEnd.find(end);
                if (end == pc || loop == loopEnd.end())
                    break;
                length = loop->second - end;
                holdsLoops = true;
            } else if ((length = forwardTile(end)) > 0) {
                ++statements;
            } else {
                break;
            }
        }
        // One the main part enters once is never translated: it takes no
        // region, unless it holds loops (they wait for it as for any run).
        // Two do where one takes an element: no form outside the loops'
        // code does, so its statement would otherwise run in single steps.
        const bool element = statements == minStraightStatements - 1 && !holdsLoops &&
                             std::any_of(decoded_.begin() + pc, decoded_.begin() + end,
                                         [&](const Decoded &d) { return elementOperand(&d - decoded_.data()); });
        if ((statements >= minStraightStatements || element) && (holdsLoops || !once(pc, end)))
            runs.emplace_back(pc, end);
        pc = std::max(end, pc + 1);
    }
    // Loops first, then runs, up to the number a decoded entry holds.
    const std::size_t foundLoops = std::min(loopEnd.size(), maxLoopRegions);
    runs.resize(std::min(runs.size(), maxLoopRegions - foundLoops));
    loops_.reserve(foundLoops + runs.size());
    for (auto loop = loopEnd.begin(); loops_.size() < foundLoops; ++loop) {
        LoopRegion &region = loops_.emplace_back();
        findLoop(loop->first, loop->second - 1, region);
        region.once = once(region.head, region.end);
    }
    for (const auto &[head, end] : runs) {
        // Its operands are found on its second entry, if it has one.
        for (std::size_t k = 0; k < foundLoops; ++k)
            if (loops_[k].head >= head && loops_[k].head < end)
                loops_[k].heldBy = static_cast<std::int32_t>(loops_.size());
        LoopRegion &region = loops_.emplace_back();
        region.head = head;
        region.end = end;
        region.straight = true;
    }
    // The heads are marked once every loop was found, as a head's mark
    // changes what its decoded entry runs.
    for (LoopRegion &region : loops_) {
        Decoded &d = decoded_[static_cast<std::size_t>(region.head)];
        region.fallback = d.direct;
        d.direct = &ScriptMachine::loopForm;
    }
}

// The instructions of the statement or test at `pc` a straight run takes:
// a direct form (with the JMP it takes) that makes no call and jumps only
// forwards; 0 for none. The form is asked first: a run holds no call or
// stepped statement, and the search for one scans far past a long row of
// pushes.
std::int32_t ScriptMachine::forwardTile(std::int32_t pc) const
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    // A statement on texts that returns as it ends runs as its own form,
    // which would return from the routine in the middle of the code.
    const std::int32_t form = formOf(d);
    if (form == FormNone || form == FormCall || form == FormReturn || (d.returnAfter && textStatement(pc)))
        return 0;
    const std::int32_t length = loopTile(pc);
    if (length <= 0)
        return 0;
    const Decoded &last = decoded_[static_cast<std::size_t>(pc + length - 1)];
    return !(last.op == JMP || last.op == FJMP || last.op == TJMP) || last.a > 0 ? length : 0;
}

// Whether head..last is a loop of direct forms; fills in its operands.
bool ScriptMachine::findLoop(std::int32_t head, std::int32_t last, LoopRegion &region, bool operands) const
{
    region.head = head;
    region.end = last + 1;
    // Found here, then kept at their exact size (the shape of a loop keeps
    // none).
    LoopOperands::Found found;
    if (operands)
        found.operandAt.assign(static_cast<std::size_t>(region.end - head), -1);
    std::vector<std::vector<std::int32_t>> slotKeys;
    // The sides of the equality test being scanned: a text there is read
    // as a whole.
    std::int32_t equalLeft = -1, equalRight = -1;
    auto slotOperand = [&](std::int32_t pc) -> std::int32_t {
        const Decoded &r = decoded_[static_cast<std::size_t>(pc)];
        std::vector<std::int32_t> key{r.a, r.b, r.c, r.operandLength()};
        // A PUSH's a is part of its value's address: a constant index keys
        // as 0, so that a text's characters at constant places share one
        // operand.
        for (std::int32_t k = 1; k < r.operandLength(); ++k) {
            const Decoded &e = decoded_[static_cast<std::size_t>(pc + k)];
            key.push_back(e.op == PUSH ? 0 : e.a);
        }
        const bool text =
            textCharOperand(pc) || (pc > 0 && textLengthOperand(pc - 1)) || pc == equalLeft || pc == equalRight;
        auto same = std::find(slotKeys.begin(), slotKeys.end(), key);
        if (same == slotKeys.end()) {
            slotKeys.push_back(key);
            found.slotOperands.push_back(pc);
            found.slotTexts.push_back(text);
            same = slotKeys.end() - 1;
        } else if (text) {
            found.slotTexts[static_cast<std::size_t>(same - slotKeys.begin())] = 1;
        }
        const auto operand = static_cast<std::int32_t>(same - slotKeys.begin());
        if (pc >= head && pc < region.end)
            found.operandAt[static_cast<std::size_t>(pc - head)] = static_cast<std::int8_t>(operand);
        return operand;
    };
    // The slots of enclosing levels a routine the statement at `pc` may run
    // inline reads or writes: operands of the loop, which its entry finds.
    auto routineOperands = [&](std::int32_t pc, std::int32_t form) {
        CallShape call;
        const bool value = (form == FormNone || form == FormRealCalls) && findCall(pc, call);
        if (!value && !(form == FormNone && findProcedureCall(pc, call)))
            return;
        const Decoded &in = decoded_[static_cast<std::size_t>(call.callPc)];
        const std::int32_t returnPc = value ? (in.op == CALL ? inlineRoutine(call) : -1) : inlineProcedure(pc, call);
        for (std::int32_t k = returnPc < 0 ? 0 : in.a; k < returnPc; ++k) {
            const Decoded &e = decoded_[static_cast<std::size_t>(k)];
            const bool listed = std::any_of(found.routineOperands.begin(), found.routineOperands.end(),
                                            [&](const LoopOperands::RoutineOperand &r) { return r.pc == k; });
            if (e.op == REF && e.b != in.d && !listed)
                found.routineOperands.push_back({k, slotOperand(k)});
            // A field of the caller's record a var argument passes: an
            // element of it, at index 0.
            std::uint32_t field = 0;
            const std::int32_t ref = e.op == REF && returnPc >= 0 ? referencedField(call, k, field) : -1;
            if (ref >= 0 && std::none_of(found.elements.begin(), found.elements.end(), [&](const LoopOperands::Element &x) {
                    return x.field == field && sameBase(decoded_[static_cast<std::size_t>(x.ref)],
                                                        decoded_[static_cast<std::size_t>(ref)]);
                }))
                found.elements.push_back({ref, field});
        }
    };
    // An operand: a slot; an element or a text's character, then the slots,
    // elements and characters its index reads.
    std::function<void(std::int32_t)> addOperand = [&](std::int32_t k) {
        const bool element = elementOperand(k);
        if (!element && !textCharOperand(k)) {
            slotOperand(k);
            return;
        }
        if (element) {
            // Elements of one array and field share their base, which an
            // entry finds once.
            std::uint32_t field = 0;
            indexAt(k, &field);
            const Decoded &ref = decoded_[static_cast<std::size_t>(k)];
            std::size_t same = 0;
            for (; same < found.elements.size(); ++same) {
                const Decoded &other = decoded_[static_cast<std::size_t>(found.elements[same].ref)];
                if (found.elements[same].field == field && sameBase(ref, other))
                    break;
            }
            if (same == found.elements.size())
                found.elements.push_back({k, field});
            found.operandAt[static_cast<std::size_t>(k - head)] = static_cast<std::int8_t>(same);
        } else {
            slotOperand(k); // the text itself
        }
        const std::int32_t end = k + decoded_[static_cast<std::size_t>(k)].operandLength() - 1;
        for (std::int32_t m = k + 1; m < end;) {
            const Decoded &e = decoded_[static_cast<std::size_t>(m)];
            if (e.op == REF)
                addOperand(m);
            m += e.op == REF ? e.operandLength() : 1;
        }
    };
    auto inside = [&](std::int64_t target) { return target >= 0 && target <= codeSize_; };
    // The instructions of statements without a form, which run in steps;
    // the calls of routines and the instructions of their statements.
    std::int32_t stepped = 0, calls = 0, callInstructions = 0;
    bool steppedCall = false;
    std::int32_t pc = head;
    while (pc < region.end) {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        const std::int32_t length = loopTile(pc);
        if (length == 0)
            break;
        const Decoded &closing = decoded_[static_cast<std::size_t>(pc + length - 1)];
        const std::int32_t form = formOf(d);
        if ((closing.op == JMP || closing.op == FJMP || closing.op == TJMP) &&
            !inside(static_cast<std::int64_t>(pc) + length - 1 + closing.a))
            break;
        // A procedure call runs in the machine's own steps: its operands
        // are none of the loop's, unless its routine may run inline. So
        // does a statement without a form.
        CallShape shape;
        const bool call = form == FormNone || form == FormCall || form == FormReturn;
        const bool steps = call && !findCall(pc, shape) && !findProcedureCall(pc, shape);
        stepped += steps ? length : 0;
        std::int32_t callPc = -1;
        if (call && (!steps || (steppedLength(pc, &callPc) > 0 && callPc >= 0))) {
            ++calls;
            callInstructions += length;
            steppedCall = steppedCall || steps;
        }
        const bool procedure = !operands || steps ||
                               (form == FormNone && !findCall(pc, shape) && findProcedureCall(pc, shape) &&
                                inlineProcedure(pc, shape) < 0);
        equalLeft = form == FormEqual ? pc : -1;
        equalRight = form == FormEqual ? pc + d.operandLength() : -1;
        if (operands && !procedure)
            routineOperands(pc, form);
        // So does a statement on texts.
        for (std::int32_t k = pc; k < pc + length && !procedure && !textStatement(pc);) {
            const Decoded &e = decoded_[static_cast<std::size_t>(k)];
            if (e.op != REF) {
                ++k;
                continue;
            }
            addOperand(k);
            k += e.operandLength();
        }
        region.depth = std::max<std::int32_t>(region.depth, d.formDepth);
        pc += length;
    }
    // What was found is kept, the whole loop's or not (a straight run that
    // fails keeps what it found, and never runs).
    if (operands)
        region.tables.assign(found);
    // A loop mostly of such statements keeps to its forms: each entry to
    // the steps costs more than the form it stands for.
    // Nor does one whose statements that call routines from the steps leave
    // it little of its own per call: each call from the code costs more
    // than the forms' call.
    const std::int32_t own = region.end - region.head - callInstructions;
    return pc == region.end && 2 * stepped <= region.end - region.head &&
           (!steppedCall || own >= minOwnPerCall * calls);
}

// The instructions of the loop's statement or test at `pc`: a direct form
// (with the JMP it takes), a call statement or a stepped statement; 0 for
// anything else.
std::int32_t ScriptMachine::loopTile(std::int32_t pc) const
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    // Calls and returns leave the frame the slots were found in: only a
    // call statement takes a CALL along.
    const std::int32_t form = formOf(d);
    if (form != FormNone && form != FormCall && form != FormReturn)
        return d.formLength + (d.jumpAfter ? 1 : 0);
    CallShape shape;
    return findCall(pc, shape) || findProcedureCall(pc, shape) ? shape.length : steppedLength(pc);
}

// A statement on texts, which the machine runs as its own direct form: an
// append, or a text constant copied into a slot.
bool ScriptMachine::textStatement(std::int32_t pc) const
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    const std::int32_t form = formOf(d);
    if (form == FormAppend)
        return true;
    const Decoded &source = decoded_[static_cast<std::size_t>(pc + d.formSplit)];
    return form == FormCopy && source.op == PUSH && source.value && source.value->type() == SVT_STRING;
}

std::int32_t ScriptMachine::runForm(std::int32_t pc)
{
    // The form goes on from its own pc, as the jump it takes along does.
    pc_ = pc;
    // At a loop's head, the statement's own form, not the loop again.
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    if (__builtin_expect(loopHead(*in), 0)) {
        const DirectRef form = loops_[static_cast<std::size_t>(loopOf(*in))].fallback;
        return form ? form(*this, in) : 0;
    }
    return in->direct ? in->direct(*this, in) : 0;
}

// The loop's head: its register code when that can run, else the head's own
// direct form.
std::int32_t ScriptMachine::loopForm(const Decoded *in)
{
    LoopRegion &region = loops_[static_cast<std::size_t>(loopOf(*in))];
    // Under a limit the loop runs only whole passes that fit in what is
    // left, so that it stops where the forms one by one would.
    std::int64_t budget =
        instructionLimit < 0 ? LoopCode::entryBudget : std::min<std::int64_t>(limitLeft_, LoopCode::entryBudget);
    if (routineBudget_)
        budget = std::min<std::int64_t>(budget, routineBudget_);
    // A loop a straight run holds runs a few passes in steps while the run
    // counts its entries or runs its code, rather than building code of its
    // own beside the run's: the run's code runs the loop from then on (a
    // routine entered again from inside the loop).
    if (region.heldBy >= 0 && !region.built && region.waits < maxHeldWaits) {
        const LoopRegion &run = loops_[static_cast<std::size_t>(region.heldBy)];
        if (run.misses < maxLoopMisses && (run.built ? run.usable : region.waits < maxWaitsBeforeRun)) {
            ++region.waits;
            return region.fallback ? region.fallback(*this, in) : 0;
        }
    }
    // A straight run is translated on its second entry: code that runs
    // once is not worth it.
    if (region.straight && region.entries < 2) {
        if (++region.entries == 2 && !findLoop(region.head, region.end - 1, region)) {
            region.misses = maxLoopMisses;
            releaseHead(region);
        }
        return region.fallback ? region.fallback(*this, in) : 0;
    }
    if (budget >= region.pass() && region.misses < maxLoopMisses &&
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
        // A straight run's misses are not counted down once they reach the
        // most: a recursive routine's run, whose nested entries find it
        // under way, would cost each call its look from then on. Code
        // decoded again has regions of its own.
        if (++region.misses >= maxLoopMisses && region.straight && decodeCount_ == decodes)
            releaseHead(region);
    }
    // A loop may start with a statement that has no form of its own.
    return region.fallback ? region.fallback(*this, in) : 0;
}

void ScriptMachine::releaseHead(const LoopRegion &region)
{
    for (const LoopRegion &other : loops_)
        if (&other != &region && other.head == region.head)
            return;
    decoded_[static_cast<std::size_t>(region.head)].direct = region.fallback;
}

// A loop a straight run or an outer loop holds may have had its own code
// built before theirs; from their first build on, their code runs it, so
// the loop's own is dropped first rather than kept twice. A loop entered
// on its own again (the code left inside it) builds anew.
void ScriptMachine::dropHeldLoops(const LoopRegion &run)
{
    for (LoopRegion &loop : loops_) {
        if (&loop == &run || loop.straight || loop.active || !loop.built || loop.head < run.head ||
            loop.head >= run.end)
            continue;
        dropCode(loop);
    }
}

// The main part's loops entered once that it has left, however they were
// left (their code or, under a limit, their forms in steps), keep no code:
// looked at as another region first builds its code, which is rare.
void ScriptMachine::dropPassedLoops()
{
    // Where the main part stands: the return of its call under way, if any.
    const std::int32_t at = frames_.size() > 1 ? frames_[1].returnPc : pc_;
    for (LoopRegion &loop : loops_)
        if (loop.once && loop.built && !loop.active && (at < loop.head || at >= loop.end))
            dropCode(loop);
}

// A region's built code and what its entries keep for it, given back; an
// entry builds them anew.
void ScriptMachine::dropCode(LoopRegion &region)
{
    region.code.clear();
    region.code.fit();
    region.tags = TrivialVector<std::uint8_t>();
    region.places.clear();
    region.places.shrink_to_fit();
    std::vector<LoopCall>().swap(region.calls);
    region.elementsPlaced = false;
    region.built = false;
    region.usable = false;
}

// An entry finds most loops' slots where the last one did: each a slot of
// its own a level's frame holds, as plain scalars of the tags the code was
// built for. Their places are kept with the code when every slot operand is
// such a REF of a level the display holds, reading no text.
void ScriptMachine::keepPlaces(LoopRegion &region, ScriptVariant *const *found,
                               const LoopCode::ElementBase *bases) const
{
    region.places.clear();
    region.elementsPlaced = false;
    for (std::size_t i = 0; i < region.tables.slotOperands().size(); ++i) {
        const Decoded &ref = decoded_[static_cast<std::size_t>(region.tables.slotOperands()[i])];
        // A var parameter's slot holds the caller's pointer: its target is
        // found by the general search.
        if (!ref.plainSlot || static_cast<std::uint32_t>(ref.b) >= displayLevels || region.tags[i] > SVT_UINT64 ||
            found[i] != stack_.inlineAt(static_cast<std::uint32_t>(refAddress(ref)))) {
            region.places.clear();
            return;
        }
        region.places.push_back({static_cast<std::uint32_t>(ref.b), ref.a});
    }
    // Arrays whose values the stack holds inline in a level's frame: the
    // REF's own slots, where findElements took them from.
    const std::size_t slots = region.tables.slotOperands().size();
    const auto elements = region.tables.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Decoded &ref = decoded_[static_cast<std::size_t>(elements[i].ref)];
        const std::uint32_t field = elements[i].field;
        const auto level = static_cast<std::uint32_t>(ref.b);
        const std::int64_t offset = level < displayLevels ? std::int64_t{display_[level]} + ref.a : -1;
        if (offset < stack_.inlineFirst() || ref.c <= 0 || field >= static_cast<std::uint32_t>(ref.c) ||
            region.tags[slots + i] > SVT_UINT64 || bases[i].onRun() ||
            bases[i].first != stack_.inlineAt(static_cast<std::uint32_t>(offset + field)))
            return;
    }
    region.elementsPlaced = true;
}

// The slots at the kept places when each holds a plain scalar of its built
// tag: one compare of the tag, parts and character designation each. Any
// other value (a pointer a var parameter holds, a tag changed since the
// build) leaves the finding to the general search.
bool ScriptMachine::findPlaces(const LoopRegion &region, ScriptVariant **found, std::int64_t top) const
{
    const std::int64_t first = stack_.inlineFirst();
    if (top <= first)
        return false;
    const auto span = static_cast<std::uint64_t>(top - first);
    const std::uint8_t *tags = region.tags.data();
    std::uint64_t differs = 0;
    for (std::size_t i = 0; i < region.places.size(); ++i) {
        const LoopRegion::Place &place = region.places[i];
        const std::int64_t address = std::int64_t{display_[place.level]} + place.address;
        if (static_cast<std::uint64_t>(address - first) >= span)
            return false;
        ScriptVariant *v = stack_.inlineAt(static_cast<std::uint32_t>(address));
        differs |= v->plainKey() ^ tags[i];
        found[i] = v;
    }
    return differs == 0;
}

// The element bases at the kept places when each array lies whole below
// the top, its own slots (no var parameter's pointer), with elements of
// its built tag.
bool ScriptMachine::findPlacedElements(const LoopRegion &region, LoopCode::ElementBase *bases,
                                       std::int64_t top) const
{
    const Decoded *code = decoded_.data();
    const std::int64_t first = stack_.inlineFirst();
    const std::uint8_t *tags = region.tags.data() + region.tables.slotOperands().size();
    const auto elements = region.tables.elements();
    bool differs = false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Decoded &ref = code[elements[i].ref];
        const std::uint32_t field = elements[i].field;
        const std::int64_t offset = std::int64_t{display_[static_cast<std::uint32_t>(ref.b)]} + ref.a;
        if (offset < first || offset + ref.c > top)
            return false;
        const ScriptVariant *array = stack_.inlineAt(static_cast<std::uint32_t>(offset));
        ScriptVariant *values = stack_.inlineAt(static_cast<std::uint32_t>(offset + field));
        differs |= (array->type() == SVT_POINTER) | (values->type() != tags[i]);
        // Code built for elements of their own slots reads nothing else of
        // a base.
        bases[i].first = values;
        bases[i].span = static_cast<std::uint32_t>(ref.c) - 1 - field;
        bases[i].width = 0; // the depth's last entry may have left a run's
    }
    return !differs;
}

// Every slot operand by the general search, with its tag; false where one
// holds no plain scalar (nor a text read only for its characters or length).
bool ScriptMachine::findSlots(const LoopRegion &region, ScriptVariant **found, std::uint8_t *tags, std::int64_t top)
{
    const Decoded *code = decoded_.data();
    const auto operands = region.tables.slotOperands();
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const Decoded &ref = code[operands[i]];
        ScriptVariant *v = ref.plainSlot ? heldRefSlot(ref, top) : loopSlot(&ref, top);
        if (!v || !(v->plainScalarValue() || (v->type() == SVT_STRING && region.tables.slotTexts()[i])))
            return false;
        found[i] = v;
        tags[i] = v->type();
    }
    return true;
}

// Each array's element base as it lies now, with the tag of its first
// element (marked for a typed run's); false where one cannot be read as
// the code reads elements.
bool ScriptMachine::findElements(const LoopRegion &region, LoopCode::ElementBase *bases, std::uint8_t *tags,
                                 std::int64_t top)
{
    const Decoded *code = decoded_.data();
    const std::uint32_t inlineFirst = stack_.inlineFirst();
    // A typed run's elements (records of fields of one type among them)
    // from `at` up to `last` and the run's end.
    auto runBase = [](TypedRun &run, std::uint32_t at, std::uint32_t first, std::uint32_t last) {
        const std::uint32_t in = at - first;
        LoopCode::ElementBase base;
        base.raw = run.bytes() + std::size_t{in} * run.width();
        base.span = std::min(last - at, run.size() - 1 - in);
        base.width = static_cast<std::uint32_t>(run.width());
        base.changed = run.changedWords();
        base.bit = in;
        return base;
    };
    // Texts are read only where a test compares them, through the register
    // (the build declines any other use).
    auto readable = [](std::uint8_t tag) { return tag <= SVT_UINT64 || tag == SVT_STRING; };
    const auto elements = region.tables.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Decoded &ref = code[elements[i].ref];
        const std::uint32_t field = elements[i].field;
        std::uint32_t first = 0;
        if (static_cast<std::uint32_t>(ref.b) < displayLevels && ref.c > 0) {
            // Most arrays lie in the frame of a level the display holds,
            // whole below the top: their base at a fixed offset from the
            // frame's, in the values the stack holds inline or in a run.
            const std::int64_t offset = std::int64_t{display_[static_cast<std::size_t>(ref.b)]} + ref.a;
            const std::int64_t at = offset + field, bound = offset + ref.c - 1;
            if (offset >= inlineFirst && at <= bound && bound < top) {
                // The REF's own slot, no var parameter's pointer.
                ScriptVariant *values = stack_.inlineAt(static_cast<std::uint32_t>(at));
                if (stack_.inlineAt(static_cast<std::uint32_t>(offset))->type() != SVT_POINTER) {
                    tags[i] = values->type();
                    if (!readable(tags[i]))
                        return false;
                    bases[i] = {values, static_cast<std::uint32_t>(bound - at)};
                    continue;
                }
            } else if (offset >= 0 && at <= bound && bound < top) {
                // A run holds no pointer.
                TypedRun *run = stack_.runAt(static_cast<std::uint32_t>(at), first);
                if (run && offset >= first) {
                    tags[i] = run->tag() | LoopCode::runElements;
                    bases[i] = runBase(*run, static_cast<std::uint32_t>(at), first, static_cast<std::uint32_t>(bound));
                    continue;
                }
            }
        }
        const std::int64_t address = refAddress(ref);
        if (address < 0 || address >= top)
            return false;
        auto offset = static_cast<std::uint32_t>(address);
        std::uint32_t maxOffset = directBound(ref, offset);
        const ScriptVariant *slot = stack_.held(offset);
        if (slot && slot->type() == SVT_POINTER) {
            // A var array parameter: the collapsing REF takes the caller's
            // pointer as it stands, bounds included, when it designates a
            // slot of the stack that is no pointer itself.
            const ScriptVariant &p = *slot;
            if (!ref.refFlag() || !p.pointsInto(&stack_) || p.pointerOffset() >= stack_.size())
                return false;
            offset = p.pointerOffset();
            maxOffset = p.pointer().maxOffset;
            slot = stack_.held(offset);
            if (slot && slot->type() == SVT_POINTER)
                return false;
        }
        const std::int64_t at = std::int64_t{offset} + field;
        if (offset > maxOffset || at > maxOffset || at >= top)
            return false;
        const auto last = static_cast<std::uint32_t>(std::min<std::int64_t>(maxOffset, top - 1));
        std::uint32_t end = 0;
        if (offset >= inlineFirst) {
            // Values from the base up to the top.
            ScriptVariant *values = stack_.inlineAt(static_cast<std::uint32_t>(at));
            tags[i] = values->type();
            bases[i] = {values, static_cast<std::uint32_t>(last - at)};
        } else if (TypedRun *run = stack_.runAt(static_cast<std::uint32_t>(at), first)) {
            tags[i] = run->tag() | LoopCode::runElements;
            bases[i] = runBase(*run, static_cast<std::uint32_t>(at), first, last);
        } else if (ScriptVariant *values = stack_.blockAt(static_cast<std::uint32_t>(at), end)) {
            // Values pushed before a run, up to the end of their block.
            tags[i] = values->type();
            bases[i] = {values, std::min(last, end - 1) - static_cast<std::uint32_t>(at)};
        } else {
            return false;
        }
        if (!readable(static_cast<std::uint8_t>(tags[i] & ~LoopCode::runElements)))
            return false;
    }
    return true;
}

void ScriptMachine::LoopBuffers::Free::operator()(LoopBuffers *buffers) const
{
    buffers->~LoopBuffers();
    ::operator delete(buffers);
}

ScriptMachine::LoopBuffers *ScriptMachine::LocalLoopBuffers::open(std::size_t bases)
{
    buffers = new (block) LoopBuffers;
    buffers->pointerRoom = pointerRoom;
    buffers->baseRoom = baseRoom;
    for (std::size_t i = 0; i < bases; ++i)
        new (buffers->bases() + i) LoopCode::ElementBase();
    return buffers;
}

LoopCode::Staged *ScriptMachine::LocalLoopBuffers::staged(std::size_t count)
{
    LoopCode::Staged *first = reinterpret_cast<LoopCode::Staged *>(stagedBlock);
    for (; stagedCount < count; ++stagedCount)
        new (first + stagedCount) LoopCode::Staged();
    return first;
}

ScriptMachine::LocalLoopBuffers::~LocalLoopBuffers()
{
    for (std::size_t i = 0; i < stagedCount; ++i)
        reinterpret_cast<LoopCode::Staged *>(stagedBlock)[i].~Staged();
    if (buffers)
        buffers->~LoopBuffers();
}

// Each depth's buffers in a block of their own: a deep recursion through
// loops adds depths one at a time, and a vector of the buffers themselves
// would hold up to twice them, and both copies as it grows. They only grow:
// an entry that finds room moves none.
ScriptMachine::LoopBuffers &ScriptMachine::growLoopBuffers(std::size_t pointers, std::size_t bases, std::size_t at)
{
    if (at < maxLoopDepth && loopBuffers_.size() <= at)
        loopBuffers_.resize(at + 1);
    auto &held = at < maxLoopDepth ? loopBuffers_[at] : leafBuffers_;
    const std::uint32_t oldPointers = held ? held->pointerRoom : 0;
    const std::uint32_t oldBases = held ? held->baseRoom : 0;
    const auto pointerRoom = static_cast<std::uint32_t>(std::max<std::size_t>(oldPointers, pointers));
    const auto baseRoom = static_cast<std::uint32_t>(std::max<std::size_t>(oldBases, bases));
    void *block = ::operator new(sizeof(LoopBuffers) + baseRoom * sizeof(LoopCode::ElementBase) +
                                 pointerRoom * sizeof(ScriptVariant *));
    std::unique_ptr<LoopBuffers, LoopBuffers::Free> grown(new (block) LoopBuffers);
    grown->pointerRoom = pointerRoom;
    grown->baseRoom = baseRoom;
    LoopCode::ElementBase *const newBases = grown->bases();
    ScriptVariant **const newPointers = grown->pointers();
    for (std::uint32_t i = 0; i < baseRoom; ++i)
        new (newBases + i) LoopCode::ElementBase(i < oldBases ? held->bases()[i] : LoopCode::ElementBase{});
    for (std::uint32_t i = 0; i < pointerRoom; ++i)
        newPointers[i] = i < oldPointers ? held->pointers()[i] : nullptr;
    if (held)
        grown->staged = std::move(held->staged);
    held = std::move(grown);
    return *held;
}

std::int32_t ScriptMachine::runLoop(LoopRegion &region, std::uint32_t budget)
{
    const std::int64_t top = top_;
    const std::size_t slots = region.tables.slotOperands().size();
    const std::size_t operands = slots + region.tables.elements().size();
    // The code is built only for loops of a few operands.
    if (loopDepth_ >= maxLoopDepth || operands > maxLoopOperands)
        return 0;
    // Room to find the slots in and for the registers of the code built.
    // Code that may make calls, entered from inside another loop's (a
    // routine that calls itself from its loop), keeps them in this frame
    // where they fit: a deep recursion then takes no buffers per level.
    std::size_t at = region.built && region.calls.empty() ? maxLoopDepth : loopDepth_;
    const std::size_t bases = operands - slots;
    const std::size_t pointers = std::max<std::size_t>(slots, region.pointerRegisters);
    LocalLoopBuffers local;
    LoopBuffers *buffers =
        loopDepth_ > 0 && at != maxLoopDepth &&
                local.fits(pointers, bases, static_cast<std::size_t>(region.code.stagedRegisters()))
            ? local.open(bases)
            : &loopBuffers(pointers, bases, at);
    ScriptVariant **found = buffers->pointers();
    std::uint8_t tags[maxLoopOperands];
    const bool built = region.built && region.tags.size() == operands;
    // Where every slot holds a plain scalar of the tag it was built for,
    // their tags are the built ones.
    const bool placed = built && !region.places.empty() && findPlaces(region, found, top);
    // Where the arrays lie at their places too, with their built tags, the
    // entry has found everything.
    const bool kept = placed && region.elementsPlaced && findPlacedElements(region, buffers->bases(), top);
    if (!kept && !placed && !findSlots(region, found, tags, top))
        return 0;
    if (!kept && !findElements(region, buffers->bases(), tags + slots, top))
        return 0;
    const std::size_t from = placed ? slots : 0;
    if (!kept &&
        (!built || !std::equal(tags + from, tags + operands, region.tags.begin() + static_cast<std::ptrdiff_t>(from)))) {
        // An entry under way runs the code as built.
        if (region.active)
            return 0;
        // A straight run does one pass per entry: one whose slots keep
        // changing their tags (a routine called with arguments of several
        // types) would be built again on most entries, at more than its
        // forms cost one by one.
        if (region.straight && region.built && ++region.rebuilds > maxStraightRebuilds) {
            region.misses = maxLoopMisses;
            return 0;
        }
        if (!region.built) {
            dropHeldLoops(region);
            dropPassedLoops();
        }
        if (placed)
            std::copy(region.tags.begin(), region.tags.begin() + static_cast<std::ptrdiff_t>(slots), tags);
        region.tags.assign(tags, tags + operands);
        region.built = true;
        region.usable = buildLoop(region);
        keepPlaces(region, found, buffers->bases());
        region.pointerRegisters = static_cast<std::uint8_t>(region.code.pointerRegisters());
        const std::size_t room = std::max<std::size_t>(slots, region.pointerRegisters);
        const std::size_t own = region.calls.empty() ? maxLoopDepth : loopDepth_;
        if (buffers == local.buffers ? !local.fits(room, bases, static_cast<std::size_t>(region.code.stagedRegisters()))
                                     : own != at) {
            // What was found moves to the buffers the code takes from now on.
            LoopBuffers &held = loopBuffers(room, bases, at = own);
            std::copy(found, found + slots, held.pointers());
            std::copy(buffers->bases(), buffers->bases() + bases, held.bases());
            buffers = &held;
            found = held.pointers();
        } else if (buffers != local.buffers && buffers->pointerRoom < room) {
            buffers = &loopBuffers(room, bases, at);
            found = buffers->pointers();
        }
    }
    // A first build may find routines to run inline that take the pass
    // beyond the budget.
    if (!region.usable || budget < static_cast<std::uint32_t>(region.pass()))
        return 0;
    LoopCode::State state;
    state.pointers = found;
    // Room to stage elements of runs only up to the registers the code
    // stages them in: its temporaries come after the loop's slots, so the
    // whole row of pointers would take a 64-byte entry per slot for none.
    const auto staged = static_cast<std::size_t>(region.code.stagedRegisters());
    if (buffers == local.buffers) {
        state.staged = local.staged(staged);
    } else {
        if (buffers->staged.size() < staged)
            buffers->staged.resize(staged);
        state.staged = buffers->staged.data();
    }
    state.bases = buffers->bases();
    state.layout = stack_.layout();
    state.top = top;
    state.machineTop = &top_;
    state.budget = budget;
    state.pass = static_cast<std::uint32_t>(region.pass());
    state.calls = this;
    state.functions = functions.data();
    state.functionCount = functions.size();
    // A call from the code may enter loops again, this one too: the entry
    // keeps its buffers, and the region is left alone once the code was
    // decoded again (it is gone then).
    LoopRegion *const outer = runningLoop_;
    const std::uint32_t decodes = decodeCount_;
    struct Entry
    {
        ScriptMachine &m;
        LoopRegion &region;
        LoopRegion *outer;
        std::uint32_t decodes;
        ~Entry()
        {
            --m.loopDepth_;
            m.runningLoop_ = outer;
            if (m.decodeCount_ == decodes)
                --region.active;
        }
    } entry{*this, region, outer, decodes};
    ++loopDepth_;
    ++region.active;
    runningLoop_ = &region;
    pc_ = region.code.run(state);
    if (state.openCall >= 0)
        settleInlineCall(region.calls[static_cast<std::size_t>(state.openCall)], state);
    return static_cast<std::int32_t>(state.executed);
}

