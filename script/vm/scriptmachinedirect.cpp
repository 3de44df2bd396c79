// The typed direct forms of the fused runs: a whole assignment, loop test or
// increment on scalar frame slots in one go, chosen when the code is decoded.

#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/plainarithmetic.h"
#include "script/vm/scriptmachine.h"

#include <type_traits>

namespace {

[[gnu::always_inline]] inline bool scalarSlot(const ScriptVariant &v) { return v.type() <= SVT_UINT64; }

template <typename T> constexpr ScriptVariantType tagOf()
{
    if constexpr (std::is_same<T, std::int32_t>::value)
        return SVT_INT32;
    else if constexpr (std::is_same<T, std::uint32_t>::value)
        return SVT_UINT32;
    else if constexpr (std::is_same<T, std::int64_t>::value)
        return SVT_INT64;
    else if constexpr (std::is_same<T, std::uint64_t>::value)
        return SVT_UINT64;
    else
        return SVT_FLOAT64;
}

// BINOP's plain form for operation type T on operands already read through
// their pointers; false, nothing written, where the plain form declines.
template <typename T>
[[gnu::always_inline]] inline bool binaryTyped(std::int32_t op, const ScriptVariant &l, const ScriptVariant &r,
                                               ScriptVariant &out)
{
    using namespace plainarithmetic;
    constexpr ScriptVariantType tag = tagOf<T>();
    T a, b;
    if (!readPlainAs(r, tag, b) || !readPlainAs(l, tag, a))
        return false;
    if constexpr (std::is_floating_point<T>::value) {
        floatCompute<T>(op, a, b, PlainStore{out, tag});
    } else {
        if (b == 0 && (op == OpMod || op == OpIntDiv || op == OpDiv))
            return false;
        intCompute<T>(op, a, b, PlainStore{out, tag});
    }
    return true;
}

} // namespace

// A REF or PUSH operand of a fused run read where it stands: a REF to a
// scalar slot below the first pushed slot (so no push of the run can be
// its target), or a PUSH of one scalar value. The REF's dead slot must
// own nothing, as its plain form requires.
struct ScriptMachine::DirectOperand
{
    const ScriptVariant *value = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t maxOffset = 0;
};

[[gnu::always_inline]] inline bool ScriptMachine::directOperand(const Decoded &in, std::int64_t below,
                                                                const ScriptVariant &dead, DirectOperand &out)
{
    if (in.op == PUSH) {
        if (in.b != 1 || !scalarSlot(*in.value))
            return false;
        out.value = in.value;
        return true;
    }
    const std::int64_t address = refAddress(in);
    if (address < 0 || address >= below || !dead.ownsNothing())
        return false;
    out.offset = static_cast<std::uint32_t>(address);
    out.maxOffset = refMaxOffset(in, out.offset);
    out.value = &stack_[out.offset];
    return out.offset <= out.maxOffset && scalarSlot(*out.value);
}

// What the operand's own step leaves in its (dead) slot.
[[gnu::always_inline]] inline void ScriptMachine::placeOperand(const Decoded &in, const DirectOperand &o,
                                                               ScriptVariant &slot)
{
    if (in.op == PUSH)
        slot = *in.value;
    else
        slot.setPlainPointer(&stack_, o.offset, o.maxOffset);
}

// REF x, REF y, REF|PUSH z, BINOP, MOVS: x := y op z, the BINOP's type T.
template <typename T> [[gnu::flatten]] std::int32_t ScriptMachine::assignDirect(const Decoded *in)
{
    const std::int64_t t = top_;
    if (t + 3 > static_cast<std::int64_t>(stack_.size()) || t + 3 > maxStackSlots || in[4].a != 1 || in[4].b != 1)
        return 0;
    ScriptVariant *slots = stack_.data();
    DirectOperand x, y, z;
    if (!directOperand(in[0], t, slots[t], x) || !directOperand(in[1], t, slots[t + 1], y) ||
        !directOperand(in[2], t, slots[t + 2], z))
        return 0;
    ScriptVariant &target = slots[x.offset];
    ScriptVariant &result = slots[t + 1];
    if (!target.ownsNothing() || !binaryTyped<T>(in[3].a, *y.value, *z.value, result))
        return 0;
    placeOperand(in[0], x, slots[t]);
    placeOperand(in[2], z, slots[t + 2]);
    top_ = static_cast<std::int32_t>(t + 2);
    pc_ += 4;
    if (!plainarithmetic::assignPlain(target, result))
        return 4;
    top_ = static_cast<std::int32_t>(t);
    ++pc_;
    return 5;
}

// REF x, then REF|PUSH operands and BINOPs of type T making one value,
// then MOVS: x := any expression of those (the decode checked the shape).
// Each instruction does what its plain form does, in order; where one
// declines, the run ends before it with the machine as it stands.
template <typename T> [[gnu::flatten]] std::int32_t ScriptMachine::exprDirect(const Decoded *in)
{
    const std::int64_t t = top_;
    const std::int32_t n = in->exprLength;
    if (t + in->exprDepth > static_cast<std::int64_t>(stack_.size()) || t + in->exprDepth > maxStackSlots)
        return 0;
    ScriptVariant *slots = stack_.data();
    DirectOperand x;
    if (!directOperand(in[0], t, slots[t], x))
        return 0;
    placeOperand(in[0], x, slots[t]);
    // The value each slot above the target's pointer stands for.
    const ScriptVariant *operands[maxExprDepth];
    std::int64_t top = t + 1;
    std::int32_t k = 1;
    for (; k < n - 1; ++k) {
        const Decoded &d = in[k];
        if (d.op == BINOP) {
            ScriptVariant &left = slots[top - 2];
            if (!binaryTyped<T>(d.a, *operands[top - 2 - t], *operands[top - 1 - t], left))
                break;
            operands[top - 2 - t] = &left;
            --top;
            continue;
        }
        DirectOperand o;
        if (!directOperand(d, t, slots[top], o) || (d.op == PUSH && !o.value->ownsNothing()))
            break;
        placeOperand(d, o, slots[top]);
        operands[top - t] = o.value;
        ++top;
    }
    if (k == n - 1 && plainarithmetic::assignPlain(slots[x.offset], slots[top - 1])) {
        top -= 2;
        ++k;
    }
    top_ = static_cast<std::int32_t>(top);
    pc_ += k;
    return k;
}

// REF y, REF|PUSH z, BINOP, FJMP|TJMP: a loop or branch test.
template <typename T> [[gnu::flatten]] std::int32_t ScriptMachine::testDirect(const Decoded *in)
{
    const std::int64_t t = top_;
    if (t + 2 > static_cast<std::int64_t>(stack_.size()) || t + 2 > maxStackSlots)
        return 0;
    ScriptVariant *slots = stack_.data();
    DirectOperand y, z;
    if (!directOperand(in[0], t, slots[t], y) || !directOperand(in[1], t, slots[t + 1], z))
        return 0;
    ScriptVariant &result = slots[t];
    if (!binaryTyped<T>(in[2].a, *y.value, *z.value, result))
        return 0;
    placeOperand(in[1], z, slots[t + 1]);
    top_ = static_cast<std::int32_t>(t + 1);
    pc_ += 3;
    if (result.type() != SVT_BOOL)
        return 3;
    const bool jump = result.plainScalar<bool>() == (in[3].op == TJMP);
    const std::int64_t target = jump ? static_cast<std::int64_t>(pc_) + in[3].a : pc_ + 1;
    if (target < 0 || target > static_cast<std::int64_t>(decoded_.size()))
        return 3;
    top_ = static_cast<std::int32_t>(t);
    pc_ = static_cast<std::int32_t>(target);
    return 4;
}

// REF x, UNOP, POP: x++ as a statement.
[[gnu::flatten]] std::int32_t ScriptMachine::stepDirect(const Decoded *in)
{
    const std::int64_t t = top_;
    if (t + 1 > static_cast<std::int64_t>(stack_.size()) || t + 1 > maxStackSlots || in[2].a != 1)
        return 0;
    ScriptVariant *slots = stack_.data();
    DirectOperand x;
    if (!directOperand(in[0], t, slots[t], x))
        return 0;
    ScriptVariant &target = slots[x.offset];
    if (!plainarithmetic::stepPlain(in[1].a, in[1].b, target))
        return 0;
    placeOperand(in[0], x, slots[t]);
    pc_ += 3;
    return 3;
}

// The direct form of the fused run at `d`, by the run's kind and the type of
// its BINOP; null where none applies.
ScriptMachine::DirectRun ScriptMachine::directRunFor(const Decoded *d)
{
    auto typed = [](std::int32_t type, DirectRun i32, DirectRun u32, DirectRun i64, DirectRun u64,
                    DirectRun f64) -> DirectRun {
        switch (type) {
        case SVT_INT32: return i32;
        case SVT_UINT32: return u32;
        case SVT_INT64: return i64;
        case SVT_UINT64: return u64;
        case SVT_FLOAT64: return f64;
        default: return nullptr;
        }
    };
    if (d->exprLength)
        return typed(d->exprType, &ScriptMachine::exprDirect<std::int32_t>, &ScriptMachine::exprDirect<std::uint32_t>,
                     &ScriptMachine::exprDirect<std::int64_t>, &ScriptMachine::exprDirect<std::uint64_t>,
                     &ScriptMachine::exprDirect<double>);
    switch (d->fused) {
    case FusedAssign:
        return typed(d[3].b, &ScriptMachine::assignDirect<std::int32_t>, &ScriptMachine::assignDirect<std::uint32_t>,
                     &ScriptMachine::assignDirect<std::int64_t>, &ScriptMachine::assignDirect<std::uint64_t>,
                     &ScriptMachine::assignDirect<double>);
    case FusedTest:
        return typed(d[2].b, &ScriptMachine::testDirect<std::int32_t>, &ScriptMachine::testDirect<std::uint32_t>,
                     &ScriptMachine::testDirect<std::int64_t>, &ScriptMachine::testDirect<std::uint64_t>,
                     &ScriptMachine::testDirect<double>);
    case FusedStep: return &ScriptMachine::stepDirect;
    default: return d->op == JMP ? &ScriptMachine::jumpDirect : nullptr;
    }
}
