// The direct forms. Their decode finds every statement and test the loop
// code translates (scriptmachineloopbuild.cpp reads the forms it marks);
// their runs do a whole assignment or test on scalar slots (variables,
// record fields, array elements) in one go, and CALL, RET and JMP, where
// no translated code runs: in routines between their calls and in code
// that runs too few times to be translated. Operands are read
// straight from their slots and converted to the BINOP's type;
// intermediate values stay in registers. Nothing is written until the form
// is known to succeed, so a form that declines leaves the machine untouched
// and the instructions run one by one. The slots above the top that the
// single steps use as scratch are left as they are: nothing reads a slot
// above the top before pushing over it. A form holding what only the
// loop code computes (an element indexed by a value, truths joined by a
// bool and/or, 32-bit integers going into 64-bit operations, integer
// operations mixed with double ones, functions of one real called in a
// value), and an increment (x++, nearly as fast as lean steps), is found
// here but has no direct run: outside a translated loop its instructions
// run one by one.

#include "script/vm/directoperand.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/plainarithmetic.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/valueoperations.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

namespace {

bool typedOperation(std::int32_t type)
{
    return type == SVT_INT32 || type == SVT_UINT32 || type == SVT_INT64 || type == SVT_UINT64 || type == SVT_FLOAT64;
}

bool wideInteger(std::int32_t type)
{
    return type == SVT_INT64 || type == SVT_UINT64;
}

// CMPS's equality of two plain scalars of one integer or bool tag: their own
// values, which the conversions to that tag give unchanged. False for
// other pairs (floats compare approximately), which elementsEqual decides.
[[gnu::always_inline]] inline bool sameTagEqual(const ScriptVariant &l, const ScriptVariant &r, bool &equal)
{
    if (l.type() != r.type())
        return false;
    switch (l.type()) {
    case SVT_INT64: equal = l.plainScalar<std::int64_t>() == r.plainScalar<std::int64_t>(); return true;
    case SVT_INT32: equal = l.plainScalar<std::int32_t>() == r.plainScalar<std::int32_t>(); return true;
    case SVT_UINT64: equal = l.plainScalar<std::uint64_t>() == r.plainScalar<std::uint64_t>(); return true;
    case SVT_UINT32: equal = l.plainScalar<std::uint32_t>() == r.plainScalar<std::uint32_t>(); return true;
    case SVT_INT16: equal = l.plainScalar<std::int16_t>() == r.plainScalar<std::int16_t>(); return true;
    case SVT_UINT16: equal = l.plainScalar<std::uint16_t>() == r.plainScalar<std::uint16_t>(); return true;
    case SVT_INT8: equal = l.plainScalar<std::int8_t>() == r.plainScalar<std::int8_t>(); return true;
    case SVT_UINT8: equal = l.plainScalar<std::uint8_t>() == r.plainScalar<std::uint8_t>(); return true;
    case SVT_BOOL: equal = l.plainScalar<bool>() == r.plainScalar<bool>(); return true;
    default: return false;
    }
}

} // namespace

namespace {

template <typename T> struct HeldStore
{
    HeldValue<T> &out;
    template <typename U> void value(U v) { out = {static_cast<T>(v), false}; }
    void truth(bool v) { out = {static_cast<T>(v ? 1 : 0), true}; }
};

// BINOP's plain form on held operands; false where the plain form declines
// (division by zero is reported by the general form).
template <typename T>
[[gnu::always_inline]] inline bool binaryHeld(std::int32_t op, const HeldValue<T> &l,
                                              const HeldValue<T> &r, HeldValue<T> &out)
{
    using namespace plainarithmetic;
    if constexpr (std::is_floating_point<T>::value) {
        floatCompute<T>(op, l.value, r.value, HeldStore<T>{out});
    } else {
        if (r.value == 0 && (op == OpMod || op == OpIntDiv || op == OpDiv))
            return false;
        intCompute<T>(op, l.value, r.value, HeldStore<T>{out});
    }
    return true;
}

// UNOP's minus of type T on a held value: integers wrap.
template <typename T> [[gnu::always_inline]] inline void negateHeld(HeldValue<T> &v)
{
    if constexpr (std::is_floating_point<T>::value)
        v.value = -v.value;
    else
        v.value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(0) - static_cast<std::make_unsigned_t<T>>(v.value));
    v.truth = false;
}

template <typename T> [[gnu::always_inline]] inline bool readHeld(const ScriptVariant *v, HeldValue<T> &out)
{
    out.truth = false;
    return v && plainarithmetic::readPlainAs(*v, plainarithmetic::tagOf<T>(), out.value);
}

} // namespace

// directSlot past a REF to a slot of its own: a field or an element. Out of
// line, so that the registers its checks take are not held on the plain
// slot's path.
[[gnu::noinline]] ScriptVariant *ScriptMachine::directElement(const Decoded *in, std::int64_t top, ScriptVariant *slot)
{
    const std::int64_t first = stack_.inlineFirst();
    const auto offset = static_cast<std::uint32_t>(refAddress(*in));
    std::uint32_t maxOffset = directBound(*in, offset);
    if (offset > maxOffset)
        return nullptr;
    if (in->refLength() == 1)
        return slot;
    // The slot an operand reaches: null where it is out of bounds or a
    // pointer. The address is inside [first, top), so one compare checks
    // both ends of that range.
    const auto reached = [&](std::uint32_t at) -> ScriptVariant * {
        if (at > maxOffset || at - static_cast<std::uint32_t>(first) >= static_cast<std::uint32_t>(top - first))
            return nullptr;
        ScriptVariant *s = stack_.inlineAt(at);
        return s->type() != SVT_POINTER ? s : nullptr;
    };
    std::uint32_t moved = offset;
    if (slot->type() == SVT_POINTER) {
        // A var record parameter's field: the collapsing REF takes the
        // caller's pointer, bound included, and the ADDRFs move that one.
        if (!in->refFlag() || in[1].op != ADDRF || !slot->pointsInto(&stack_))
            return nullptr;
        moved = slot->pointerOffset();
        maxOffset = slot->pointer().maxOffset;
        slot = reached(moved);
    }
    if (in[1].op == ADDRF) {
        for (std::int32_t k = 1; slot && k < in->refLength(); ++k) {
            moved += static_cast<std::uint32_t>(in[k].a);
            slot = reached(moved);
        }
        return slot;
    }
    // REF, index, IDX, ADDRF...: the index is a PUSH or a REF to a scalar
    // slot.
    if (in[2].op != IDX)
        return nullptr;
    const ScriptVariant *index = in[1].op == PUSH ? in[1].value : nullptr;
    if (in[1].op == REF) {
        const std::int64_t at = refAddress(in[1]);
        if (at < first || at >= top || static_cast<std::uint32_t>(at) > directBound(in[1], static_cast<std::uint32_t>(at)))
            return nullptr;
        index = stack_.inlineAt(static_cast<std::uint32_t>(at));
    }
    std::int32_t i = 0;
    const Decoded &idx = in[2];
    if (!plainarithmetic::readPlain(*index, i) || idx.a < 0 || i < idx.b)
        return nullptr;
    const std::int64_t step = (static_cast<std::int64_t>(i) - idx.b) * static_cast<std::int64_t>(idx.a);
    if (step > INT32_MAX)
        return nullptr;
    moved += static_cast<std::uint32_t>(static_cast<std::int32_t>(step));
    slot = reached(moved);
    for (std::int32_t k = 3; slot && k < in->refLength(); ++k) {
        if (in[k].op != ADDRF)
            return nullptr; // a further level's index: the loops' alone
        moved += static_cast<std::uint32_t>(in[k].a);
        slot = reached(moved);
    }
    return slot;
}

// directSlot for the loops, which find their slots once per entry.
ScriptVariant *ScriptMachine::loopSlot(const Decoded *in, std::int64_t top)
{
    return directSlot(in, top);
}

template <typename T>
[[gnu::always_inline]] inline bool ScriptMachine::readOperand(const Decoded *in, std::int64_t top, HeldValue<T> &out)
{
    return readHeld(operandValue(in, top), out);
}

// Two operands and their BINOP from `in` on; `op` the BINOP's operator
// where the form knows it (-1: read it).
template <typename T>
[[gnu::always_inline]] inline bool ScriptMachine::binary(const Decoded *in, std::int64_t top, HeldValue<T> &out,
                                                         std::int32_t op)
{
    HeldValue<T> l, r;
    const Decoded *second = in + formOperand(*in);
    return readOperand(in, top, l) && readOperand(second, top, r) &&
           binaryHeld(op < 0 ? second[formOperand(*second)].a : op, l, r, out);
}

// The operands and BINOPs in[from..to) on held values.
template <typename T>
[[gnu::always_inline]] inline bool ScriptMachine::evaluate(const Decoded *in, std::int32_t from, std::int32_t to,
                                                           std::int64_t top, HeldValue<T> *values,
                                                           std::int32_t &depth)
{
    for (std::int32_t k = from; k < to;) {
        const Decoded &d = in[k];
        if (d.op == BINOP) {
            if (!binaryHeld(d.a, values[depth - 2], values[depth - 1], values[depth - 2]))
                return false;
            --depth;
            ++k;
            continue;
        }
        if (d.op == UNOP) {
            negateHeld(values[depth - 1]);
            ++k;
            continue;
        }
        // operandLength is 1 for a PUSH.
        if (!readOperand(&d, top, values[depth]))
            return false;
        k += formOperand(d);
        ++depth;
    }
    return true;
}

// The closing FJMP or TJMP of a form that executed `done` instructions.
std::int32_t ScriptMachine::branchTo(const Decoded &jump, bool condition, std::int32_t done)
{
    // The decode took only a jump that lands inside the program.
    pc_ += condition == (jump.op == TJMP) ? done - 1 + jump.a : done;
    return done;
}

// target, value of BINOPs of type T, MOVS: x := y op z ...
template <typename T> [[gnu::flatten]] std::int32_t ScriptMachine::assignForm(const Decoded *in)
{
    const std::int64_t t = top_;
    ScriptVariant *target = directSlot(in, t);
    HeldValue<T> values[maxFormDepth];
    std::int32_t depth = 0;
    if (!target || !evaluate(in, in->formSplit, in->formLength - 1, t, values, depth) ||
        !plainarithmetic::assignHeld(*target, values[0]))
        return 0;
    return finish(in);
}

// The end of a statement form, and the JMP after it when the form takes
// that too (the decode took only a jump that lands inside the program).
[[gnu::always_inline]] inline std::int32_t ScriptMachine::finish(const Decoded *in)
{
    const std::int32_t jump = in->jumpAfter ? 1 : 0;
    pc_ += in->formLength + (jump ? in[in->formLength].a : 0);
    return in->formLength + jump + (in->returnAfter ? returnForm(in + in->formLength) : 0);
}

// target, operand, operand, BINOP of type T, MOVS: x := y op z; a sum's
// or difference's own run has its operator built in (Op). As in the test
// below, constants and plain slots of levels the display holds are read
// and written here with nothing called; any other operand, and a target
// that takes no plain store, goes the direct forms' own search.
template <typename T, std::int32_t Op> [[gnu::flatten]] std::int32_t ScriptMachine::assignBinaryForm(const Decoded *in)
{
    const std::int64_t top = top_;
    const Decoded *first = in + in->formSplit;
    const Decoded *second = first + formOperand(*first);
    ScriptVariant *target = shownSlot(*in, top);
    // x := x op y, a counter's step: the target's slot is found once.
    const bool own = first->op == REF && first->plainSlot && first->a == in->a && first->b == in->b;
    const ScriptVariant *l = first->op == PUSH ? first->value : own ? target : shownSlot(*first, top);
    const ScriptVariant *r = second->op == PUSH ? second->value : shownSlot(*second, top);
    HeldValue<T> a, b, value;
    if (!target || !l || !r || !readHeld(l, a) || !readHeld(r, b) ||
        !binaryHeld(Op < 0 ? second[formOperand(*second)].a : Op, a, b, value))
        return assignOperands<T, Op>(in);
    if (target->plainKey() == plainarithmetic::tagOf<T>() && !value.truth) {
        // A plain scalar of the value's own tag differs in its scalar alone.
        target->storePlainScalar(value.value);
        target->setChanged(true);
    } else if (!plainarithmetic::assignHeld(*target, value)) {
        return assignOperands<T, Op>(in);
    }
    return finish(in);
}

// assignBinaryForm on the slots the direct forms find (a var parameter's
// target, a field, an element).
template <typename T, std::int32_t Op> [[gnu::flatten]] std::int32_t ScriptMachine::assignOperands(const Decoded *in)
{
    const std::int64_t t = top_;
    ScriptVariant *target = directSlot(in, t);
    HeldValue<T> value;
    if (!target || !binary(in + in->formSplit, t, value, Op) || !plainarithmetic::assignHeld(*target, value))
        return 0;
    return finish(in);
}

// operand, operand, BINOP of type T, FJMP|TJMP; a comparison's own run
// has its operator built in (Op), without the switch over operators.
// Constants and plain slots of levels the display holds are read here with
// nothing called, so that the common test keeps its registers; any other
// operand goes the direct forms' own search.
template <typename T, std::int32_t Op> [[gnu::flatten]] std::int32_t ScriptMachine::testBinaryForm(const Decoded *in)
{
    const std::int64_t top = top_;
    const Decoded *second = in + formOperand(*in);
    const ScriptVariant *l = in->op == PUSH ? in->value : shownSlot(*in, top);
    const ScriptVariant *r = second->op == PUSH ? second->value : shownSlot(*second, top);
    HeldValue<T> a, b, value;
    if (!l || !r || !readHeld(l, a) || !readHeld(r, b))
        return testOperands<T, Op>(in);
    if (!binaryHeld(Op < 0 ? second[formOperand(*second)].a : Op, a, b, value) || !value.truth)
        return 0;
    return branchTo(in[in->formLength - 1], value.value != 0, in->formLength);
}

// A settled operand read as T: a plain constant of T's own tag (Constant)
// or a shown slot inside `bound` holding an integer; false where the slot
// holds anything else.
template <typename T, bool Constant, bool Span>
[[gnu::always_inline]] inline bool ScriptMachine::settledRead(const Decoded &operand, const SettledBound<Span> &bound,
                                                              T &out)
{
    if constexpr (Constant) {
        out = operand.value->plainScalar<T>();
        return true;
    }
    const std::int64_t address = settledAddress(operand);
    return bound.holds(address) && plainarithmetic::readIntegerAs(settledAt(address), out);
}

namespace {

// The outcome of a comparison alone, for the forms that branch on it.
struct HeldTruth
{
    bool holds = false;
    template <typename U> void value(U) {}
    void truth(bool v) { holds = v; }
};

} // namespace

// testBinaryForm where the decode settled the operands: a slot of a level
// the display holds, then such a slot or a plain constant of the
// comparison's own type (Constant), the BINOP and the FJMP of an if or a
// while (the generator makes no other). Only the slots are looked at here; a slot that is no plain
// number (a var parameter's pointer) goes the direct forms' own search.
template <typename T, std::int32_t Op, bool Constant>
[[gnu::flatten]] std::int32_t ScriptMachine::testSettledForm(const Decoded *in)
{
    const SettledBound<!Constant> bound(*this);
    T a, b;
    if (!settledRead<T, false>(in[0], bound, a) || !settledRead<T, Constant>(in[1], bound, b))
        return testOperands<T, Op>(in);
    HeldTruth outcome;
    plainarithmetic::truthOperation(Op, a, b, outcome);
    // REF, operand, BINOP, FJMP: the decode took only a jump that lands
    // inside the program. A branch on the outcome, not a select: the next
    // form's dispatch then need not wait for the operands' loads.
    pc_ += outcome.holds ? 4 : 3 + in[3].a;
    return 4;
}

// assignBinaryForm of a sum or difference (Op) whose operands the decode
// settled: the target a shown slot, the value the target itself (Own) or
// another shown slot, then a shown slot or a plain constant of the
// operation's own type (Constant). Anything the slots hold but a plain
// number goes the direct forms' own search.
template <typename T, std::int32_t Op, bool Own, bool Constant>
[[gnu::flatten]] std::int32_t ScriptMachine::assignSettledForm(const Decoded *in)
{
    using namespace plainarithmetic;
    const SettledBound<!(Own && Constant)> bound(*this);
    // REF x, REF y, operand, BINOP, MOVS.
    const std::int64_t to = settledAddress(in[0]);
    if (!bound.holds(to))
        return assignOperands<T, Op>(in);
    ScriptVariant &target = settledAt(to);
    T a, b;
    if (!(Own ? readIntegerAs(target, a) : settledRead<T, false>(in[1], bound, a)) ||
        !settledRead<T, Constant>(in[2], bound, b))
        return assignOperands<T, Op>(in);
    const T value = addOrSub(Op == OpAdd, a, b);
    if (target.plainKey() == tagOf<T>()) {
        // A plain scalar of the value's own tag differs in its scalar alone.
        target.storePlainScalar(value);
        target.setChanged(true);
    } else if (!assignHeld(target, HeldValue<T>{value, false})) {
        return assignOperands<T, Op>(in);
    }
    return finish(in);
}

// copyForm whose operands the decode settled: a shown slot given a shown
// slot's value or (Constant) a plain constant. Returns: a routine's last
// statement (Result := n), its return taken here too.
template <bool Constant, bool Returns>
[[gnu::flatten]] std::int32_t ScriptMachine::copySettledForm(const Decoded *in)
{
    const SettledBound<!Constant> bound(*this);
    // Each slot checked as soon as found: a miss leaves at once.
    const std::int64_t to = settledAddress(in[0]);
    if (!bound.holds(to))
        return copyOperands(in);
    ScriptVariant &target = settledAt(to);
    if (target.plainKey() > SVT_UINT64)
        return copyOperands(in);
    const ScriptVariant *value = in[1].value;
    if constexpr (!Constant) {
        const std::int64_t from = settledAddress(in[1]);
        if (!bound.holds(from) || settledAt(from).plainKey() > SVT_UINT64)
            return copyOperands(in);
        value = &settledAt(from);
    }
    return copyScalar<Returns>(in, target, *value);
}

// testBinaryForm on the operands the direct forms find (a var parameter's
// target, a field, an element).
template <typename T, std::int32_t Op> [[gnu::flatten]] std::int32_t ScriptMachine::testOperands(const Decoded *in)
{
    const std::int64_t t = top_;
    HeldValue<T> value;
    if (!binary(in, t, value, Op) || !value.truth)
        return 0;
    return branchTo(in[in->formLength - 1], value.value != 0, in->formLength);
}

// target, one operand, MOVS: x := y. A plain scalar slot of a level the
// display holds, given a constant or such a slot's value, is written here
// with nothing called, so that the common copy keeps its registers;
// anything else goes the direct forms' own way.
[[gnu::flatten]] std::int32_t ScriptMachine::copyForm(const Decoded *in)
{
    const std::int64_t top = top_;
    const Decoded &source = in[in->formSplit];
    ScriptVariant *target = shownSlot(*in, top);
    const ScriptVariant *value = source.op == PUSH ? source.value : shownSlot(source, top);
    if (!target || !value || target->plainKey() > SVT_UINT64 || value->plainKey() > SVT_UINT64)
        return copyOperands(in);
    return copyScalar(in, *target, *value);
}

// The end of a copy whose slot and value are plain scalars.
template <bool Returns>
[[gnu::always_inline]] inline std::int32_t ScriptMachine::copyScalar(const Decoded *in, ScriptVariant &target,
                                                                     const ScriptVariant &value)
{
    // The keys are the tags here, and the callers have just read them.
    if (target.plainKey() == SVT_INT32 && plainarithmetic::wideInteger(value.plainKey())) {
        // An int or lint into an int, common as literals and the sums with
        // them are lints, and with no branch on which it is: cut to the
        // int's width, as MOVS does; both being plain scalars, a retag keeps
        // their zero parts and bounds.
        target.retagChangedScalar(value.plainScalar<std::int32_t>(), SVT_INT32);
    } else if (!plainarithmetic::assignPlain(target, value)) {
        return 0;
    }
    return Returns ? finishReturn(in) : finish(in);
}

// copyForm on the slots the direct forms find (a var parameter's target, a
// field, an element), texts included.
[[gnu::flatten]] std::int32_t ScriptMachine::copyOperands(const Decoded *in)
{
    const std::int64_t t = top_;
    ScriptVariant *target = directSlot(in, t);
    const Decoded &source = in[in->formSplit];
    const ScriptVariant *value = operandValue(&source, t);
    if (!target || !value)
        return 0;
    // A text into a text: the assignment MOVS makes of it.
    if (target->type() == SVT_STRING && value->type() == SVT_STRING)
        target->assign(*value);
    else if (!plainarithmetic::assignPlain(*target, *value))
        return 0;
    return finish(in);
}

// target, the target again, then operands each with a BINOP + of texts,
// MOVS: x := x + y + ',' appends the texts to x's own.
[[gnu::flatten]] std::int32_t ScriptMachine::appendForm(const Decoded *in)
{
    const std::int64_t t = top_;
    ScriptVariant *target = directSlot(in, t);
    if (!target || !target->plainText())
        return 0;
    // The pieces are read before anything is appended; a piece reading x
    // itself would see the text grow. A character of a text (t[i]) is
    // taken while its index lies inside the text.
    const std::string *own = target->stringText();
    std::string_view pieces[maxFormLength / 2];
    char chars[maxFormLength / 2];
    std::int32_t count = 0;
    for (std::int32_t k = 2, length = 0; k < in->formLength - 1; k += length + 1) {
        length = formOperand(in[k]);
        const bool character = length == 3 && in[k + 2].op == IDX_ST;
        if (length != 1 && !character)
            return 0;
        const ScriptVariant *value = operandValue(in + k, t);
        const std::string *text = value && value->type() == SVT_STRING ? value->stringText() : nullptr;
        if (!text || (text == own && !character))
            return 0;
        if (character) {
            const ScriptVariant *index = operandValue(in + k + 1, t);
            std::int32_t i = 0;
            if (!index || index->type() == SVT_FLOAT32 || index->type() == SVT_FLOAT64 ||
                !plainarithmetic::readPlain(*index, i) || i < 0 || static_cast<std::size_t>(i) >= text->size())
                return 0;
            chars[count] = (*text)[static_cast<std::size_t>(i)];
            pieces[count] = std::string_view(&chars[count], 1);
        } else {
            pieces[count] = *text;
        }
        ++count;
    }
    for (std::int32_t i = 0; i < count; ++i)
        target->appendText(pieces[i]);
    target->setChanged(true);
    return finish(in);
}

// value of BINOPs of type T, FJMP|TJMP: a loop or branch test.
template <typename T> [[gnu::flatten]] std::int32_t ScriptMachine::testForm(const Decoded *in)
{
    const std::int64_t t = top_;
    HeldValue<T> values[maxFormDepth];
    std::int32_t depth = 0;
    if (!evaluate(in, 0, in->formLength - 1, t, values, depth) || !values[0].truth)
        return 0;
    return branchTo(in[in->formLength - 1], values[0].value != 0, in->formLength);
}

// slot, operand, CMPS of one pair, FJMP|TJMP: while x <> 0, if a[i] = y.
[[gnu::flatten]] std::int32_t ScriptMachine::equalForm(const Decoded *in)
{
    const std::int64_t t = top_;
    const ScriptVariant *left = directSlot(in, t);
    const ScriptVariant *right = operandValue(in + formOperand(*in), t);
    if (!left || !right || !left->plainScalarValue() || !right->plainScalarValue())
        return 0;
    bool equal = false;
    if (!sameTagEqual(*left, *right, equal))
        equal = ValueOperations::elementsEqual(*left, *right);
    return branchTo(in[in->formLength - 1], equal != ((in[in->formSplit].a & 4) != 0), in->formLength);
}

// equalForm where the decode settled the operands: a shown slot, a plain
// constant of T's own tag, the CMPS and its jump. An int or lint slot
// compares as that form does, in its own width with the constant converted
// to it (one within the int's range where the slot is an int); any other
// goes that form's own way (a var parameter's pointer, a real).
template <typename T> std::int32_t ScriptMachine::equalSettledForm(const Decoded *in)
{
    const SettledBound<false> bound(*this);
    const std::int64_t at = settledAddress(in[0]);
    if (!bound.holds(at))
        return equalForm(in);
    const ScriptVariant &slot = settledAt(at);
    const std::int64_t constant = in[1].value->plainScalar<T>();
    const std::uint64_t key = slot.plainKey();
    bool equal = false;
    if (key == SVT_INT64)
        equal = slot.plainScalar<std::int64_t>() == constant;
    else if (key == SVT_INT32 && constant == static_cast<std::int32_t>(constant))
        equal = slot.plainScalar<std::int32_t>() == constant;
    else
        return equalForm(in);
    return branchTo(in[3], equal != ((in[2].a & 4) != 0), 4);
}

namespace {

// pick(std::integral_constant<Op>) for the comparison `op`; `none` for an
// operator that compares nothing. One switch for every form chosen by its
// comparison.
template <typename Pick, typename Result> Result withComparison(std::int32_t op, Pick pick, Result none)
{
    switch (op) {
    case OpLess: return pick(std::integral_constant<std::int32_t, OpLess>{});
    case OpGreater: return pick(std::integral_constant<std::int32_t, OpGreater>{});
    case OpLessEqual: return pick(std::integral_constant<std::int32_t, OpLessEqual>{});
    case OpGreaterEqual: return pick(std::integral_constant<std::int32_t, OpGreaterEqual>{});
    case OpEqual: return pick(std::integral_constant<std::int32_t, OpEqual>{});
    case OpNotEqual: return pick(std::integral_constant<std::int32_t, OpNotEqual>{});
    default: return none;
    }
}

} // namespace

// The direct form of a kind, for the BINOPs' type where it has one and the
// operator of a test or assignment of one BINOP (`op`, -1 for none); null
// where none applies.
ScriptMachine::DirectEntry ScriptMachine::directRunFor(std::int32_t form, std::int32_t type, bool binaryOnly,
                                                       std::int32_t op)
{
    // pick(T{}) gives the form's member for operation type T.
    auto typed = [type](auto pick) -> DirectEntry {
        switch (type) {
        case SVT_INT32: return pick(std::int32_t{});
        case SVT_UINT32: return pick(std::uint32_t{});
        case SVT_INT64: return pick(std::int64_t{});
        case SVT_UINT64: return pick(std::uint64_t{});
        case SVT_FLOAT64: return pick(double{});
        default: return {};
        }
    };
    switch (form) {
    case FormAssign:
        return typed([binaryOnly, op](auto t) -> DirectEntry {
            using T = decltype(t);
            if (!binaryOnly)
                return entry<&ScriptMachine::assignForm<T>>();
            switch (op) {
            case OpAdd: return entry<&ScriptMachine::assignBinaryForm<T, OpAdd>>();
            case OpSub: return entry<&ScriptMachine::assignBinaryForm<T, OpSub>>();
            default: return entry<&ScriptMachine::assignBinaryForm<T>>();
            }
        });
    case FormTest:
        return typed([binaryOnly, op](auto t) -> DirectEntry {
            using T = decltype(t);
            if (!binaryOnly)
                return entry<&ScriptMachine::testForm<T>>();
            return withComparison(
                op,
                [](auto o) -> DirectEntry {
                    return entry<&ScriptMachine::testBinaryForm<T, decltype(o)::value>>();
                },
                entry<&ScriptMachine::testBinaryForm<T>>());
        });
    case FormCopy: return entry<&ScriptMachine::copyForm>();
    case FormEqual: return entry<&ScriptMachine::equalForm>();
    case FormCall: return entry<&ScriptMachine::callForm>();
    case FormReturn: return entry<&ScriptMachine::returnForm>();
    case FormJump: return entry<&ScriptMachine::leanForm>(); // the closing jump of a loop
    case FormAppend: return entry<&ScriptMachine::appendForm>();
    default: return {};
    }
}

ScriptMachine::DirectEntry ScriptMachine::settledTestFor(std::int32_t type, std::int32_t op, bool constant)
{
    auto typed = [op, constant](auto t) -> DirectEntry {
        using T = decltype(t);
        // with(operator) gives the run of that comparison.
        auto with = [constant](auto o) -> DirectEntry {
            constexpr std::int32_t Op = decltype(o)::value;
            return constant ? entry<&ScriptMachine::testSettledForm<T, Op, true>>()
                            : entry<&ScriptMachine::testSettledForm<T, Op, false>>();
        };
        return withComparison(op, with, DirectEntry{});
    };
    switch (type) {
    case SVT_INT32: return typed(std::int32_t{});
    case SVT_INT64: return typed(std::int64_t{});
    default: return {};
    }
}

ScriptMachine::DirectEntry ScriptMachine::settledAssignFor(std::int32_t type, std::int32_t op, bool own,
                                                          bool constant)
{
    auto typed = [op, own, constant](auto t) -> DirectEntry {
        using T = decltype(t);
        auto with = [own, constant](auto o) -> DirectEntry {
            constexpr std::int32_t Op = decltype(o)::value;
            if (own)
                return constant ? entry<&ScriptMachine::assignSettledForm<T, Op, true, true>>()
                                : entry<&ScriptMachine::assignSettledForm<T, Op, true, false>>();
            return constant ? entry<&ScriptMachine::assignSettledForm<T, Op, false, true>>()
                            : entry<&ScriptMachine::assignSettledForm<T, Op, false, false>>();
        };
        if (op == OpAdd)
            return with(std::integral_constant<std::int32_t, OpAdd>{});
        if (op == OpSub)
            return with(std::integral_constant<std::int32_t, OpSub>{});
        return {};
    };
    switch (type) {
    case SVT_INT32: return typed(std::int32_t{});
    case SVT_INT64: return typed(std::int64_t{});
    default: return {};
    }
}

ScriptMachine::DirectEntry ScriptMachine::settledCopyFor(bool constant, bool returns)
{
    if (returns)
        return constant ? entry<&ScriptMachine::copySettledForm<true, true>>()
                        : entry<&ScriptMachine::copySettledForm<false, true>>();
    return constant ? entry<&ScriptMachine::copySettledForm<true>>() : entry<&ScriptMachine::copySettledForm<false>>();
}

ScriptMachine::DirectRun ScriptMachine::returningRun(DirectRun run)
{
    for (const bool constant : {false, true})
        if (run == settledCopyFor(constant).run)
            return settledCopyFor(constant, true).run;
    return run;
}

ScriptMachine::DirectEntry ScriptMachine::settledEqualFor(std::int32_t type)
{
    switch (type) {
    case SVT_INT32: return entry<&ScriptMachine::equalSettledForm<std::int32_t>>();
    case SVT_INT64: return entry<&ScriptMachine::equalSettledForm<std::int64_t>>();
    default: return {};
    }
}

ScriptMachine::DirectEntry ScriptMachine::settledRun(const Decoded *in) const
{
    // A slot of a level the display holds, its bound no exclusion.
    auto shown = [](const Decoded &d) {
        return d.op == REF && d.operandLength() == 1 && d.plainSlot && static_cast<std::uint32_t>(d.b) < displayLevels;
    };
    // A plain constant of `type` (any scalar type where -1).
    auto constant = [](const Decoded &d, std::int32_t type) {
        return d.op == PUSH && d.b == 1 && d.operandLength() == 1 && d.value && d.value->plainScalarValue() &&
               (type < 0 || d.value->type() == type);
    };
    const std::int32_t type = formTypeOf(*in);
    switch (formOf(*in)) {
    case FormTest:
        // REF, operand, BINOP, FJMP (the generator makes no TJMP).
        if (in->formLength == 4 && shown(in[0]) && (shown(in[1]) || constant(in[1], type)) && in[2].op == BINOP &&
            in[3].op == FJMP)
            return settledTestFor(type, in[2].a, in[1].op == PUSH);
        return {};
    case FormAssign:
        // REF x, REF y, operand, BINOP, MOVS.
        if (in->formLength == 5 && in->formSplit == 1 && shown(in[0]) && shown(in[1]) &&
            (shown(in[2]) || constant(in[2], type)) && in[3].op == BINOP)
            return settledAssignFor(type, in[3].a, in[1].a == in[0].a && in[1].b == in[0].b,
                                    in[2].op == PUSH);
        return {};
    case FormCopy:
        // REF x, operand, MOVS.
        if (in->formLength == 3 && in->formSplit == 1 && shown(in[0]) && (shown(in[1]) || constant(in[1], -1)))
            return settledCopyFor(in[1].op == PUSH);
        return {};
    case FormEqual:
        // REF, PUSH, CMPS of one pair, FJMP|TJMP.
        if (in->formLength == 4 && in->formSplit == 2 && shown(in[0]) && constant(in[1], -1) && in[2].op == CMPS &&
            in[2].b == 1)
            return settledEqualFor(in[1].value->type());
        return {};
    default: return {};
    }
}

// Finds the direct form at each instruction of freshly decoded code. Jumps
// may land inside a form: every instruction gets its own.
void ScriptMachine::decodeDirectForms()
{
    const std::size_t n = decoded_.size();
    auto opAt = [&](std::size_t i) { return i < n ? decoded_[i].op : -1; };
    auto pushOperand = [&](std::size_t i) { return opAt(i) == PUSH && decoded_[i].b == 1; };
    // Len(s) of a text slot as an operand of a test: the PUSH of its int32
    // result, REF s, DEREF, CALLX of one argument and one result. Only the
    // loop code reads it, while the function stays bound as Len.
    for (std::size_t i = 0; i + 3 < n; ++i) {
        Decoded &d = decoded_[i];
        const Decoded &text = decoded_[i + 1];
        const Decoded &call = decoded_[i + 3];
        if (pushOperand(i) && d.value && d.value->type() == SVT_INT32 && text.op == REF &&
            opAt(i + 2) == DEREF && decoded_[i + 2].a == 1 && call.op == CALLX && call.b == 1 && call.c == 1)
            d.textLength = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        Decoded &d = decoded_[i];
        if (d.op != REF)
            continue;
        if (opAt(i + 1) == ADDRF) {
            std::size_t k = i + 1;
            while (opAt(k) == ADDRF && k - i < 8)
                ++k;
            d.setRefLength(static_cast<std::int32_t>(k - i));
        } else if ((pushOperand(i + 1) || opAt(i + 1) == REF) && opAt(i + 2) == IDX) {
            d.setRefLength(3);
            // A field of a record element: a[i].x.
            while (opAt(i + static_cast<std::size_t>(d.operandLength())) == ADDRF && d.operandLength() < 8)
                d.setRefLength(d.refLength() + 1);
        }
        d.plainSlot = d.operandLength() == 1 && (d.c == -1 || d.c >= 1);
    }
    // An element whose index is a value of integer operations over single
    // slots, constants and elements (a[i + 1], a[i * n + j], a[c - w[i]],
    // t[(crc xor b) and 255]), and an element of an array of arrays, an
    // index and its IDX for each level (a[i][j], g[(i + 1) mod 48][j]):
    // only the loop code reads them, so the forms holding one are left to
    // the loops. Elements inside an index are found first. A character of
    // a text (t[i], t[j - 1]) is taken the same way.
    // The end of the index value from `j` on (its operands and BINOPs, its
    // type -1 where it has no BINOP), at the first instruction past it.
    auto indexValue = [&](std::size_t j, std::size_t i, std::int32_t &depth, std::int32_t &type) {
        depth = 0;
        type = -1;
        for (; j < n && j - i < static_cast<std::size_t>(maxFormLength); ++j) {
            const Decoded &e = decoded_[j];
            if (pushOperand(j) || (e.op == REF && e.operandLength() == 1 && opAt(j + 1) != ADDRF))
                ++depth;
            else if (e.op == REF && e.operandLength() >= 3 && opAt(j + 1) != ADDRF)
                ++depth, j += static_cast<std::size_t>(e.operandLength() - 1);
            else if (e.op == BINOP && depth >= 2 &&
                     (e.b == SVT_INT32 || e.b == SVT_UINT32 || e.b == SVT_INT64 || e.b == SVT_UINT64))
                // Integer operations of any widths and signedness: each
                // reads its operands in its own type, as registers holding
                // every integer extended from its own type give them.
                --depth, type = std::max(type, static_cast<std::int32_t>(e.b));
            else
                break;
        }
        return j;
    };
    for (std::size_t i = n; i-- > 0;) {
        Decoded &d = decoded_[i];
        if (d.op != REF || (d.operandLength() != 1 && !simpleElement(static_cast<std::int32_t>(i))) ||
            opAt(i + 1) == ADDRF)
            continue;
        std::int32_t depth = 0, type = -1;
        std::size_t j = indexValue(i + 1, i, depth, type);
        if (d.operandLength() == 1 && depth == 1 && opAt(j) == IDX_ST && j > i + 1 && d.plainSlot) {
            d.setRefLength(static_cast<std::int32_t>(j + 1 - i));
            continue;
        }
        // Each level's index, then its IDX.
        std::int32_t levels = 0;
        bool computed = false;
        std::size_t end = i + 1; // past the last level's IDX
        while (depth == 1 && opAt(j) == IDX && j - i < static_cast<std::size_t>(maxFormLength)) {
            // A lone character of a text or element of an array as the
            // index (c[s[i]], a[c[i]]) is read by the loop code as IDX
            // reads it, as computed indices are.
            const bool lone = (textCharOperand(static_cast<std::int32_t>(end)) ||
                               elementOperand(static_cast<std::int32_t>(end))) &&
                              j == end + static_cast<std::size_t>(decoded_[end].operandLength());
            computed = computed || type >= 0 || lone;
            ++levels;
            end = j + 1;
            j = indexValue(end, i, depth, type);
        }
        if (levels >= 2 || (computed && levels == 1)) {
            while (opAt(end) == ADDRF && end - i <= static_cast<std::size_t>(maxFormLength))
                ++end;
            d.setRefLength(static_cast<std::int32_t>(end - i));
        }
    }
    // The most slots the single steps of the operand at `i` stack: an
    // element's index takes one more than its instructions at most.
    // An element of an array of arrays stacks its pointer under each
    // level's index.
    std::function<std::int32_t(std::size_t)> operandPeak = [&](std::size_t i) -> std::int32_t {
        const Decoded &e = decoded_[i];
        if (textLengthOperand(static_cast<std::int32_t>(i)))
            return 2; // Len(s): its result and the text
        if (e.op != REF || e.operandLength() == 1 || opAt(i + 1) == ADDRF)
            return 1;
        if (simpleElement(static_cast<std::int32_t>(i)))
            return 2;
        std::int32_t depth = 1, peak = 1, levels = 0;
        const std::size_t end = i + static_cast<std::size_t>(e.operandLength());
        for (std::size_t k = i + 1; k < end;) {
            const Decoded &x = decoded_[k];
            if (x.op == REF) {
                peak = std::max(peak, depth++ + operandPeak(k));
                k += static_cast<std::size_t>(x.operandLength());
                continue;
            }
            if (x.op == PUSH)
                peak = std::max(peak, ++depth);
            else if (x.op == BINOP || x.op == IDX)
                --depth;
            levels += x.op == IDX ? 1 : 0;
            ++k;
        }
        // A computed index of one level or several counts what its
        // instructions push, not their number.
        return levels >= 1 && !textCharOperand(static_cast<std::int32_t>(i)) ? peak : e.operandLength();
    };
    auto logicalOperation = [](const Decoded &e) {
        return e.b == SVT_BOOL && (e.a == OpLogicalAnd || e.a == OpLogicalOr);
    };
    // The operands and BINOPs of one type from `from` on.
    struct Value
    {
        std::size_t end = 0;
        std::int32_t depth = 0, peak = 0, binops = 0, type = -1, items = 0;
        bool lastIsOperandAfterBinop = false;
        std::size_t left = 0, right = 0; // where the last two operands start
        bool mixed = false;
        bool logical = false; // it joins truths with a bool and/or, or compares values (CMPS)
        std::int32_t compares = 0;
        // A 64-bit integer operation taking the form's 32-bit integers:
        // only the loop code, whose registers hold every integer extended
        // to 64 bits, runs that.
        std::int32_t wide = -1;
        std::int32_t unops = 0;
    };
    auto scan = [&](std::size_t from) {
        Value v;
        std::size_t j = from;
        std::int32_t before = -1; // the op before the last item
        std::int32_t last = -1;
        // What each value on the stack is, for the CMPS that takes it: a
        // lone slot or element (CMPS reads it through its pointer), another
        // lone operand, or a computed value.
        enum Item : std::uint8_t { LoneSlot, LoneValue, Computed };
        Item items[maxFormLength + 1] = {};
        auto computed = [&] {
            if (v.depth >= 1)
                items[v.depth - 1] = Computed;
        };
        // A CMPS of the two values on top. Its flags say which side it
        // reads through a pointer: they must agree with the sides. Two lone
        // operands are compared as their slots are (c = 99); a CMPS that a
        // jump takes after a value of integers compared with a constant
        // stays the end of its test (FormCompare).
        auto comparable = [&](const Decoded &e, std::size_t at) {
            const Item l = items[v.depth - 2], r = items[v.depth - 1];
            const bool closes = opAt(at + 1) == FJMP || opAt(at + 1) == TJMP;
            if (l != Computed && r != Computed)
                return last == PUSH && before == PUSH && (opAt(v.left) == REF || decoded_[v.left].operandLength() > 1) &&
                       (opAt(v.right) == REF || decoded_[v.right].operandLength() == 1) && !closes;
            const bool settled = closes && e.a == 0 && v.depth == 2 && last == PUSH && before == BINOP && !v.mixed &&
                                 !v.logical && (v.type == SVT_INT32 || v.type == SVT_INT64);
            return (e.a & ~7) == 0 && ((e.a & 1) != 0) == (l == LoneSlot) && ((e.a & 2) != 0) == (r == LoneSlot) &&
                   !settled;
        };
        // A value deeper than a form holds is no form's: the scan stops
        // there, not at the end of a long row of pushes.
        while (j < n && j - from < static_cast<std::size_t>(maxFormLength) && v.peak <= maxFormDepth) {
            const Decoded &e = decoded_[j];
            if (pushOperand(j) || e.op == REF) {
                const std::int32_t length = e.operandLength();
                items[v.depth] = e.op == REF ? LoneSlot : LoneValue;
                v.peak = std::max(v.peak, v.depth + operandPeak(j));
                ++v.depth;
                v.left = v.right;
                v.right = j;
                before = last;
                last = PUSH;
                ++v.items;
                j += static_cast<std::size_t>(length);
            } else if (e.op == BINOP && v.depth >= 2 && logicalOperation(e)) {
                // The truths of two comparisons joined: (i < n) and (k = 0).
                --v.depth;
                computed();
                ++v.binops;
                v.logical = true;
                before = last;
                last = e.op;
                ++v.items;
                ++j;
            } else if (e.op == CMPS && e.b == 1 && v.depth >= 2 && comparable(e, j)) {
                // Any two values compared, in a test, a joined truth or a
                // truth assigned: (c = 99) or (c = 103), d * d <> m,
                // f := (i + j) mod 7 = 0.
                --v.depth;
                computed();
                ++v.compares;
                v.logical = true;
                before = last;
                last = e.op;
                ++v.items;
                ++j;
            } else if (e.op == UNOP && e.a == UnNot && e.b == SVT_BOOL && v.depth >= 1) {
                // A negated truth: not f[i] and not g[i].
                computed();
                v.logical = true;
                before = last;
                last = e.op;
                ++v.items;
                ++j;
            } else if ((e.op == UNOP && e.a == UnMinus && v.depth >= 1) || (e.op == BINOP && v.depth >= 2)) {
                // A BINOP, or a negation, of the typed operations. One
                // integer type may mix with doubles: the integer one is the
                // form's type then.
                if (v.wide < 0 && typedOperation(v.type) && v.type != SVT_FLOAT64 && !wideInteger(v.type) &&
                    wideInteger(e.b)) {
                    v.wide = e.b;
                } else if (v.wide < 0 && wideInteger(v.type) && typedOperation(e.b) && e.b != SVT_FLOAT64 &&
                           !wideInteger(e.b)) {
                    // A 32-bit operation after 64-bit ones, on values of
                    // its own (the other side of a comparison): the 32-bit
                    // type is the form's all the same. widensOnly makes
                    // sure no 64-bit value goes into it.
                    v.wide = v.type;
                    v.type = e.b;
                    v.mixed = true;
                }
                if (!typedOperation(e.b) ||
                    !(v.type < 0 || e.b == v.type || e.b == v.wide || e.b == SVT_FLOAT64 || v.type == SVT_FLOAT64) ||
                    (v.mixed && e.b != SVT_FLOAT64 && e.b != v.type && e.b != v.wide))
                    break;
                if (v.type >= 0 && e.b != v.type)
                    v.mixed = true;
                if (v.type < 0 || v.type == SVT_FLOAT64)
                    v.type = e.b;
                if (e.op == BINOP) {
                    --v.depth;
                    ++v.binops;
                } else {
                    ++v.unops;
                }
                computed();
                before = last;
                last = e.op;
                ++v.items;
                ++j;
            } else {
                break;
            }
        }
        v.end = j;
        v.lastIsOperandAfterBinop = last == PUSH && before == BINOP;
        return v;
    };
    // A mixed value never takes a double into an integer operation, nor a
    // 64-bit integer into a 32-bit one: that would truncate, which the held
    // forms do not do.
    auto narrows = [](std::int32_t from, std::int32_t to) {
        return (from == SVT_FLOAT64 && to != SVT_FLOAT64) || (wideInteger(from) && !wideInteger(to) && to != SVT_FLOAT64);
    };
    auto widensOnly = [&](std::size_t from, std::size_t end) {
        std::vector<std::int32_t> types;
        for (std::size_t j = from; j < end;) {
            const Decoded &e = decoded_[j];
            if (e.op == UNOP) {
                if (narrows(types.back(), e.b))
                    return false;
                types.back() = e.b;
                ++j;
                continue;
            }
            if (e.op == CMPS) {
                types.pop_back();
                types.back() = -1;
                ++j;
                continue;
            }
            if (e.op != BINOP) {
                types.push_back(-1);
                j += static_cast<std::size_t>(e.operandLength());
                continue;
            }
            for (int k = 0; k < 2; ++k) {
                if (narrows(types.back(), e.b) && !logicalOperation(e))
                    return false;
                types.pop_back();
            }
            types.push_back(e.b);
            ++j;
        }
        return true;
    };
    // A conditional jump that lands inside the program: the test forms
    // branch without checking; one outside is left to the jump's own step.
    const auto landsInside = [&](std::size_t i) {
        const std::int64_t target = static_cast<std::int64_t>(i) + decoded_[i].a;
        return target >= 0 && target <= static_cast<std::int64_t>(n);
    };
    auto jumpAt = [&](std::size_t i) { return (opAt(i) == FJMP || opAt(i) == TJMP) && landsInside(i); };
    std::vector<bool> jumpTarget(n + 1, false);
    // Where a CALLX comes before the next statement's end: only there can
    // a value calling functions start, which spares most starts the scan.
    std::vector<bool> callAhead(n + 1, false);
    for (std::size_t i = n; i-- > 0;)
        callAhead[i] = opAt(i) == CALLX ||
                       (opAt(i) != MOVS && opAt(i) != FJMP && opAt(i) != TJMP && opAt(i) != JMP && callAhead[i + 1]);
    for (std::size_t i = 0; i < n; ++i) {
        if ((opAt(i) == JMP || jumpAt(i)) && landsInside(i))
            jumpTarget[static_cast<std::size_t>(static_cast<std::int64_t>(i) + decoded_[i].a)] = true;
    }
    // Whether in[from..end) holds an element only the loop code reads.
    // An append reads a character at a single index itself.
    auto lengthIn = [&](std::size_t from, std::size_t end) {
        for (std::size_t j = from; j < end; ++j)
            if (textLengthOperand(static_cast<std::int32_t>(j)))
                return true;
        return false;
    };
    auto computedOperand = [&](std::size_t from, std::size_t end, bool append) {
        for (std::size_t j = from; j < end; ++j)
            if (opAt(j) == REF && decoded_[j].operandLength() >= 3 && opAt(j + 1) != ADDRF &&
                !simpleElement(static_cast<std::int32_t>(j)) && !(append && decoded_[j].operandLength() == 3 && opAt(j + 2) == IDX_ST))
                return true;
        return lengthIn(from, end);
    };
    for (std::size_t i = 0; i < n; ++i) {
        Decoded &d = decoded_[i];
        std::int32_t form = FormNone;
        std::size_t end = i;
        std::int32_t split = 0, depth = 1, type = -1;
        bool binaryOnly = false; // the value is two operands and one BINOP
        bool mixed = false;
        bool logical = false; // a test only the loop code runs
        bool widening = false; // a value only the loop code computes
        const std::int32_t targetDepth = operandPeak(i);
        if (d.op == REF) {
            const std::size_t at = i + static_cast<std::size_t>(d.operandLength());
            split = d.operandLength();
            if (opAt(at) == UNOP && opAt(at + 1) == POP && decoded_[at + 1].a == 1) {
                form = FormStep;
                end = at + 2;
                depth = targetDepth;
            } else {
                const Value v = scan(at);
                const Decoded *movs = v.end < n ? &decoded_[v.end] : nullptr;
                const bool oneOperand = movs && v.end - at == static_cast<std::size_t>(decoded_[at].operandLength());
                // A slot copied from a slot moves through two pointers.
                const std::int32_t flags = oneOperand && opAt(at) == REF ? 3 : 1;
                if (v.depth == 1 && movs && movs->op == MOVS && movs->a == flags && movs->b == 1 &&
                    v.peak + 1 <= maxFormDepth) {
                    form = v.binops + v.unops + v.compares || v.logical ? FormAssign : oneOperand ? FormCopy : FormNone;
                    end = v.end + 1;
                    depth = std::max(targetDepth, v.peak + 1);
                    type = v.type;
                    binaryOnly = v.binops == 1 && v.items == 3;
                    mixed = v.mixed;
                    widening = v.wide >= 0;
                    // A value with Len(s) is a call statement (findCall).
                    // A truth joined or compared only the loop code
                    // computes.
                    if ((mixed && !widensOnly(at, v.end)) || lengthIn(at, v.end))
                        form = FormNone;
                    else
                        logical = v.logical;
                }
            }
        }
        const std::size_t afterOperand = i + static_cast<std::size_t>(d.op == REF ? d.operandLength() : 1);
        if (form == FormNone && (d.op == REF || pushOperand(i)) && opAt(afterOperand) == UNOP &&
            decoded_[afterOperand].a == UnNot && decoded_[afterOperand].b == SVT_BOOL && jumpAt(afterOperand + 1)) {
            // while not done
            form = FormTruth;
            split = static_cast<std::int32_t>(afterOperand - i);
            end = afterOperand + 2;
            depth = operandPeak(i);
        }
        if (form == FormNone && (d.op == REF || d.operandLength() > 1)) {
            // One slot, or Len(s), compared with one operand.
            const std::size_t right = i + static_cast<std::size_t>(d.operandLength());
            const std::size_t cmps = right + (opAt(right) == REF ? static_cast<std::size_t>(decoded_[right].operandLength())
                                                                  : pushOperand(right) ? 1 : n);
            if (cmps < n && opAt(cmps) == CMPS && decoded_[cmps].b == 1 && jumpAt(cmps + 1)) {
                form = FormEqual;
                split = static_cast<std::int32_t>(cmps - i);
                end = cmps + 2;
                depth = 3;
            }
        }
        if (form == FormNone) {
            const Value v = scan(i);
            split = 0;
            depth = v.peak;
            type = v.type;
            end = v.end + 1;
            if (v.peak > maxFormDepth || v.end == i)
                end = i;
            else if (v.depth == 1 && jumpAt(v.end) && (!v.mixed || widensOnly(i, v.end))) {
                form = v.binops ? FormTest : v.unops ? FormNone : FormTruth;
                binaryOnly = v.binops == 1 && v.items == 3;
                mixed = v.mixed;
                logical = v.logical;
                widening = v.wide >= 0;
            }
            else if (!v.mixed && !v.logical && v.depth == 2 && opAt(v.end) == CMPS && decoded_[v.end].a == 0 && decoded_[v.end].b == 1 &&
                     jumpAt(v.end + 1) && v.lastIsOperandAfterBinop && (type == SVT_INT32 || type == SVT_INT64)) {
                form = FormCompare;
                split = static_cast<std::int32_t>(v.end - i);
                end = v.end + 2;
            }
        }
        if (form == FormNone && d.op == REF && d.operandLength() == 1 && opAt(i + 1) == REF &&
            decoded_[i + 1].operandLength() == 1 && decoded_[i + 1].a == d.a && decoded_[i + 1].b == d.b &&
            decoded_[i + 1].c == d.c) {
            // x := x + y + ...: texts appended to x.
            std::size_t j = i + 2;
            depth = 2;
            while (j - i < static_cast<std::size_t>(maxFormLength) && (opAt(j) == REF || pushOperand(j))) {
                const std::size_t binop = j + (opAt(j) == REF ? static_cast<std::size_t>(decoded_[j].operandLength()) : 1);
                if (opAt(binop) != BINOP || decoded_[binop].a != OpAdd || decoded_[binop].b != SVT_STRING)
                    break;
                depth = std::max(depth, 2 + operandPeak(j));
                j = binop + 1;
            }
            if (j > i + 2 && opAt(j) == MOVS && decoded_[j].a == 1 && decoded_[j].b == 1) {
                form = FormAppend;
                split = 2;
                end = j + 1;
            }
        }
        std::vector<std::int32_t> resultPushes;
        const std::int32_t valueCalls =
            form == FormNone && callAhead[i] ? findValueCalls(static_cast<std::int32_t>(i), &resultPushes) : 0;
        const std::size_t callsEnd = i + static_cast<std::size_t>(valueCalls);
        const bool callsTest = valueCalls > 0 && (opAt(callsEnd - 1) == FJMP || opAt(callsEnd - 1) == TJMP);
        if (valueCalls > 0 && (!callsTest || jumpAt(callsEnd - 1))) {
            form = FormRealCalls;
            // A test has no target.
            split = callsTest ? 0 : d.operandLength();
            end = i + static_cast<std::size_t>(valueCalls);
            type = SVT_FLOAT64;
            // Room for the pushes however deep the value stacks them.
            depth = maxFormDepth + 2;
            for (const std::int32_t at : resultPushes)
                decoded_[static_cast<std::size_t>(at)].callResult = true;
        }
        const bool plainCall = d.op == CALL && d.b >= 0 && d.c >= 0 && d.a >= 0 && d.a <= codeSize_;
        if (form == FormNone && (d.op == JMP || plainCall || d.op == RET)) {
            form = d.op == JMP ? FormJump : d.op == CALL ? FormCall : FormReturn;
            end = i + 1;
            depth = 0;
        }
        if (form == FormNone)
            continue;
        d.formLength = static_cast<std::int32_t>(end - i);
        // A JMP that other jumps go to stays a form of its own, so that the
        // loop code can branch to it; so does one that leaves the program,
        // which its own step reports.
        d.jumpAfter = (form == FormAssign || form == FormCopy || form == FormStep || form == FormAppend) && opAt(end) == JMP &&
                      !jumpTarget[end] && landsInside(end);
        d.formDepth = depth;
        d.formSplit = split;
        d.direct = directRunFor(form, type, binaryOnly,
                                binaryOnly && (form == FormTest || form == FormAssign) ? decoded_[end - 2].a : -1)
                       .run;
        // A test or a value of truths only has no type, and a test of one truth, a
        // case label, a value calling functions of one real and an
        // increment have no run of their own: the loop code runs them.
        // A form whose last instruction cannot hold its marks is none.
        if ((!d.direct && !(logical && (form == FormTest || form == FormAssign)) && form != FormTruth &&
             form != FormCompare && form != FormRealCalls && form != FormStep) ||
            !setFormMarks(d, form, type >= 0 && type <= SVT_UNDEFINED ? type : -1, mixed)) {
            d.formLength = 0;
            d.direct = nullptr;
        } else if (mixed || logical || widening || computedOperand(i, end, form == FormAppend)) {
            d.direct = nullptr;
        } else if (const DirectRun run = settledRun(&d).run) {
            d.direct = run;
        }
    }
}
