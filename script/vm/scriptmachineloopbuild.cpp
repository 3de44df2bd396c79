// Building a loop's register code for the tags its slots have: each
// statement and test of the loop, a call statement with the routine it may
// run inline, and the branches between them.

#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/plainarithmetic.h"
#include "script/vm/scriptmachine.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

// The comparison that gives the same answer with its operands swapped.
std::int32_t turnedRound(std::int32_t op)
{
    switch (op) {
    case OpLess: return OpGreater;
    case OpGreater: return OpLess;
    case OpLessEqual: return OpGreaterEqual;
    case OpGreaterEqual: return OpLessEqual;
    default: return op;
    }
}

// The most terms an index's expression leaves on the stack at once that
// the build follows (a[i * 80 + j * 9 + k] takes three).
constexpr std::size_t maxIndexTerms = 8;

// An index as at most two slots, each times a constant, plus a constant,
// all within int32, so that their sum is exact in 64 bits.
struct Affine
{
    std::int32_t slot[2] = {-1, -1};
    std::int64_t scale[2] = {0, 0};
    std::int64_t constant = 0;
};

bool within32(std::int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// left += sign * right; false past two slots or int32.
bool addInto(Affine &left, const Affine &right, std::int64_t sign)
{
    left.constant += sign * right.constant;
    for (int n = 0; n < 2 && right.slot[n] >= 0; ++n) {
        const int at = left.slot[0] < 0 || left.slot[0] == right.slot[n]   ? 0
                        : left.slot[1] < 0 || left.slot[1] == right.slot[n] ? 1
                                                                          : -1;
        if (at < 0)
            return false;
        left.slot[at] = right.slot[n];
        left.scale[at] += sign * right.scale[n];
        if (!within32(left.scale[at]))
            return false;
    }
    return within32(left.constant);
}

bool scaleBy(Affine &a, std::int64_t m)
{
    if (!within32(m))
        return false;
    for (std::int64_t *v : {&a.scale[0], &a.scale[1], &a.constant})
        if (!within32(*v *= m))
            return false;
    return true;
}

// The element's index slot, its pair and its low bound for the index `a`
// over an array whose low bound is `low`: the index slot's scale 1, a
// pair of int32 slots. False for another shape.
template <typename TagOf> bool placeIndex(Affine a, std::int32_t low, TagOf tagOf, LoopCode::Element &e)
{
    const std::int64_t moved = std::int64_t{low} - a.constant;
    if (a.slot[1] >= 0 && a.scale[0] != 1) {
        std::swap(a.slot[0], a.slot[1]);
        std::swap(a.scale[0], a.scale[1]);
    }
    if (a.slot[1] < 0 && a.scale[0] != 1) { // m * x as x + (m - 1) * x
        a.slot[1] = a.slot[0];
        a.scale[1] = a.scale[0] - 1;
        a.scale[0] = 1;
    }
    const bool paired = a.slot[1] >= 0;
    if (a.slot[0] < 0 || a.scale[0] != 1 || (paired && a.scale[1] == 0) || !within32(moved) ||
        !within32(a.scale[1]) ||
        (paired && (tagOf(a.slot[0]) != SVT_INT32 || tagOf(a.slot[1]) != SVT_INT32)))
        return false;
    e.low = static_cast<std::int32_t>(moved);
    e.indexSlot = a.slot[0];
    e.indexInt32 = tagOf(a.slot[0]) != SVT_INT32 ? 0 : paired ? LoopCode::int32Pair : LoopCode::int32Slot;
    e.pairSlot = a.slot[1];
    e.pairScale = static_cast<std::int32_t>(a.scale[1]);
    return true;
}

// The slot of the operand at `pc` of a loop's region (-1 for none), and
// the tag a slot had on the loop's entry.
template <typename Region> std::int32_t operandAt(const Region &region, std::int32_t pc)
{
    return region.tables.operandAt()[static_cast<std::size_t>(pc - region.head)];
}
template <typename Region> ScriptVariantType tagAt(const Region &region, std::int32_t slot)
{
    return static_cast<ScriptVariantType>(region.tags[static_cast<std::size_t>(slot)]);
}

// A region's calls are few and large (a few hundred bytes each): each
// takes room for itself alone, where doubling held the old calls and twice
// their room together.
template <class Calls, class Call> void appendCall(Calls &calls, Call &&call)
{
    if (calls.size() == calls.capacity())
        calls.reserve(calls.size() + 1);
    calls.push_back(std::forward<Call>(call));
}

// A loop inside the region (or the region's own) as its plan finds it:
// what its statements store into and which elements its entry finds.
struct LoopScan
{
    std::int32_t head = 0; // its first statement, where jumps back go
    std::int32_t end = 0;  // one past its last statement
    bool plain = true;     // plain statements and tests only, entered only at its head
    std::uint8_t elements = 0; // bit n: the nth of region.fixed is found on its entry
    static_assert(LoopCode::maxFixed <= 8, "a bit for each fixed element");
    std::int32_t limitSlot = -1; // the slot of the limit its entry keeps
    std::vector<std::int32_t> storedSlots;  // the slots it stores into
    std::vector<std::int32_t> storedArrays; // the element operands it stores into
};

} // namespace

// A loop whose entry finds elements or keeps a limit: what the build reads
// of its plan, in a few words, its stored lists already in the code's guard.
struct ScriptMachine::FixedLoop
{
    std::int32_t head = 0;
    std::int32_t end = 0;
    std::int32_t limitSlot = -1;
    std::int32_t guard = 0;
    std::uint8_t elements = 0; // as LoopScan's
};

// Elements found once on each entry to the innermost loop holding them,
// by the loop's head: those of a constant index and those whose index
// slots no statement of the loop stores into (the entry makes sure no other
// slot or element stored there is one of them), in a loop of plain
// statements and tests (no call, nothing the machine runs) that nothing
// enters past its head. Stores keep tags, so such an element stays where
// it was found, of its tag, for as long as the loop runs. Gives the loops
// in the order of their heads, their guards made, and fills in region.fixed.
std::vector<ScriptMachine::FixedLoop> ScriptMachine::planFixedElements(LoopRegion &region) const
{
    std::vector<std::pair<std::int32_t, std::int32_t>> jumps; // statement, target
    std::size_t backwards = 0;
    for (std::int32_t pc = region.head; pc < region.end; pc += loopTile(pc)) {
        const std::int32_t last = pc + loopTile(pc) - 1;
        const Decoded &jump = decoded_[static_cast<std::size_t>(last)];
        if (jump.op != JMP && jump.op != FJMP && jump.op != TJMP)
            continue;
        const std::int32_t target = last + jump.a;
        jumps.emplace_back(pc, target);
        backwards += target >= region.head && target <= pc;
    }
    // A sorted list in place of a tree: a loop's record then takes no
    // node of its own, and the list no more room than its loops.
    std::vector<LoopScan> loops;
    loops.reserve(backwards);
    for (const auto &[pc, target] : jumps)
        if (target >= region.head && target <= pc) {
            LoopScan loop;
            loop.head = target;
            loop.end = pc + loopTile(pc);
            loops.push_back(std::move(loop));
        }
    std::sort(loops.begin(), loops.end(), [](const LoopScan &a, const LoopScan &b) {
        return a.head < b.head || (a.head == b.head && a.end > b.end);
    });
    // One record per head, with its farthest end (sorted first).
    loops.erase(std::unique(loops.begin(), loops.end(),
                            [](const LoopScan &a, const LoopScan &b) { return a.head == b.head; }),
                loops.end());
    for (LoopScan &loop : loops) {
        const std::int32_t head = loop.head;
        for (std::int32_t pc = head; pc < loop.end; pc += loopTile(pc)) {
            const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
            const std::int32_t form = formOf(d);
            const bool store = form == FormAssign || form == FormCopy || form == FormStep;
            loop.plain = loop.plain && !textStatement(pc) &&
                         (store || form == FormTest || form == FormTruth || form == FormCompare || form == FormEqual ||
                          form == FormJump);
            if (store)
                (elementOperand(pc) ? loop.storedArrays : loop.storedSlots).push_back(operandAt(region, pc));
        }
        // Each slot and array once: the code's guard keeps these lists for
        // the run, whose entries check every item.
        for (std::vector<std::int32_t> *stored : {&loop.storedSlots, &loop.storedArrays}) {
            std::sort(stored->begin(), stored->end());
            stored->erase(std::unique(stored->begin(), stored->end()), stored->end());
            stored->shrink_to_fit();
        }
        for (const auto &[from, to] : jumps)
            if ((from < head || from >= loop.end) && to > head && to < loop.end)
                loop.plain = false;
    }
    // The limit of one loop's head test (j <= i - 1) is computed on its
    // entry, in the innermost plain loop whose limit is a slot it never
    // stores into and a constant: the last register keeps it.
    region.keptTest = -1;
    for (LoopScan &loop : loops) {
        const std::int32_t head = loop.head;
        const Decoded *in = &decoded_[static_cast<std::size_t>(head)];
        const bool shape = formOf(*in) == FormTest && in->formLength == 6 && !mixedOf(*in) && in[0].op == REF &&
                           in[1].op == REF && in[2].op == PUSH && in[2].value && in[3].op == BINOP &&
                           (in[3].a == OpAdd || in[3].a == OpSub) && in[4].op == BINOP && in[4].a >= OpLess &&
                           in[4].a <= OpNotEqual && !elementOperand(head) && !elementOperand(head + 1);
        // A head at the region's last instruction has no second operand in
        // it (code that does not come from the compiler).
        const std::int32_t slot = shape && head + 1 < region.end ? operandAt(region, head + 1) : -1;
        if (!loop.plain || slot < 0 ||
            std::find(loop.storedSlots.begin(), loop.storedSlots.end(), slot) != loop.storedSlots.end() ||
            std::any_of(loops.begin(), loops.end(),
                        [h = head, e = loop.end](const LoopScan &other) { return other.head > h && other.head < e; }))
            continue;
        loop.limitSlot = slot;
        region.keptTest = head;
        break;
    }
    // Per element read, not per array: elements of one array share only
    // their base.
    region.fixed.clear();
    for (std::int32_t pc = region.head; pc < region.end && region.fixed.size() < LoopCode::maxFixed; ++pc) {
        if (operandAt(region, pc) < 0 || !elementOperand(pc))
            continue;
        LoopScan *inner = nullptr;
        for (LoopScan &loop : loops)
            if (loop.head <= pc && pc < loop.end && (!inner || loop.end - loop.head < inner->end - inner->head))
                inner = &loop;
        LoopCode::Element e;
        bool computed = true;
        // A run's element is held as a copy, so only where the loop never
        // stores into its array.
        auto stores = [](const std::vector<std::int32_t> &stored, std::int32_t slot) {
            return std::find(stored.begin(), stored.end(), slot) != stored.end();
        };
        if (!inner || !inner->plain || !elementShape(region, pc, e, computed) || computed ||
            (e.run && stores(inner->storedArrays, e.base)) ||
            (e.indexSlot >= 0 && stores(inner->storedSlots, e.indexSlot)) ||
            (e.indexInt32 == LoopCode::int32Pair && stores(inner->storedSlots, e.pairSlot)))
            continue;
        inner->elements |= static_cast<std::uint8_t>(1u << region.fixed.size());
        region.fixed.push_back(pc);
    }
    // The build reads only the loops whose entries find something, and of
    // those only a few words: the scan's lists go to the code's guards.
    auto finds = [](const LoopScan &loop) { return loop.elements != 0 || loop.limitSlot >= 0; };
    std::vector<FixedLoop> planned;
    planned.reserve(static_cast<std::size_t>(std::count_if(loops.begin(), loops.end(), finds)));
    region.code.reserveGuards(planned.capacity());
    for (LoopScan &loop : loops)
        if (finds(loop))
            planned.push_back({loop.head, loop.end, loop.limitSlot,
                               region.code.guard(std::move(loop.storedSlots), std::move(loop.storedArrays)),
                               loop.elements});
    return planned;
}

// The pointer register an element read at `pc` is found in on entry to its
// loop, -1 where each statement finds it.
std::int32_t ScriptMachine::fixedRegister(const LoopRegion &region, std::int32_t pc)
{
    const auto at = std::find(region.fixed.begin(), region.fixed.end(), pc);
    return at == region.fixed.end() ? -1
                                    : static_cast<std::int32_t>(region.tables.slotOperands().size()) +
                                          LoopCode::maxRegisters + static_cast<std::int32_t>(at - region.fixed.begin());
}

// The element of the caller's record at `field` past the REF at `ref`,
// -1 for none.
std::int32_t ScriptMachine::routineElement(const LoopRegion &region, std::int32_t ref, std::uint32_t field) const
{
    const auto elements = region.tables.elements();
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].field == field && sameBase(decoded_[static_cast<std::size_t>(elements[i].ref)],
                                                   decoded_[static_cast<std::size_t>(ref)]))
            return static_cast<std::int32_t>(i);
    return -1;
}

// The slot operand of the REF at `pc` of a routine run inline that names
// a slot of an enclosing level, -1 for none.
std::int32_t ScriptMachine::routineOperand(const LoopRegion &region, std::int32_t pc)
{
    for (const LoopOperands::RoutineOperand &r : region.tables.routineOperands())
        if (r.pc == pc)
            return r.operand;
    return -1;
}

// Translates the loop for the tags in region.tags; false where some form
// would always decline with them.
bool ScriptMachine::buildLoop(LoopRegion &region)
{
    LoopCode &code = region.code;
    // The build's own tables go before the joins and before the code gives
    // back the room its growth left; code that cannot run keeps no storage.
    const bool built = [&] {
        code.clear();
        region.inlined = 0;
        // The plan first: its scratch is given back before the code's
        // room and the tables by instruction are taken.
        std::vector<FixedLoop> loops = planFixedElements(region);
        // An element record for each distinct element operand, about (an
        // element's operations share its record; one whose index is
        // computed takes one per register it lands in).
        // A call entry for each call but those of functions of one real,
        // which mostly run in registers; the routines run inline add theirs.
        // A branch for each jump (a test of two halves takes two, and
        // routines run inline add theirs): a list grown by doubling would
        // hold its old copy beside the new one as the build peaks.
        std::vector<std::int32_t> elements;
        std::size_t calls = 0;
        std::size_t jumps = 0;
        for (std::int32_t pc = region.head; pc < region.end; ++pc) {
            const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
            if (operandAt(region, pc) >= 0 && elementOperand(pc) &&
                std::none_of(elements.begin(), elements.end(), [&](std::int32_t at) { return sameOperand(at, pc); }))
                elements.push_back(pc);
            calls += d.op == CALL || (d.op == CALLX && !realFunction(d.a));
            jumps += d.op == JMP || d.op == FJMP || d.op == TJMP;
        }
        code.reserveFor(region.pass(), elements.size());
        std::vector<std::int32_t>().swap(elements);
        region.calls.reserve(calls);
        // The first operation of each statement, two bytes per instruction:
        // code past what they number is not built (a loop of thousands of
        // statements runs as its forms).
        std::vector<std::int16_t> opAt(static_cast<std::size_t>(region.end - region.head), -1);
        std::vector<std::pair<std::int32_t, std::int32_t>> targets; // operation, pc it branches to
        targets.reserve(jumps);
        region.calls.clear();
        // The operations that find a loop's fixed elements, in the order of
        // the loops' heads: where it is entered, while a jump back from
        // inside it goes to its head. The plan's record of a loop is done
        // with once its entry is built.
        struct Entry
        {
            std::int32_t head;
            std::int32_t end;
            std::int32_t at;
        };
        std::vector<Entry> entryAt;
        entryAt.reserve(loops.size());
        auto loop = loops.begin();
        std::int32_t stepped = 0; // instructions run in steps
        for (std::int32_t pc = region.head; pc < region.end;) {
            while (loop != loops.end() && loop->head < pc)
                ++loop; // a head inside a statement is never entered
            if (loop != loops.end() && loop->head == pc) {
                const FixedLoop &plan = *loop++;
                entryAt.push_back({pc, plan.end, code.size()});
                for (std::size_t n = 0; n < region.fixed.size(); ++n) {
                    if (!(plan.elements >> n & 1u))
                        continue;
                    const std::int32_t at = region.fixed[n];
                    LoopCode::Element e;
                    bool computed = false;
                    elementShape(region, at, e, computed);
                    code.fixedElement(fixedRegister(region, at), e, pc, plan.guard);
                }
                // An overflow leaves for the head test, which meets it too.
                if (const std::int32_t slot = plan.limitSlot; slot >= 0) {
                    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
                    const auto type = static_cast<ScriptVariantType>(formTypeOf(*in));
                    if (!code.load(0, slot, tagAt(region, slot), type) ||
                        !code.binary(0, in[3].a, type, pc, &*in[2].value))
                        return false;
                    code.keepLimit(0, slot, pc, plan.guard);
                }
            }
            if (code.size() > std::numeric_limits<std::int16_t>::max())
                return false;
            opAt[static_cast<std::size_t>(pc - region.head)] = static_cast<std::int16_t>(code.size());
            const LoopCode::Mark mark = code.mark();
            const std::size_t targetCount = targets.size(), callCount = region.calls.size();
            const std::int32_t inlined = region.inlined;
            if (!buildForm(region, pc, targets)) {
                // A form the registers decline for these tags runs in steps
                // as a statement without one does, but not in a loop whose
                // entry finds elements: it counts on plain statements.
                code.backTo(mark);
                targets.resize(targetCount);
                region.calls.resize(callCount);
                region.inlined = inlined;
                if (std::any_of(loops.begin(), loops.end(),
                                [&](const FixedLoop &l) { return l.head <= pc && pc < l.end; }) ||
                    !buildStepped(region, pc, targets))
                    return false;
            }
            const std::int32_t length = loopTile(pc);
            if (region.calls.size() > callCount && region.calls.back().steppedEnd >= 0)
                stepped += length;
            pc += length;
        }
        // A loop mostly of steps keeps to its forms: each entry to the
        // steps costs more than the form it stands for.
        if (2 * stepped > region.end - region.head)
            return false;
        std::vector<FixedLoop>().swap(loops);
        const std::int32_t formsEnd = code.size();
        auto entryOf = [&](std::int32_t pc) {
            const auto entry = std::lower_bound(entryAt.begin(), entryAt.end(), pc,
                                                [](const Entry &e, std::int32_t head) { return e.head < head; });
            return entry != entryAt.end() && entry->head == pc ? &*entry : nullptr;
        };
        // The first operation at or past `pc`, its loop's entry included.
        auto firstAt = [&](std::int32_t pc) {
            if (pc >= region.end)
                return formsEnd;
            const Entry *entry = entryOf(pc);
            return entry ? entry->at : std::int32_t{opAt[static_cast<std::size_t>(pc - region.head)]};
        };
        // The exits by the pc they leave at: a few, looked up in a row.
        std::vector<std::pair<std::int32_t, std::int32_t>> exits;
        auto exitTo = [&](std::int32_t pc) {
            for (const auto &[left, at] : exits)
                if (left == pc)
                    return at;
            const std::int32_t at = code.size();
            code.exit(pc);
            exits.emplace_back(pc, at);
            return at;
        };
        exitTo(region.end);
        for (const auto &[op, pc] : targets) {
            std::int32_t to = -1;
            if (pc >= region.head && pc < region.end) {
                to = opAt[static_cast<std::size_t>(pc - region.head)];
                if (to < 0)
                    return false; // into the middle of a form
                const Entry *entry = entryOf(pc);
                if (entry && (op < entry->at || op >= firstAt(entry->end)))
                    to = entry->at;
            } else {
                to = exitTo(pc);
            }
            code.setTarget(op, to, pc);
        }
        return true;
    }();
    if (built) {
        const std::size_t slots = region.tables.slotOperands().size();
        code.notePointerRegisters(region.fixed.empty() ? slots
                                                       : slots + LoopCode::maxRegisters + region.fixed.size());
    }
    region.fixed = TrivialVector<std::int32_t>(); // read only while building
    if (built) {
        // The room the forms' growth left goes back before the joins, which
        // the build peaks through: they mostly take operations away.
        code.fitOperations();
        code.joinCopies();
        code.joinTests();
        code.joinCaseChains();
        code.passResults();
    } else {
        code.clear();
    }
    code.fit();
    return built;
}

// An operand at `pc` read into `reg` for an operation of `type`.
bool ScriptMachine::buildOperand(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                                 std::int32_t type, std::int32_t &temporary, bool *boolean)
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    const auto t = static_cast<ScriptVariantType>(type);
    if (textLengthOperand(pc))
        return buildTextLength(region, pc, formPc, reg) && (t != SVT_FLOAT64 || region.code.widen(reg, SVT_INT64));
    if (d.op == PUSH)
        return d.value && region.code.constant(reg, *d.value, t);
    if (textCharOperand(pc))
        return buildTextChar(region, pc, formPc, reg, temporary) &&
               (t != SVT_FLOAT64 || region.code.widen(reg, SVT_INT64));
    std::int32_t pointer = 0;
    ScriptVariantType tag = SVT_UNDEFINED;
    if (!buildTarget(region, pc, formPc, false, pointer, tag, temporary, reg))
        return false;
    // Where the caller takes truths, a bool is read as 0 or 1.
    if (boolean && tag == SVT_BOOL) {
        *boolean = true;
        return region.code.load(reg, pointer, tag, SVT_INT32);
    }
    return region.code.load(reg, pointer, tag, t);
}

// The slot or element at `pc` as a pointer register and its tag; an element
// gets the next temporary register. An element to be written or copied must
// be a plain scalar, one only read needs its tag.
bool ScriptMachine::buildTarget(LoopRegion &region, std::int32_t pc, std::int32_t formPc, bool plain,
                                std::int32_t &pointer, ScriptVariantType &tag, std::int32_t &temporary, std::int32_t reg)
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    if (inlining_ && (pc < region.head || pc >= region.end)) {
        // A slot of an enclosing level: an operand of the loop.
        if (d.b != inlining_->level) {
            pointer = routineOperand(region, pc);
            tag = pointer >= 0 ? tagAt(region, pointer) : SVT_UNDEFINED;
            return pointer >= 0;
        }
        // A field of the caller's record a var argument passes: the
        // element found on entry, at index 0 past its field.
        std::uint32_t field = 0;
        const std::int32_t ref = referencedField(*inlining_->shape, pc, field);
        if (ref >= 0) {
            const std::size_t slots = region.tables.slotOperands().size();
            LoopCode::Element e;
            e.base = routineElement(region, ref, field);
            if (e.base < 0 || temporary >= static_cast<std::int32_t>(slots) + LoopCode::maxRegisters)
                return false;
            const std::uint8_t key = region.tags[slots + static_cast<std::size_t>(e.base)];
            e.tag = static_cast<ScriptVariantType>(key & ~LoopCode::runElements);
            e.run = (key & LoopCode::runElements) != 0;
            e.field = field;
            e.stride = 1;
            tag = e.tag;
            pointer = temporary++;
            region.code.notePointerRegisters(static_cast<std::size_t>(temporary));
            region.code.element(pointer, e, plain, formPc);
            return true;
        }
        // A slot of the routine's own frame, where its REF finds it.
        if (d.operandLength() != 1 || d.b != inlining_->level || d.a < 0 ||
            d.a >= static_cast<std::int32_t>(inlining_->tags.size()) || !d.plainSlot)
            return false;
        const std::int32_t target = inlining_->targets[static_cast<std::size_t>(d.a)];
        if (target >= 0) {
            // A var argument: the collapsing REF reaches the loop variable.
            if (!d.refFlag())
                return false;
            pointer = target;
            tag = tagAt(region, target);
            return true;
        }
        pointer = inlining_->first + d.a;
        tag = inlining_->tags[static_cast<std::size_t>(d.a)];
        return true;
    }
    // A character of a text is a value, never a place.
    if (textCharOperand(pc))
        return false;
    const std::size_t slots = region.tables.slotOperands().size();
    const std::int32_t index = operandAt(region, pc);
    if (!elementOperand(pc)) {
        pointer = index;
        tag = tagAt(region, index);
        return true;
    }
    LoopCode::Element e;
    bool computed = false;
    if (!elementShape(region, pc, e, computed))
        return false;
    tag = e.tag;
    // The element the statement assigns to, read in its value: found once.
    // Nothing in a value writes a slot, so both find the same place.
    if (!plain && assignedAt_ >= 0 && sameOperand(pc, assignedAt_)) {
        pointer = assignedPointer_;
        return true;
    }
    // Found on entry to its loop, where it stays.
    if (const std::int32_t fixed = fixedRegister(region, pc); fixed >= 0) {
        pointer = fixed;
        return true;
    }
    if (temporary >= static_cast<std::int32_t>(slots) + LoopCode::maxRegisters)
        return false;
    if (computed) {
        if (!(elementLevels(pc).size() > 1 ? buildLevels(region, pc, formPc, reg, temporary)
                                           : buildIndex(region, pc, indexAt(pc), formPc, reg, temporary)))
            return false;
        e.indexRegister = reg;
    }
    pointer = temporary++;
    region.code.notePointerRegisters(static_cast<std::size_t>(temporary));
    region.code.element(pointer, e, plain, formPc);
    return true;
}

// The element operand at `pc`: its base, tag, field and bounds, and its
// index where that is a constant or a slot; `computed` where the index
// must be computed into a register first.
bool ScriptMachine::elementShape(const LoopRegion &region, std::int32_t pc, LoopCode::Element &e,
                                 bool &computed) const
{
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    const std::size_t slots = region.tables.slotOperands().size();
    e.base = operandAt(region, pc);
    const std::uint8_t key = region.tags[slots + static_cast<std::size_t>(e.base)];
    e.tag = static_cast<ScriptVariantType>(key & ~LoopCode::runElements);
    e.run = (key & LoopCode::runElements) != 0;
    const Decoded &at = decoded_[static_cast<std::size_t>(pc + 1)];
    std::uint32_t field = 0;
    const std::int32_t idxPc = indexAt(pc, &field);
    const Decoded &idx = decoded_[static_cast<std::size_t>(idxPc)];
    // One field of a record element at most: each further ADDRF checks
    // its own slot.
    if (idxPc + 2 < pc + d.operandLength() || idx.a < 0)
        return false;
    e.field = field;
    e.low = idx.b;
    e.stride = idx.a;
    computed = false;
    auto tagOf = [&](std::int32_t slot) { return tagAt(region, slot); };
    // An element of an array of arrays: the sum of its levels' offsets,
    // found in a register (buildLevels) as the index of an element of one
    // slot; its constant indices move the low bound.
    if (const std::vector<std::int32_t> levels = elementLevels(pc); levels.size() > 1) {
        std::int64_t constant = 0;
        bool varying = false;
        for (std::size_t n = 0; n < levels.size(); ++n) {
            const Decoded &step = decoded_[static_cast<std::size_t>(levels[n])];
            const std::int32_t from = n ? levels[n - 1] + 1 : pc + 1;
            const Decoded &x = decoded_[static_cast<std::size_t>(from)];
            std::int64_t index = 0;
            if (step.a < 0)
                return false;
            if (levels[n] != from + 1 || x.op != PUSH) {
                varying = true;
                continue;
            }
            // Read as IDX reads it; one below its bound is left to the steps.
            if (!x.value || x.value->type() != SVT_INT32 || !plainarithmetic::readPlain(*x.value, index) ||
                index < step.b || (constant += (index - step.b) * step.a) > INT32_MAX)
                return false;
        }
        e.stride = 1;
        e.low = varying ? static_cast<std::int32_t>(-constant) : 0;
        e.index = varying ? 0 : static_cast<std::int32_t>(constant);
        computed = varying;
        return true;
    }
    // An index that adds, subtracts and scales by constants at most two
    // slots of an integer type within int32 (a[j + 1], a[i * 80 + k]), in
    // BINOPs of one type: the element reads the slots itself and the
    // constant term moves the low bound. A lone slot scaled is its own
    // pair (x + x * (m - 1)).
    if (idxPc > pc + 2) {
        std::int32_t type = -1;
        // The terms on the stack the BINOPs leave, held on the machine's
        // own stack: an index deeper than this is computed instead.
        std::array<Affine, maxIndexTerms> stack;
        std::size_t depth = 0;
        bool affine = true;
        for (std::int32_t k = pc + 1; k < idxPc && affine; ++k) {
            const Decoded &x = decoded_[static_cast<std::size_t>(k)];
            if (x.op == BINOP && type != x.b)
                affine = type < 0 && (x.b == SVT_INT32 || x.b == SVT_INT64);
            type = x.op == BINOP ? x.b : type;
        }
        for (std::int32_t k = pc + 1; k < idxPc && affine; ++k) {
            const Decoded &x = decoded_[static_cast<std::size_t>(k)];
            const std::int32_t slot = x.op == REF ? operandAt(region, k) : -1;
            Affine term;
            if (x.op == REF && x.operandLength() == 1 && slot >= 0 && tagOf(slot) >= SVT_INT8 &&
                tagOf(slot) <= SVT_INT32) {
                term.slot[0] = slot;
                term.scale[0] = 1;
                affine = depth < stack.size();
                if (affine)
                    stack[depth++] = term;
            } else if (x.op == PUSH && !textLengthOperand(k) && x.value && x.value->type() >= SVT_INT8 && x.value->type() <= SVT_UINT64 &&
                       plainarithmetic::readPlain(*x.value, term.constant)) {
                // As the BINOP reads it.
                if (type == SVT_INT32)
                    term.constant = static_cast<std::int32_t>(term.constant);
                affine = depth < stack.size();
                if (affine)
                    stack[depth++] = term;
            } else if (x.op == BINOP && (x.a == OpAdd || x.a == OpSub || x.a == OpMul) && depth >= 2) {
                const Affine right = stack[--depth];
                Affine &left = stack[depth - 1];
                if (x.a != OpMul)
                    affine = addInto(left, right, x.a == OpSub ? -1 : 1);
                else if (right.slot[0] < 0)
                    affine = scaleBy(left, right.constant);
                else if (const std::int64_t m = left.constant; left.slot[0] < 0)
                    affine = scaleBy(left = right, m);
                else
                    affine = false;
            } else {
                affine = false;
            }
        }
        if (affine && depth == 1 && placeIndex(stack[0], e.low, tagOf, e))
            return true;
    }
    if (idxPc > pc + 2) {
        computed = true;
        return true;
    }
    if (at.op == PUSH)
        return at.value && plainarithmetic::readPlain(*at.value, e.index);
    e.indexSlot = operandAt(region, pc + 1);
    const ScriptVariantType indexTag = tagOf(e.indexSlot);
    // An index of 32 or 64 bits is read as its low 32 bits, the int32 the
    // general read takes from it: the int32 slot's one compare reads it.
    const bool wide =
        indexTag == SVT_INT32 || indexTag == SVT_UINT32 || indexTag == SVT_INT64 || indexTag == SVT_UINT64;
    e.indexInt32 = wide ? LoopCode::int32Slot : 0;
    return indexTag != SVT_FLOAT32 && indexTag != SVT_FLOAT64;
}

// Whether the operands at `pc` and `other` are the same instructions, the
// same constants included: in one statement they name the same slots.
bool ScriptMachine::sameOperand(std::int32_t pc, std::int32_t other) const
{
    const std::int32_t length = decoded_[static_cast<std::size_t>(pc)].operandLength();
    if (pc == other || length != decoded_[static_cast<std::size_t>(other)].operandLength())
        return false;
    for (std::int32_t k = 0; k < length; ++k) {
        const Decoded &x = decoded_[static_cast<std::size_t>(pc + k)];
        const Decoded &y = decoded_[static_cast<std::size_t>(other + k)];
        if (x.op != y.op || x.a != y.a || x.b != y.b)
            return false;
        if (x.op != PUSH ? x.c != y.c || (x.op == REF ? x.refFlag() != y.refFlag() : x.d != y.d)
                         : !x.value || !y.value || !x.value->plainScalarValue() || x.value->type() != y.value->type() ||
                               x.value->plainScalar<std::uint64_t>() != y.value->plainScalar<std::uint64_t>())
            return false;
    }
    return true;
}

// The index of the element or character at `pc` (the instructions up to
// idxPc) into registers from `reg` on, each operand read for the BINOP that
// takes it: a 32-bit result going on into a 64-bit operation is held
// extended, as that operation reads it. A lone operand is read as 64 bits.
bool ScriptMachine::buildIndex(LoopRegion &region, std::int32_t pc, std::int32_t idxPc, std::int32_t formPc,
                               std::int32_t reg, std::int32_t &temporary)
{
    std::vector<ScriptVariantType> takenAs(static_cast<std::size_t>(idxPc - pc), SVT_INT64);
    std::vector<std::int32_t> items;
    for (std::int32_t k = pc + 1; k < idxPc; ++k) {
        const Decoded &e = decoded_[static_cast<std::size_t>(k)];
        if (e.op != BINOP) {
            items.push_back(k - pc);
            if (e.op == REF)
                k += e.operandLength() - 1;
            continue;
        }
        if (items.size() < 2)
            return false;
        for (int side = 0; side < 2; ++side, items.pop_back())
            takenAs[static_cast<std::size_t>(items.back())] = static_cast<ScriptVariantType>(e.b);
        items.push_back(k - pc);
    }
    std::int32_t depth = reg;
    for (std::int32_t k = pc + 1; k < idxPc; ++k) {
        const Decoded &e = decoded_[static_cast<std::size_t>(k)];
        const std::int32_t slot = operandAt(region, k);
        const ScriptVariantType type = e.op == BINOP ? static_cast<ScriptVariantType>(e.b)
                                                     : takenAs[static_cast<std::size_t>(k - pc)];
        if (e.op == BINOP) {
            if (!region.code.binary(depth - 2, e.a, type, formPc))
                return false;
            --depth;
        } else if (e.op == PUSH && depth > reg && decoded_[static_cast<std::size_t>(k + 1)].op == BINOP) {
            // A constant right operand goes into its BINOP.
            const Decoded &binop = decoded_[static_cast<std::size_t>(++k)];
            if (!e.value || !region.code.binary(depth - 1, binop.a, type, formPc, e.value))
                return false;
        } else if (e.op == REF && elementOperand(k)) {
            // An element read by the index: found with its own bound
            // check, its index in the registers from `depth` on. A lone
            // one is read as IDX reads it only where its integer fits an
            // int32.
            std::int32_t inner = 0;
            ScriptVariantType innerTag = SVT_UNDEFINED;
            const bool lone = k == pc + 1 && k + e.operandLength() == idxPc;
            if (depth + 1 >= LoopCode::maxRegisters ||
                !buildTarget(region, k, formPc, false, inner, innerTag, temporary, depth) ||
                (lone && (innerTag < SVT_INT8 || innerTag > SVT_INT32)) ||
                !region.code.load(depth, inner, innerTag, type))
                return false;
            ++depth;
            k += e.operandLength() - 1;
        } else if (e.op == REF && textCharOperand(k)) {
            if (depth + 1 >= LoopCode::maxRegisters || !buildTextChar(region, k, formPc, depth, temporary) ||
                (type == SVT_FLOAT64 && !region.code.widen(depth, SVT_INT64)))
                return false;
            ++depth;
            k += e.operandLength() - 1;
        } else if (depth + 1 >= LoopCode::maxRegisters || (e.op != PUSH && e.op != REF) ||
                   !(e.op == PUSH ? e.value && region.code.constant(depth, *e.value, type)
                                  : region.code.load(depth, slot, tagAt(region, slot), type))) {
            return false;
        } else {
            ++depth;
            k += e.operandLength() - 1;
        }
    }
    return depth == reg + 1;
}

std::vector<std::int32_t> ScriptMachine::elementLevels(std::int32_t pc) const
{
    std::vector<std::int32_t> levels;
    const std::int32_t end = pc + decoded_[static_cast<std::size_t>(pc)].operandLength();
    for (std::int32_t k = pc + 1; k < end;) {
        const Decoded &e = decoded_[static_cast<std::size_t>(k)];
        if (e.op == ADDRF)
            break;
        if (e.op == IDX)
            levels.push_back(k);
        k += e.op == REF ? e.operandLength() : 1;
    }
    return levels;
}

bool ScriptMachine::buildLevels(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                                std::int32_t &temporary)
{
    const std::vector<std::int32_t> levels = elementLevels(pc);
    bool first = true;
    for (std::size_t n = 0; n < levels.size(); ++n) {
        const std::int32_t idxPc = levels[n];
        const std::int32_t from = n ? levels[n - 1] + 1 : pc + 1;
        const Decoded &x = decoded_[static_cast<std::size_t>(from)];
        const Decoded &step = decoded_[static_cast<std::size_t>(idxPc)];
        std::int32_t index = -1, slot = 0;
        if (idxPc == from + 1 && x.op == PUSH)
            continue;
        if (idxPc == from + 1) {
            // A lone slot, read as the int32 it holds.
            slot = operandAt(region, from);
            if (x.op != REF || x.operandLength() != 1 || slot < 0 || tagAt(region, slot) != SVT_INT32)
                return false;
        } else {
            // A lone element is read as IDX reads it only where it is an
            // int32: left to the steps. A lone character is the int8 IDX
            // reads of it, as the character reads it.
            index = reg + 1;
            if ((x.op == REF && from + x.operandLength() == idxPc && !textCharOperand(from)) ||
                index + 1 >= LoopCode::maxRegisters ||
                !buildIndex(region, from - 1, idxPc, formPc, index, temporary))
                return false;
        }
        region.code.level(reg, index, slot, step.b, step.a, first, formPc);
        first = false;
    }
    return !first;
}

// The character of a text at `pc` as a number in `reg`.
bool ScriptMachine::buildTextChar(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                                  std::int32_t &temporary)
{
    if (inlining_ && (pc < region.head || pc >= region.end))
        return false;
    const std::int32_t text = operandAt(region, pc);
    if (text < 0 || region.tags[static_cast<std::size_t>(text)] != SVT_STRING)
        return false;
    const std::int32_t idxPc = pc + decoded_[static_cast<std::size_t>(pc)].operandLength() - 1;
    if (!buildIndex(region, pc, idxPc, formPc, reg, temporary))
        return false;
    region.code.textChar(reg, text, formPc);
    return true;
}

// Len(s) at `pc` (the PUSH of its result) as a number in `reg`.
bool ScriptMachine::buildTextLength(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg)
{
    if (inlining_ && (pc < region.head || pc >= region.end))
        return false;
    const std::int32_t text = operandAt(region, pc + 1);
    const std::int32_t function = decoded_[static_cast<std::size_t>(pc + 3)].a;
    if (text < 0 || region.tags[static_cast<std::size_t>(text)] != SVT_STRING || function < 0 ||
        static_cast<std::size_t>(function) >= functions.size() ||
        !functions[static_cast<std::size_t>(function)].textLength)
        return false;
    region.code.textLength(reg, text, function, formPc);
    return true;
}

// The statement or test at `pc` in the machine's steps: one without a form,
// or a form the registers decline for the loop's tags. A test then branches
// on the truth they leave, held in a pointer register; a statement's jump
// past an else follows as a jump of the code. Never inside a routine run
// inline: the steps run in the loop's frame.
bool ScriptMachine::buildStepped(LoopRegion &region, std::int32_t pc,
                                 std::vector<std::pair<std::int32_t, std::int32_t>> &targets)
{
    LoopCode &code = region.code;
    std::int32_t callPc = -1;
    const std::int32_t length = inlining_ ? 0 : steppedLength(pc, &callPc);
    const std::int32_t tile = loopTile(pc);
    const bool jumpAfter =
        length > 0 && length + 1 == tile && decoded_[static_cast<std::size_t>(pc + length)].op == JMP;
    if (length == 0 || (length != tile && !jumpAfter))
        return false;
    const Decoded &jump = decoded_[static_cast<std::size_t>(pc + length - 1)];
    const bool test = jump.op == FJMP || jump.op == TJMP;
    const auto temporary = static_cast<std::int32_t>(region.tables.slotOperands().size());
    LoopCall stepped;
    stepped.statement = pc;
    stepped.shape.callPc = callPc;
    stepped.steppedEnd = pc + length - (test ? 1 : 0);
    stepped.resultPointer = temporary;
    code.call(static_cast<std::int32_t>(region.calls.size()), pc);
    appendCall(region.calls, std::move(stepped));
    if (jumpAfter) {
        targets.emplace_back(code.jump(1), pc + length + decoded_[static_cast<std::size_t>(pc + length)].a);
        return true;
    }
    if (!test)
        return true;
    code.notePointerRegisters(static_cast<std::size_t>(temporary) + 1);
    const std::int32_t at = code.load(0, temporary, SVT_BOOL, SVT_INT32) ? code.branch(0, jump.op == TJMP, 1) : -1;
    targets.emplace_back(at, pc + length - 1 + jump.a);
    return at >= 0;
}

// One form of the loop at `pc`; its branches go to `targets` for later.
bool ScriptMachine::buildForm(LoopRegion &region, std::int32_t pc,
                              std::vector<std::pair<std::int32_t, std::int32_t>> &targets, bool realCallsInRegisters)
{
    LoopCode &code = region.code;
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    // A routine run inline takes its temporaries past its frame's.
    std::int32_t temporary = inlining_ ? inlining_->first + static_cast<std::int32_t>(inlining_->tags.size())
                                       : static_cast<std::int32_t>(region.tables.slotOperands().size());
    CallShape shape;
    // A value calling functions of one real runs whole in registers; other
    // calls go through the machine.
    const std::int32_t form = formOf(*in);
    const std::int32_t valueCalls = form == FormRealCalls && realCallsInRegisters ? in->formLength : 0;
    const bool realCalls = valueCalls > 0 && std::all_of(in, in + valueCalls, [&](const Decoded &e) {
        return e.op != CALLX || realFunction(e.a);
    });
    const bool callStatement =
        !realCalls && (form == FormNone || form == FormRealCalls) && findCall(pc, shape);
    if ((form == FormNone || form == FormCall) && !callStatement && findProcedureCall(pc, shape)) {
        LoopCall call;
        call.statement = pc;
        call.shape = shape;
        const auto index = static_cast<std::int32_t>(region.calls.size());
        const std::int32_t callOp = code.call(index, pc);
        // A small routine with plain arguments runs inline; any other
        // runs in the machine's own steps.
        const LoopCode::Mark mark = code.mark();
        const std::size_t targetCount = targets.size();
        const std::int32_t returnPc = inlineProcedure(pc, call.shape);
        if (returnPc >= 0) {
            bool operands = true;
            for (const std::int32_t at : call.shape.arguments) {
                const bool constant = decoded_[static_cast<std::size_t>(at)].op == PUSH;
                call.argumentSlots.push_back(constant ? -1 : operandAt(region, at));
                operands = operands && (constant || call.argumentSlots.back() >= 0);
            }
            if (operands && buildInline(region, call, returnPc, temporary, targets)) {
                code.enterInline(callOp, call.shape.callPc + 1 - pc);
                code.restoreTop();
                return true;
            }
        }
        code.backTo(mark);
        targets.resize(targetCount);
        region.calls.resize(static_cast<std::size_t>(index));
        LoopCall stepped;
        stepped.statement = pc;
        stepped.shape = shape;
        appendCall(region.calls, std::move(stepped));
        return true;
    }
    if (!callStatement && !realCalls &&
        (form == FormNone || form == FormCall || form == FormReturn || form == FormRealCalls)) {
        return buildStepped(region, pc, targets);
    }
    const std::int32_t type = callStatement ? shape.type : realCalls ? SVT_FLOAT64 : std::int32_t{formTypeOf(*in)};
    // In a value that mixes integer and double operations each operand is
    // read for the operation that takes it, and an integer result going
    // into a double operation is widened there.
    const bool mixed = !callStatement && !realCalls && mixedOf(*in);
    std::vector<std::int32_t> takenAs;
    ScriptVariantType held[LoopCode::maxRegisters] = {};
    if (mixed) {
        takenAs.assign(static_cast<std::size_t>(in->formLength), type);
        std::vector<std::int32_t> items;
        for (std::int32_t k = formOf(*in) == FormAssign ? in->formSplit : 0; k < in->formLength - 1;) {
            const Decoded &e = in[k];
            if (e.op == UNOP) {
                if (items.empty())
                    return false;
                takenAs[static_cast<std::size_t>(items.back())] = e.b;
                items.back() = k++;
                continue;
            }
            if (e.op == BINOP || e.op == CMPS) {
                // A CMPS reads each side as its own type.
                if (items.size() < 2)
                    return false;
                for (int side = 0; side < 2; ++side) {
                    if (e.op == BINOP)
                        takenAs[static_cast<std::size_t>(items.back())] = e.b;
                    items.pop_back();
                }
                items.push_back(k++);
                continue;
            }
            if (e.op != REF && e.op != PUSH)
                return false;
            items.push_back(k);
            k += e.operandLength();
        }
    }
    auto widenFor = [&](std::int32_t reg, std::int32_t operation) {
        if (!mixed || operation != SVT_FLOAT64 || held[reg] == SVT_FLOAT64)
            return true;
        return code.widen(reg, held[reg]);
    };
    const std::int32_t count = in->formLength + (in->jumpAfter ? 1 : 0);
    bool truth[LoopCode::maxRegisters] = {};
    bool truthOnly[LoopCode::maxRegisters] = {}; // a bool operand's value
    // The type a CMPS compares each value as: its operation's, a compared
    // operand's own; SVT_UNDEFINED for an operand read for an operation,
    // SVT_BOOL for a truth.
    ScriptVariantType own[LoopCode::maxRegisters] = {};
    // The lone operands a CMPS takes as its sides (comparedSides).
    const std::vector<std::int8_t> sides = !callStatement && !realCalls && (form == FormTest || form == FormAssign)
                                               ? comparedSides(pc, 0, in->formLength - 1)
                                               : std::vector<std::int8_t>();
    // The operands and BINOPs in[from..to) into registers from `depth` on;
    // a BINOP that cannot complete leaves for `failure`.
    auto evaluateFrom = [&](std::int32_t from, std::int32_t to, std::int32_t &depth, std::int32_t failure) {
        // The next register holds a value of `as`, a truth or not, a bool
        // operand's (`only`) or not.
        auto pushed = [&](std::int32_t as, bool isTruth, bool only) {
            own[depth] = isTruth ? SVT_BOOL : SVT_UNDEFINED;
            held[depth] = static_cast<ScriptVariantType>(as);
            truthOnly[depth] = only;
            truth[depth++] = isTruth;
        };
        // The operand at k into the next register.
        auto operand = [&](std::int32_t k) {
            const std::int32_t readAs = mixed ? takenAs[static_cast<std::size_t>(k)] : type;
            bool boolean = false;
            if (depth >= LoopCode::maxRegisters - 1 ||
                !buildOperand(region, pc + k, failure, depth, readAs, temporary, &boolean))
                return false;
            // A bool operand is a truth: only and, or and not take it.
            pushed(boolean ? SVT_INT32 : readAs, boolean, boolean);
            return true;
        };
        // A slot compared with a value computed after it (c >= w[i], j <=
        // i - 1): the value goes first and the comparison turns round, so
        // that it reads the slot itself. Reading has no effects to reorder.
        auto comparedLater = [&](std::int32_t k) {
            std::int32_t stacked = 0, items = 0;
            for (std::int32_t j = k + 1; j < to; ++items) {
                const Decoded &x = in[j];
                const bool comparison = x.op == BINOP && x.b != SVT_BOOL && x.a >= OpLess && x.a <= OpNotEqual;
                if (stacked == 1 && comparison)
                    return items > 1 || in[k + 1].operandLength() > 1 ? j : -1;
                if (x.op == REF || x.op == PUSH)
                    ++stacked, j += x.operandLength();
                else if (x.op == BINOP && x.b != SVT_BOOL && !comparison && stacked >= 2)
                    --stacked, ++j;
                else if (x.op == UNOP && x.a == UnMinus && stacked >= 1)
                    ++j;
                else
                    return -1;
            }
            return -1;
        };
        std::int32_t turnAt = -1, turnedSlot = -1;
        bool turned = false; // the comparison's operands went in the other way round
        for (std::int32_t k = from; k < to;) {
            const Decoded &e = in[k];
            if (e.op == BINOP && e.b == SVT_BOOL) {
                // A bool and/or of two truths, as integers: a truth held
                // as a double becomes one first.
                if (depth < 2 || !truth[depth - 2] || !truth[depth - 1])
                    return false;
                for (std::int32_t r = depth - 2; r < depth; ++r)
                    if (held[r] == SVT_FLOAT64)
                        code.truthOfDouble(r);
                if (!code.binary(depth - 2, e.a, SVT_INT32, failure))
                    return false;
                held[depth - 2] = SVT_INT32;
                truth[depth - 2] = true;
                own[depth - 2] = SVT_BOOL;
                --depth;
                ++k;
                continue;
            }
            if (e.op == BINOP) {
                if (k == turnAt) {
                    if (!operand(turnedSlot))
                        return false;
                    turnAt = -1;
                    turned = true;
                }
                const std::int32_t operation = mixed ? e.b : type;
                const std::int32_t op = turned ? turnedRound(e.a) : e.a;
                turned = false;
                if (depth < 2 || truthOnly[depth - 2] || truthOnly[depth - 1] || !widenFor(depth - 2, operation) ||
                    !widenFor(depth - 1, operation) ||
                    !code.binary(depth - 2, op, static_cast<ScriptVariantType>(operation), failure))
                    return false;
                held[depth - 2] = static_cast<ScriptVariantType>(operation);
                truth[depth - 2] = LoopCode::truthOperator(op);
                own[depth - 2] = truth[depth - 2] ? SVT_BOOL : held[depth - 2];
                --depth;
                ++k;
                continue;
            }
            if (e.op == UNOP && e.a == UnNot && e.b == SVT_BOOL) {
                // not of a truth: its 0 or 1 flipped, as an integer.
                static const ScriptVariant one(true);
                if (depth < 1 || !truth[depth - 1])
                    return false;
                if (held[depth - 1] == SVT_FLOAT64)
                    code.truthOfDouble(depth - 1);
                if (!code.binary(depth - 1, OpBitXor, SVT_INT32, failure, &one))
                    return false;
                held[depth - 1] = SVT_INT32;
                own[depth - 1] = SVT_BOOL;
                ++k;
                continue;
            }
            if (e.op == UNOP) {
                const std::int32_t operation = mixed ? e.b : type;
                if (depth < 1 || truthOnly[depth - 1] || !widenFor(depth - 1, operation) ||
                    !code.negate(depth - 1, static_cast<ScriptVariantType>(operation)))
                    return false;
                held[depth - 1] = static_cast<ScriptVariantType>(operation);
                truth[depth - 1] = false;
                own[depth - 1] = held[depth - 1];
                ++k;
                continue;
            }
            if (e.op == CMPS) {
                // Two values compared, one of them at least computed: in
                // the left one's type, as CMPS compares them.
                if (depth < 2 || truth[depth - 2] || truth[depth - 1] ||
                    !buildComparison(code, depth - 2, own[depth - 2], own[depth - 1], (e.a & 4) != 0, failure))
                    return false;
                held[depth - 2] = SVT_INT32;
                truth[depth - 2] = true;
                truthOnly[depth - 2] = false;
                own[depth - 2] = SVT_BOOL;
                --depth;
                ++k;
                continue;
            }
            if (e.op == CALLX) {
                // A function of one real on the argument's register; the
                // PUSH of its result slot and the DEREF of an argument
                // took no register.
                if (depth < 1 || held[depth - 1] != SVT_FLOAT64)
                    return false;
                code.real(depth - 1, e.a, failure);
                truth[depth - 1] = false;
                own[depth - 1] = SVT_FLOAT64;
                ++k;
                continue;
            }
            if (e.op == DEREF || e.callResult) {
                ++k;
                continue;
            }
            // A constant right operand goes into its BINOP.
            if (e.op == PUSH && depth >= 1 && k + 1 < to && in[k + 1].op == BINOP) {
                const std::int32_t operation = mixed ? in[k + 1].b : type;
                if (!e.value || !widenFor(depth - 1, operation) ||
                    !code.binary(depth - 1, in[k + 1].a, static_cast<ScriptVariantType>(operation), failure, e.value))
                    return false;
                held[depth - 1] = static_cast<ScriptVariantType>(operation);
                truth[depth - 1] = LoopCode::truthOperator(in[k + 1].a);
                own[depth - 1] = truth[depth - 1] ? SVT_BOOL : held[depth - 1];
                k += 2;
                continue;
            }
            // One operand compared with another inside a joined truth.
            const std::int32_t right = k + e.operandLength();
            const std::int32_t compared = right < to ? right + in[right].operandLength() : to;
            if (compared < to && (e.op == REF || e.operandLength() > 1) && (in[right].op == REF || in[right].op == PUSH) &&
                in[compared].op == CMPS) {
                ScriptVariantType as = SVT_UNDEFINED;
                if (depth >= LoopCode::maxRegisters - 2 || !buildCompared(region, pc + k, failure, depth, temporary, as) ||
                    !code.binary(depth, (in[compared].a & 4) != 0 ? OpNotEqual : OpEqual, as, failure))
                    return false;
                pushed(SVT_INT32, true, false);
                k = compared + 1;
                continue;
            }
            // A lone side of a CMPS whose other side is computed, read as
            // the compare reads it; a right one after its left.
            if (!sides.empty() && sides[static_cast<std::size_t>(k)] != 0) {
                const bool right = sides[static_cast<std::size_t>(k)] == 2;
                ScriptVariantType tag = SVT_UNDEFINED;
                if (depth >= LoopCode::maxRegisters - 1 || (right && (depth < 1 || truth[depth - 1])) ||
                    !buildComparedSide(region, pc + k, failure, depth, temporary, right,
                                       right ? own[depth - 1] : SVT_UNDEFINED, tag))
                    return false;
                pushed(tag == SVT_FLOAT64 ? SVT_FLOAT64 : SVT_INT64, false, false);
                own[depth - 1] = tag;
                k += e.operandLength();
                continue;
            }
            // The kept limit, read by the comparison itself.
            if (k == 1 && pc == region.keptTest && !inlining_ && depth == 0 && turnAt == 4) {
                pushed(type, false, false);
                k = 4;
                continue;
            }
            if (turnAt < 0 && e.op == REF && e.operandLength() == 1 && (turnAt = comparedLater(k)) >= 0) {
                turnedSlot = k;
                ++k;
                continue;
            }
            if (!operand(k))
                return false;
            k += e.operandLength();
        }
        return true;
    };
    auto evaluate = [&](std::int32_t from, std::int32_t to, std::int32_t &depth) {
        depth = 0;
        return evaluateFrom(from, to, depth, pc);
    };
    auto branch = [&](std::int32_t reg, bool equality, bool negated = false) {
        const Decoded &jump = in[in->formLength - 1];
        const bool when = (jump.op == TJMP) != negated;
        const std::int32_t target = pc + in->formLength - 1 + jump.a;
        const std::int32_t at = equality ? code.branchEqual(reg, static_cast<ScriptVariantType>(type), when, count)
                                         : code.branch(reg, when, count);
        targets.emplace_back(at, target);
        return at >= 0;
    };
    auto jumpAfter = [&] {
        if (in->jumpAfter)
            targets.emplace_back(code.jump(0), pc + in->formLength + in[in->formLength].a);
        return true;
    };
    std::int32_t depth = 0;
    // The slot or element the statement writes or tests, and its tag.
    std::int32_t pointer = 0;
    ScriptVariantType tag = SVT_UNDEFINED;
    if (textStatement(pc)) {
        // Its slots are found by the form itself, in the frame the loop
        // runs in: never that of a routine running inline. A form that
        // returns as it ends would return in the middle of the code. One
        // without a run of its own has only its first step's lean form.
        if (inlining_ || !in->direct || in->direct == &ScriptMachine::leanForm || in->returnAfter)
            return false;
        code.form(pc);
        return jumpAfter();
    }
    if (realCalls) {
        // A target or an operand the registers cannot take (a text, an
        // integer target) leaves the calls to the machine after all.
        // A test of such a value branches on the truth it leaves.
        const LoopCode::Mark mark = code.mark();
        const std::size_t targetCount = targets.size();
        if (in->formSplit == 0 ? evaluate(0, valueCalls - 1, depth) && depth == 1 && truth[0] && branch(0, false)
                               : buildTarget(region, pc, pc, true, pointer, tag, temporary) &&
                                     evaluate(in->operandLength(), valueCalls - 1, depth) && depth == 1 &&
                                     code.store(pointer, tag, 0, SVT_FLOAT64, truth[0], valueCalls))
            return true;
        code.backTo(mark);
        targets.resize(targetCount);
        return buildForm(region, pc, targets, false);
    }
    if (callStatement) {
        // The call first: the operands before the result are read after it,
        // as the single steps read them at the BINOP.
        const ScriptVariant &initial = *decoded_[static_cast<std::size_t>(shape.resultPc)].value;
        if (!buildTarget(region, pc, pc, true, pointer, tag, temporary) || !initial.plainScalarValue() ||
            temporary >= static_cast<std::int32_t>(region.tables.slotOperands().size()) + LoopCode::maxRegisters)
            return false;
        LoopCall call;
        call.statement = pc;
        call.shape = shape;
        for (const std::int32_t at : shape.pointers) {
            call.pointerSlots.push_back(operandAt(region, at));
            std::uint32_t shift = 0;
            for (std::int32_t k = 1; k < decoded_[static_cast<std::size_t>(at)].operandLength(); ++k)
                shift += static_cast<std::uint32_t>(decoded_[static_cast<std::size_t>(at + k)].a);
            call.fieldShifts.push_back(shift);
        }
        for (const std::int32_t at : shape.arguments) {
            const Decoded &argument = decoded_[static_cast<std::size_t>(at)];
            if (argument.op == PUSH && !argument.value->plainScalarValue())
                return false;
            call.argumentSlots.push_back(argument.op == PUSH ? -1 : operandAt(region, at));
        }
        call.resultPointer = temporary++;
        region.code.notePointerRegisters(static_cast<std::size_t>(temporary));
        call.resultTag = initial.type();
        const Decoded &callIn = decoded_[static_cast<std::size_t>(shape.callPc)];
        // Its entry in the region's calls, which the call moves into.
        const auto index = static_cast<std::int32_t>(region.calls.size());
        const std::int32_t callOp = code.call(index, pc);
        // The operands before the result, read for the value's BINOPs.
        auto loadOperands = [&](ScriptVariantType t) {
            const std::vector<std::int32_t> &slots = region.calls[static_cast<std::size_t>(index)].pointerSlots;
            for (std::size_t i = 1; i < shape.pointers.size(); ++i, ++depth)
                if (depth >= LoopCode::maxRegisters - 1 || !code.load(depth, slots[i], tagAt(region, slots[i]), t))
                    return false;
            return depth < LoopCode::maxRegisters - 1;
        };
        const std::int32_t returnPc = callIn.op == CALL ? inlineRoutine(shape) : -1;
        if (returnPc < 0 || !buildInline(region, call, returnPc, temporary, targets)) {
            if (call.calleeFirst >= 0)
                return false;
            appendCall(region.calls, std::move(call));
        } else {
            code.enterInline(callOp, shape.callPc + 1 - pc);
        }
        const std::int32_t done = shape.callPc + 1 - pc;
        const std::int32_t rest = shape.length - done;
        if (shape.type < 0)
            return code.copy(pointer, tag, call.resultPointer, call.resultTag, rest) && (code.restoreTop(), true);
        const auto t = static_cast<ScriptVariantType>(type);
        if (!loadOperands(t) || !code.load(depth++, call.resultPointer, call.resultTag, t) ||
            !evaluateFrom(shape.callPc + 1 - pc, shape.length - 1, depth, shape.callPc + 1) || depth != 1 ||
            !code.store(pointer, tag, 0, t, truth[0], rest))
            return false;
        code.restoreTop();
        return true;
    }
    switch (formOf(*in)) {
    case FormAssign: {
        if (!buildTarget(region, pc, pc, true, pointer, tag, temporary))
            return false;
        if (!inlining_ && elementOperand(pc)) {
            assignedAt_ = pc;
            assignedPointer_ = pointer;
        }
        const bool value = evaluate(in->formSplit, in->formLength - 1, depth) && depth == 1;
        assignedAt_ = -1;
        return value &&
               code.store(pointer, tag, 0, mixed || truth[0] ? held[0] : static_cast<ScriptVariantType>(type), truth[0],
                          count) &&
               jumpAfter();
    }
    case FormCopy: {
        if (!buildTarget(region, pc, pc, true, pointer, tag, temporary))
            return false;
        const Decoded &source = in[in->formSplit];
        if (source.op == PUSH)
            return source.value && code.copyConstant(pointer, tag, *source.value, count) && jumpAfter();
        if (textCharOperand(pc + in->formSplit))
            return buildTextChar(region, pc + in->formSplit, pc, 0, temporary) &&
                   code.store(pointer, tag, 0, SVT_INT64, false, count) && jumpAfter();
        std::int32_t from = 0;
        ScriptVariantType fromTag = SVT_UNDEFINED;
        return buildTarget(region, pc + in->formSplit, pc, true, from, fromTag, temporary) &&
               code.copy(pointer, tag, from, fromTag, count) && jumpAfter();
    }
    case FormTest: {
        // x and y, x or y: x branches on its own where it decides the
        // test, then y alone. The machine's steps read y whatever x gives,
        // so only where nothing in y can leave.
        const std::int32_t split = inlining_ ? -1 : joinedOperand(pc);
        if (split > 0) {
            const LoopCode::Mark mark = code.mark();
            const std::size_t targetCount = targets.size();
            const bool jumpWhen = in[in->formLength - 1].op == TJMP;
            const bool decides = in[in->formLength - 2].a == OpLogicalOr;
            const std::int32_t target = pc + in->formLength - 1 + in[in->formLength - 1].a;
            if (evaluate(0, split, depth) && depth == 1 && truth[0]) {
                const std::int32_t decided = decides == jumpWhen ? target : pc + in->formLength;
                targets.emplace_back(code.branch(0, decides, count), decided);
                const LoopCode::Mark second = code.mark();
                if (evaluate(split, in->formLength - 2, depth) && depth == 1 && truth[0] &&
                    !code.mayLeaveSince(second)) {
                    targets.emplace_back(code.branch(0, jumpWhen, 0), target);
                    return true;
                }
            }
            code.backTo(mark);
            targets.resize(targetCount);
        }
        return evaluate(0, in->formLength - 1, depth) && depth == 1 && truth[0] && branch(0, false) &&
               (pc != region.keptTest || inlining_ || code.readKept(targets.back().first));
    }
    case FormTruth: {
        if (in->op == PUSH) {
            if (!in->value || in->value->type() != SVT_BOOL || !code.constant(0, *in->value, SVT_INT32))
                return false;
            return branch(0, false, in->formSplit > 0);
        }
        return buildTarget(region, pc, pc, false, pointer, tag, temporary) && tag == SVT_BOOL &&
               code.load(0, pointer, tag, SVT_INT32) && branch(0, false, in->formSplit > 0);
    }
    case FormCompare:
        return evaluate(0, in->formSplit, depth) && depth == 2 && !truth[0] && branch(0, true);
    case FormEqual:
        return buildEqual(region, pc, temporary, targets);
    case FormStep: {
        const Decoded &unop = in[in->formSplit];
        return (unop.a == UnIncrement || unop.a == UnDecrement) &&
               buildTarget(region, pc, pc, true, pointer, tag, temporary) && tag == unop.b &&
               code.step(pointer, tag, unop.a == UnIncrement, count) && jumpAfter();
    }
    case FormJump:
        targets.emplace_back(code.jump(1), pc + in->a);
        return true;
    default:
        return false;
    }
}

// The routine of a loop's call statement inline, between its call and its
// return: false, with nothing added to the region's calls, where its
// frame does not fit the registers or it lies inside the loop (it keeps
// to its own steps there); false with the call added (calleeFirst set)
// where one of its forms cannot be built.
bool ScriptMachine::buildInline(LoopRegion &region, LoopCall &call, std::int32_t returnPc, std::int32_t temporary,
                                std::vector<std::pair<std::int32_t, std::int32_t>> &targets)
{
    const CallShape &shape = call.shape;
    const Decoded &callIn = decoded_[static_cast<std::size_t>(shape.callPc)];
    const std::size_t results = shape.procedure ? 0 : 1;
    const auto frameSlots = static_cast<std::int32_t>(results + shape.arguments.size());
    if ((callIn.a < region.end && returnPc >= region.head) ||
        temporary + frameSlots > static_cast<std::int32_t>(region.tables.slotOperands().size()) + LoopCode::maxRegisters)
        return false;
    // The slots of enclosing levels it names are the loop's operands.
    for (std::int32_t at = callIn.a; at < returnPc; ++at) {
        const Decoded &e = decoded_[static_cast<std::size_t>(at)];
        if (e.op == REF && e.b != callIn.d && routineOperand(region, at) < 0)
            return false;
    }
    region.code.notePointerRegisters(static_cast<std::size_t>(temporary + frameSlots));
    InlineFrame frame;
    frame.first = temporary;
    frame.level = callIn.d;
    if (results) {
        frame.tags.push_back(call.resultTag);
        frame.targets.push_back(-1);
    }
    for (std::size_t i = 0; i < shape.arguments.size(); ++i) {
        const std::int32_t slot = call.argumentSlots[i];
        const bool reference = i < shape.references.size() && shape.references[i];
        frame.tags.push_back(reference ? SVT_POINTER
                             : slot < 0 ? decoded_[static_cast<std::size_t>(shape.arguments[i])].value->type()
                                        : tagAt(region, slot));
        frame.targets.push_back(reference ? slot : -1);
    }
    call.calleeFirst = temporary;
    call.frame.assign(static_cast<std::size_t>(frameSlots), ScriptVariant());
    // A function given a var argument may store through it into a loop
    // variable another argument copies: its arguments are copies.
    if (results && !shape.anyReference()) {
        call.aliases.assign(call.frame.size(), -1);
        for (std::size_t i = 0; i < shape.arguments.size(); ++i)
            call.aliases[i + 1] = call.argumentSlots[i];
        // Each form of the routine stores into the frame slot its first REF
        // names. One that stores elsewhere may store into an argument's
        // slot: the arguments are copies then.
        for (std::int32_t at = callIn.a; at < returnPc; at += inlineTile(at)) {
            const Decoded &target = decoded_[static_cast<std::size_t>(at)];
            if (target.op != REF || target.b != callIn.d || target.a < 0 || target.a >= frameSlots)
                call.aliases.assign(call.frame.size(), -1);
            else
                call.aliases[static_cast<std::size_t>(target.a)] = -1;
        }
    }
    prepareInlineEntry(call);
    region.inlined += returnPc + 1 - callIn.a;
    region.code.reserveFor(region.pass());
    appendCall(region.calls, std::move(call)); // the caller reads only its numbers after this
    frame.shape = &region.calls.back().shape;
    inlining_ = &frame;
    bool built = true;
    // The routine's branches go to its own forms, in this copy of it: the
    // first operation of each, and of its returns. An early return goes on
    // after the last.
    const std::size_t ownTargets = targets.size();
    std::vector<std::pair<std::int32_t, std::int32_t>> opAt; // pc, operation
    std::vector<std::int32_t> earlyReturns;
    for (std::int32_t at = callIn.a; built && at < returnPc; at += inlineTile(at)) {
        opAt.emplace_back(at, region.code.size());
        if (decoded_[static_cast<std::size_t>(at)].op == RET) {
            region.code.returnInline(at);
            earlyReturns.push_back(region.code.jump(0));
        } else {
            built = buildForm(region, at, targets);
        }
    }
    inlining_ = nullptr;
    if (!built) {
        region.inlined -= returnPc + 1 - callIn.a;
        return false;
    }
    opAt.emplace_back(returnPc, region.code.size());
    region.code.returnInline(returnPc);
    for (const std::int32_t op : earlyReturns)
        region.code.setTarget(op, region.code.size(), shape.callPc + 1);
    for (std::size_t i = ownTargets; i < targets.size(); ++i) {
        const auto &[op, pc] = targets[i];
        const auto to = std::find_if(opAt.begin(), opAt.end(), [&](const auto &start) { return start.first == pc; });
        if (to == opAt.end())
            return false;
        region.code.setTarget(op, to->second, pc);
    }
    targets.resize(ownTargets);
    return true;
}

// Where the second operand of a test's last instruction before its jump,
// an and or or of two truths, starts in the test at `pc`; -1 for another
// test or operands of other instructions than these.
std::int32_t ScriptMachine::joinedOperand(std::int32_t pc) const
{
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    const std::int32_t join = in->formLength - 2;
    if (join < 2 || in[join].op != BINOP || in[join].b != SVT_BOOL ||
        (in[join].a != OpLogicalAnd && in[join].a != OpLogicalOr))
        return -1;
    std::vector<std::int32_t> starts; // where each operand on the stack starts
    for (std::int32_t k = 0; k < join;) {
        const Decoded &e = in[k];
        if (e.op == REF || e.op == PUSH) {
            starts.push_back(k);
            k += e.operandLength();
        } else if (e.op == BINOP || e.op == CMPS) {
            if (starts.size() < 2)
                return -1;
            starts.pop_back();
            ++k;
        } else if (e.op == UNOP && !starts.empty()) {
            ++k;
        } else {
            return -1;
        }
    }
    return starts.size() == 2 ? starts[1] : -1;
}

// slot, operand, CMPS, FJMP|TJMP on integers or truths.
bool ScriptMachine::buildEqual(LoopRegion &region, std::int32_t pc, std::int32_t &temporary,
                               std::vector<std::pair<std::int32_t, std::int32_t>> &targets)
{
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    const Decoded &jump = in[in->formLength - 1];
    const bool when = (jump.op == TJMP) != ((in[in->formSplit].a & 4) != 0);
    std::int32_t at = -1;
    if (const std::int32_t texts = buildTextEqual(region, pc, temporary); texts != 0) {
        if (texts < 0)
            return false;
        at = region.code.branch(0, when, in->formLength);
    } else {
        ScriptVariantType type = SVT_UNDEFINED;
        if (!buildCompared(region, pc, pc, 0, temporary, type))
            return false;
        at = region.code.branchEqual(0, type, when, in->formLength);
    }
    targets.emplace_back(at, pc + in->formLength - 1 + jump.a);
    return at >= 0;
}

// Two texts compared (slots, elements or a text constant on the right)
// into register 0 as a truth: 1 where both sides are texts and their
// reads are built, -1 where the left side is a text and the right one
// cannot be read as one, 0 (nothing built) where the left side is no text.
std::int32_t ScriptMachine::buildTextEqual(LoopRegion &region, std::int32_t pc, std::int32_t &temporary)
{
    LoopCode &code = region.code;
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    const LoopCode::Mark mark = code.mark();
    const std::int32_t first = temporary;
    std::int32_t left = 0, right = 0;
    ScriptVariantType tag = SVT_UNDEFINED, rightTag = SVT_UNDEFINED;
    // A routine run inline keeps to numbers.
    if (inlining_ || in->op != REF || !buildTarget(region, pc, pc, false, left, tag, temporary, 0) ||
        tag != SVT_STRING) {
        code.backTo(mark);
        temporary = first;
        return 0;
    }
    const Decoded &operand = in[in->operandLength()];
    if (operand.op == PUSH) {
        const std::string *text = operand.value ? operand.value->stringText(0) : nullptr;
        if (!text)
            return -1;
        code.textEqualConstant(0, left, *text, pc);
        return 1;
    }
    if (operand.op != REF || !buildTarget(region, pc + in->operandLength(), pc, false, right, rightTag, temporary, 1) ||
        rightTag != SVT_STRING)
        return -1;
    code.textEqual(0, left, right, pc);
    return 1;
}

// The sides of a CMPS of the slot (or Len(s), or a character) at `pc` with
// the operand after it, into reg and reg + 1: both as 64 bits of the left
// side's own type, as the compare converts the right side to the left's
// type, and the type to compare them in. A right slot of another integer
// type compares in the low bits the conversion keeps, for a left side of
// 32 or 64 bits. A float compares approximately and stays a plain form.
bool ScriptMachine::buildCompared(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                                  std::int32_t &temporary, ScriptVariantType &type)
{
    LoopCode &code = region.code;
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    auto wide = [](ScriptVariantType t) {
        return t == SVT_INT32 || t == SVT_UINT32 || t == SVT_INT64 || t == SVT_UINT64;
    };
    std::int32_t left = 0, right = 0;
    ScriptVariantType tag = SVT_INT32, rightTag = SVT_UNDEFINED;
    if (textCharOperand(pc)) {
        // A character on the left: its code and the int32 the right side
        // meets it as.
        type = SVT_INT32;
        return buildComparedSide(region, pc, formPc, reg, temporary, false, SVT_UNDEFINED, tag) &&
               buildComparedSide(region, pc + in->operandLength(), formPc, reg + 1, temporary, true, tag,
                                 rightTag) &&
               rightTag >= SVT_INT8 && rightTag <= SVT_UINT64;
    }
    if (in->op == PUSH) {
        // Len(s): its int32 result.
        if (in->operandLength() < 2 || !buildTextLength(region, pc, formPc, reg))
            return false;
    } else if (!buildTarget(region, pc, formPc, false, left, tag, temporary, reg) || tag > SVT_UINT64 ||
               tag == SVT_FLOAT32 || tag == SVT_FLOAT64 || !code.load(reg, left, tag, SVT_INT64)) {
        return false;
    }
    const Decoded &operand = in[in->operandLength()];
    if (operand.op == PUSH) {
        if (operand.operandLength() != 1 || !operand.value || !operand.value->plainScalarValue() ||
            !code.compareConstant(reg + 1, *operand.value, tag))
            return false;
    } else if (textCharOperand(pc + in->operandLength())) {
        // A character compared as the number CMPS makes of it.
        if ((!wide(tag) && tag != SVT_INT8) || !buildTextChar(region, pc + in->operandLength(), formPc, reg + 1, temporary))
            return false;
    } else if (!buildTarget(region, pc + in->operandLength(), formPc, false, right, rightTag, temporary, reg + 1) ||
               !(rightTag == tag || (wide(tag) && rightTag != SVT_BOOL && rightTag <= SVT_UINT64 &&
                                     rightTag != SVT_FLOAT32 && rightTag != SVT_FLOAT64)) ||
               !code.load(reg + 1, right, rightTag, SVT_INT64)) {
        return false;
    }
    type = tag == SVT_INT32 || tag == SVT_UINT32 ? SVT_INT32 : SVT_INT64;
    return true;
}
