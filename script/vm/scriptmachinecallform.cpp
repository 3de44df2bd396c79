// A call statement's pushes and its CALL as one direct form: the values of
// the call's frame (result slots and arguments) and what the statement
// pushes before them are written straight into their slots and the frame
// is pushed, so that a call, recursive ones included, is one step of the
// lean loop's chain instead of a run of single steps.

#include "script/vm/directoperand.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/plainarithmetic.h"
#include "script/vm/scriptmachine.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace {

// An int or lint value read as a lint.
bool readLint(const ScriptVariant &v, std::int64_t &out)
{
    if (v.type() == SVT_INT64)
        out = v.plainScalar<std::int64_t>();
    else if (v.type() == SVT_INT32)
        out = v.plainScalar<std::int32_t>();
    else
        return false;
    return true;
}

// The byte that holds a decoded entry's marks, its pushKind in the top
// three bits (the bit-fields fill it from the lowest bit): the call form
// jumps on the byte itself, with no shift or mask.
template <typename Entry> std::uint8_t marksByte(const Entry *d)
{
    std::uint8_t b = 0;
    std::memcpy(&b, reinterpret_cast<const unsigned char *>(d) + sizeof(Entry) - 1, 1);
    return b;
}

// The number of a slot of the stack's inline part, from where slot 0
// would lie.
std::int32_t slotNumber(const ScriptVariant *slot, std::uintptr_t origin)
{
    return static_cast<std::int32_t>((reinterpret_cast<std::uintptr_t>(slot) - origin) / sizeof(ScriptVariant));
}

} // namespace

// GCC packs the frame's counts into one vector store that takes twice the
// instructions of four plain ones, and merges the pushes' like ends into
// one behind a jump each; other compilers store them plainly.
#if defined(__GNUC__) && !defined(__clang__)
#define KORVEX_PLAIN_STORES [[gnu::optimize("no-tree-slp-vectorize", "no-crossjumping")]]
#else
#define KORVEX_PLAIN_STORES
#endif

// Finds the form at each instruction that starts such a statement and has
// no direct form of its own. A push's operands are one-slot REFs and plain
// constants, its BINOPs of a number type; the CALL's counts and target are
// sound.
void ScriptMachine::decodeCallForms()
{
    const auto n = static_cast<std::int32_t>(decoded_.size());
    auto plainRef = [&](std::int32_t k) {
        if (k >= n)
            return false;
        const Decoded &d = decoded_[static_cast<std::size_t>(k)];
        return d.op == REF && d.operandLength() == 1 && d.plainSlot;
    };
    auto plainPush = [&](std::int32_t k) {
        if (k >= n)
            return false;
        const Decoded &d = decoded_[static_cast<std::size_t>(k)];
        return d.op == PUSH && d.b == 1 && d.value && d.value->plainScalarValue();
    };
    auto typed = [](std::int32_t type) {
        return type == SVT_INT32 || type == SVT_UINT32 || type == SVT_INT64 || type == SVT_UINT64 ||
               type == SVT_FLOAT64;
    };
    auto opAt = [&](std::int32_t k) { return k < n ? decoded_[static_cast<std::size_t>(k)].op : -1; };
    for (std::int32_t i = 0; i < n; ++i) {
        Decoded &d = decoded_[static_cast<std::size_t>(i)];
        if (d.direct || formOf(d) != FormNone || (d.op != REF && d.op != PUSH))
            continue;
        std::int32_t k = i, pushes = 0, peak = 0;
        bool sound = true;
        auto operand = [&](std::int32_t at) { return plainPush(at) || plainRef(at); };
        auto element = [&](std::int32_t at) {
            const Decoded &e = decoded_[static_cast<std::size_t>(at)];
            return e.op == REF && e.operandLength() == 3 && e.refLength() == 3 && simpleElement(at) &&
                   operand(at + 1);
        };
        // Each push's kind: a slot of a level the display holds has the
        // in-place kinds.
        auto shown = [&](std::int32_t at) {
            return static_cast<std::uint32_t>(decoded_[static_cast<std::size_t>(at)].b) < displayLevels;
        };
        while (sound && opAt(k) != CALL && k - i < maxFormLength && pushes < maxFormDepth) {
            Decoded &push = decoded_[static_cast<std::size_t>(k)];
            push.pushKind = PushGeneral;
            if (element(k)) {
                // An element of one level, as a reference or, with its
                // DEREF, as a value: generalPush takes it, wherever the
                // array's slots are held.
                k += 3;
                if (opAt(k) == DEREF)
                    sound = decoded_[static_cast<std::size_t>(k++)].a == 1;
            } else if (!operand(k)) {
                sound = false;
            } else if (operand(k + 1) && opAt(k + 2) == BINOP) {
                // An operation chain: an operand, then operands each with
                // its BINOP (a - b + c). A slot plus or minus a lint
                // constant alone (n - 1) is a kind of its own.
                const Decoded &op = decoded_[static_cast<std::size_t>(k) + 2];
                if (plainRef(k) && shown(k) && plainPush(k + 1) &&
                    decoded_[static_cast<std::size_t>(k) + 1].value->type() == SVT_INT64 && op.b == SVT_INT64 &&
                    (op.a == OpAdd || op.a == OpSub) && !(operand(k + 3) && opAt(k + 4) == BINOP))
                    push.pushKind = op.a == OpAdd ? PushStep : PushStepDown;
                for (k += 1; sound && operand(k) && opAt(k + 1) == BINOP; k += 2)
                    sound = typed(decoded_[static_cast<std::size_t>(k) + 1].b);
                peak = std::max(peak, pushes + 2);
            } else if (plainPush(k)) {
                push.pushKind = PushConstant;
                ++k;
            } else if (opAt(k + 1) == DEREF) {
                if (plainRef(k) && shown(k))
                    push.pushKind = PushValue;
                sound = decoded_[static_cast<std::size_t>(k) + 1].a == 1;
                k += 2;
            } else {
                if (shown(k) && push.c >= 1)
                    push.pushKind = PushRef;
                ++k;
            }
            peak = std::max(peak, ++pushes);
        }
        if (!sound || opAt(k) != CALL)
            continue;
        const Decoded &call = decoded_[static_cast<std::size_t>(k)];
        if (call.b < 0 || call.c < 0 || call.a < 0 || call.a > codeSize_ ||
            static_cast<std::int64_t>(call.b) + call.c > pushes)
            continue;
        // The CALL closes the walk over the pushes: its kind enters the call.
        decoded_[static_cast<std::size_t>(k)].pushKind =
            static_cast<std::uint32_t>(call.d) < displayLevels ? PushCall : PushCallOuter;
        assert(marksByte(&decoded_[static_cast<std::size_t>(k)]) >> 5 == decoded_[static_cast<std::size_t>(k)].pushKind);
        d.direct = &ScriptMachine::callFrameForm<>;
        d.formLength = k + 1 - i;
        d.formDepth = peak;
        d.formSplit = pushes;
    }
}

// The end of a call form whose pushes are written up to `frameTop`: the
// frame of its CALL pushed above them, and the routine's first instruction
// next.
template <bool Shown>
[[gnu::always_inline]] inline std::int32_t ScriptMachine::enterCall(const Decoded *in, const Decoded &call,
                                                                    std::int32_t frameTop)
{
    // Read before the stores, which the compiler cannot tell from it.
    const std::int32_t length = in->formLength;
    placeFrame<Shown>(call.c, pc_ + length, frameTop - call.b - call.c, call.d);
    top_ = frameTop;
    pc_ = call.a;
    return length;
}

// Writes each push into the slot its single step would, reading operands
// below the top as the direct forms do, then pushes the frame. Slots above
// the top are scratch: one written before a later push declines is pushed
// over by the single steps that then run.
//
// Its start on a cache line of its own: the recursions' hottest form, whose
// time otherwise moves by a tenth with where the linker happens to put it.
// In the chain (Chain) it counts what it ran and hands over as chainRun
// would: the computed jumps keep it from being inlined there, which would
// otherwise cost a call and a return per call statement.
template <bool Chain>
KORVEX_PLAIN_STORES [[gnu::aligned(64)]] std::int32_t ScriptMachine::callFrameForm(const Decoded *in)
{
    using namespace plainarithmetic;
    // The way on from a frame pushed in place: the next form, by a jump
    // (inlined, so that a chain that does not end nests no native frame
    // per call statement).
    const auto handOn = [this](std::int32_t ran) __attribute__((always_inline)) {
        if constexpr (Chain) {
            executed_ += static_cast<std::uint32_t>(ran);
            return handOver();
        }
        return ran;
    };
    // The way on from the slow ways: counted, and the chain ends there (a
    // positive count), which the lean loop starts anew.
    const auto ended = [this](std::int32_t ran) {
        if constexpr (Chain) {
            if (ran == 0)
                return 0;
            executed_ += static_cast<std::uint32_t>(ran);
            return 1;
        }
        return ran;
    };
    // The frame's room first, made out of line: the form then calls
    // nothing, so that the pushes keep their registers. One compare for
    // both the depth and the capacity while maxCallDepth stays as it was.
    if (__builtin_expect(!frameRoomKept(), 0))
        return ended(callFrameRoom(in));
    const std::int64_t top = top_;
    // Where the stack's inline part starts, held in a register: the slot
    // stores below could alias its fields, which would be read again at
    // every push.
    const std::uint32_t first = stack_.inlineFirst();
    const auto origin = reinterpret_cast<std::uintptr_t>(stack_.inlineAt(0));
    const auto slotAt = [origin](std::uint32_t i) {
        return reinterpret_cast<ScriptVariant *>(origin + std::uintptr_t{i} * sizeof(ScriptVariant));
    };
    // The pushes' slots, where the stack's inline part holds them all: one
    // compare for both of its ends (a top below it wraps past the end).
    const std::uint32_t live = static_cast<std::uint32_t>(top) - first;
    if (std::uint64_t{live} + static_cast<std::uint32_t>(in->formDepth) > stack_.size() - first)
        return 0;
    ScriptVariant *slot = slotAt(static_cast<std::uint32_t>(top));
    const Decoded *at = in;
    // The slot a push's REF designates, and whether it lies in the inline
    // part below the top (one compare for both ends). The decode gives the
    // in-place kinds, the only ones that read it, no level the display
    // does not hold. Its number wraps in 32 bits: a base is no less than
    // zero and the top below 2^31, so that only a slot below zero wraps,
    // and past the top.
    std::uint32_t address = 0;
    const ScriptVariant *source = nullptr;
    const auto designated = [&]() {
        address = static_cast<std::uint32_t>(display_[static_cast<std::uint32_t>(at->b)]) +
                  static_cast<std::uint32_t>(at->a);
        source = slotAt(address);
        return address - stack_.inlineFirst() < live;
    };
    // A slot plus or minus a lint constant, its operation told by the
    // kind: 1 done, 0 where the slot owns parts, -1 for the general way.
    const auto stepPush = [&](auto add) {
        if (!slot->ownsNothing())
            return 0;
        if (!designated())
            return -1;
        const std::uint64_t key = source->plainKey();
        if (key != SVT_INT64 && key != SVT_INT32)
            return -1;
        // Both widths read, one kept: no branch on the type.
        const std::int64_t wide = source->plainScalar<std::int64_t>();
        const std::int64_t narrow = static_cast<std::int32_t>(static_cast<std::uint64_t>(wide));
        const std::int64_t a = key == SVT_INT64 ? wide : narrow;
        slot->setFreshLint(addOrSub(decltype(add)::value, a, at[1].value->plainScalar<std::int64_t>()));
        return 1;
    };
    // Each push's kind picks its code, and each code goes on to the next
    // push's own: one indirect jump a push, no compares for the kind or the
    // count (the CALL's kind after the last push enters the call). Any push
    // not done in place sends the whole form the general way. Indexed by
    // the marks' byte, in PushKind's order.
#define KORVEX_4(x) x, x, x, x
#define KORVEX_32(x) KORVEX_4(x), KORVEX_4(x), KORVEX_4(x), KORVEX_4(x), KORVEX_4(x), KORVEX_4(x), KORVEX_4(x), KORVEX_4(x)
    static const void *const code[256] = {KORVEX_32(&&general), KORVEX_32(&&constant), KORVEX_32(&&value),
                                          KORVEX_32(&&step),    KORVEX_32(&&ref),      KORVEX_32(&&call),
                                          KORVEX_32(&&outer),   KORVEX_32(&&stepDown)};
#undef KORVEX_32
#undef KORVEX_4
    static_assert(PushStepDown < 8, "a kind takes three bits");
#define KORVEX_NEXT_PUSH                                                                                               \
    ++slot;                                                                                                            \
    goto *code[marksByte(at)]
    goto *code[marksByte(at)];
constant: {
    // The decode took plain scalars alone.
    if (!slot->ownsNothing())
        return 0;
    slot->setPlainScalarCopy(*at->value);
    at += 1;
    KORVEX_NEXT_PUSH;
}
value: {
    // A plain scalar's tag, bits and changed flag. Its key is tested with
    // the parts the push's own slot owns, one branch for both: the general
    // way gives up at such a slot as the form would.
    if (!designated() || (source->plainKey() | slot->ownedKeyBits()) > SVT_UINT64)
        goto general;
    slot->setPlainScalarCopy(*source);
    at += 2;
    KORVEX_NEXT_PUSH;
}
step:
    if (const std::int32_t ran = stepPush(std::true_type{}); ran <= 0)
        return ran < 0 ? ended(generalPushes(in)) : 0;
    at += 3;
    KORVEX_NEXT_PUSH;
stepDown:
    if (const std::int32_t ran = stepPush(std::false_type{}); ran <= 0)
        return ran < 0 ? ended(generalPushes(in)) : 0;
    at += 3;
    KORVEX_NEXT_PUSH;
ref: {
    // The decode gives this kind a count of one or more: the bound, below
    // the top's int range plus that count, cannot wrap.
    if (!slot->ownsNothing())
        return 0;
    if (!designated() || source->type() == SVT_POINTER)
        goto general;
    slot->setFreshPointer(&stack_, address, address + static_cast<std::uint32_t>(at->c) - 1);
    at += 1;
    KORVEX_NEXT_PUSH;
}
#undef KORVEX_NEXT_PUSH
call:
    // The top over the pushes is where the slot stands: the top read
    // before them need not stay in a register.
    return handOn(enterCall<true>(in, *at, slotNumber(slot, origin)));
outer:
    return handOn(enterCall<false>(in, *at, slotNumber(slot, origin)));
general:
    return ended(generalPushes(in));
}

template std::int32_t ScriptMachine::callFrameForm<false>(const Decoded *in);
template std::int32_t ScriptMachine::callFrameForm<true>(const Decoded *in);

std::int32_t ScriptMachine::callFrameChain(ScriptMachine &m, const Decoded *in)
{
    return m.callFrameForm<true>(in);
}

// The frame check's slow way: false where maxCallDepth is reached, else
// room made for a frame and the check's limit taken anew (below both the
// depth and the capacity, so that the check then passes).
bool ScriptMachine::makeFrameRoom()
{
    if (callDepthReached())
        return false;
    if (frames_.size() == frames_.capacity())
        growFrames();
    frameLimit_ = frames_.data() + std::min(frames_.capacity(), static_cast<std::size_t>(maxCallDepth));
    frameLimitDepth_ = maxCallDepth;
    return true;
}

// A call form past its frame check: none where maxCallDepth is reached.
// The form of a lone CALL starts at it, the other at the first push.
std::int32_t ScriptMachine::callFrameRoom(const Decoded *in)
{
    if (!makeFrameRoom())
        return 0;
    return in->op == CALL ? callForm(in) : callFrameForm(in);
}

// CALL where nothing can fail, so that a call whose arguments other forms
// left stays in the chain of direct forms. The decode gives the form only
// to a CALL with counts that are not negative and a target inside the
// code. The frame check as the call form's, its slow way out of line: the
// form then saves no registers.
KORVEX_PLAIN_STORES std::int32_t ScriptMachine::callForm(const Decoded *in)
{
    if (__builtin_expect(!frameRoomKept(), 0))
        return callFrameRoom(in);
    const std::int32_t args = in->b, results = in->c;
    if (static_cast<std::int64_t>(args) + results > top_)
        return 0;
    placeFrame(results, pc_ + 1, top_ - args - results, in->d);
    pc_ = in->a;
    return 1;
}

// The call form where a push is not one the loop above does in place:
// every push found by the direct forms' own search, out of line so that
// the common pushes keep their registers.
std::int32_t ScriptMachine::generalPushes(const Decoded *in)
{
    const std::int64_t top = top_;
    ScriptVariant *const out = stack_.inlineAt(static_cast<std::uint32_t>(top));
    const Decoded *at = in;
    for (std::int32_t p = 0; p < in->formSplit; ++p) {
        ScriptVariant &slot = out[p];
        if (!slot.ownsNothing())
            return 0;
        if (at->pushKind == PushConstant) {
            slot.setPlainCopy(*at->value);
            ++at;
        } else if (!(at = generalPush(at, top, slot))) {
            return 0;
        }
    }
    return enterCall<false>(in, *at, static_cast<std::int32_t>(top + in->formSplit));
}

// A push the loop above does not do in place, out of line so that the
// common ones keep their registers: an operation chain (int and lint sums
// and differences straight from their operands), a slot's value found by
// the direct forms' search (a var parameter's target, a field, an
// element), a var parameter passed on. Gives where the push ends, null
// where a step declines.
const ScriptMachine::Decoded *ScriptMachine::generalPush(const Decoded *at, std::int64_t top, ScriptVariant &slot)
{
    using namespace plainarithmetic;
    auto operand = [](const Decoded &e) { return e.op == PUSH || e.op == REF; };
    if (operand(at[1]) && at[2].op == BINOP) {
        const ScriptVariant *l = operandValue(at, top);
        const ScriptVariant *r = operandValue(at + 1, top);
        if (!l || !r || !l->plainScalarValue() || !r->plainScalarValue())
            return nullptr;
        std::int64_t a = 0, b = 0;
        if (at[2].b == SVT_INT64 && (at[2].a == OpAdd || at[2].a == OpSub) && readLint(*l, a) && readLint(*r, b)) {
            slot.setPlainScalar(addOrSub(at[2].a == OpAdd, a, b), SVT_INT64);
            slot.setChanged(false);
        } else {
            slot = *l;
            if (!binaryPlain(at[2].a, at[2].b, slot, *r))
                return nullptr;
        }
        for (at += 3; operand(at[0]) && at[1].op == BINOP; at += 2) {
            const ScriptVariant *v = operandValue(at, top);
            if (!v || v->type() > SVT_UINT64 || !binaryPlain(at[1].a, at[1].b, slot, *v))
                return nullptr;
        }
        return at;
    }
    if (at[1].op == DEREF) {
        // A slot's value: a plain scalar's tag, bits and changed flag.
        const ScriptVariant *v = directSlot(at, top);
        if (!v || !v->plainScalarValue())
            return nullptr;
        slot.setPlainCopy(*v);
        return at + 2;
    }
    if (__builtin_expect(at->operandLength() == 3 && at[2].op == IDX, 0))
        return elementPush(at, top, slot);
    const std::int64_t address = refAddress(*at);
    const ScriptVariant *found = inlineSlotBelow(address, top);
    if (!found)
        return nullptr;
    const auto offset = static_cast<std::uint32_t>(address);
    const ScriptVariant &source = *found;
    if (source.type() == SVT_POINTER) {
        // A var parameter passed on: the collapsing REF pushes the
        // caller's pointer as it stands, bounds included, when it
        // designates a slot of the stack that is no pointer itself; a
        // fresh pointer, without parts the parameter's slot kept.
        if (!at->refFlag() || !stackTarget(source, static_cast<std::int64_t>(stack_.size())))
            return nullptr;
        slot.setPlainPointer(&stack_, source.pointerOffset(), source.pointer().maxOffset);
    } else {
        const std::uint32_t maxOffset = refMaxOffset(*at, offset);
        if (offset > maxOffset)
            return nullptr;
        slot.setPlainPointer(&stack_, offset, maxOffset);
    }
    slot.setChanged(false);
    return at + 1;
}

// An element of one level (REF, index, IDX) pushed as its REF and IDX
// would, or its value with the DEREF after it: null where the base or the
// element is a pointer, the index out of bounds or not an integer, which
// the single steps then meet (and report).
const ScriptMachine::Decoded *ScriptMachine::elementPush(const Decoded *at, std::int64_t top, ScriptVariant &slot)
{
    const std::int64_t base = refAddress(*at);
    const Decoded &idx = at[2];
    const ScriptVariant *index = operandValue(at + 1, top);
    std::int32_t i = 0;
    if (base < 0 || base >= top || !index || !plainarithmetic::readPlain(*index, i) || idx.a <= 0 || i < idx.b)
        return nullptr;
    const std::uint32_t maxOffset = refMaxOffset(*at, static_cast<std::uint32_t>(base));
    const std::int64_t address = base + (static_cast<std::int64_t>(i) - idx.b) * idx.a;
    if (static_cast<std::uint32_t>(base) > maxOffset || address > maxOffset || address >= top)
        return nullptr;
    // A slot a typed run holds is no pointer (held() gives null for it).
    const ScriptVariant *first = stack_.held(static_cast<std::uint32_t>(base));
    const ScriptVariant *target = stack_.held(static_cast<std::uint32_t>(address));
    if ((first && first->type() == SVT_POINTER) || (target && target->type() == SVT_POINTER))
        return nullptr;
    if (at[3].op == DEREF) {
        const ScriptVariant value = target ? *target : stack_.value(static_cast<std::uint32_t>(address));
        if (!value.plainScalarValue())
            return nullptr;
        slot.setPlainCopy(value);
        return at + 4;
    }
    slot.setPlainPointer(&stack_, static_cast<std::uint32_t>(address), maxOffset);
    slot.setChanged(false);
    return at + 3;
}
