#pragma once

// The integer and float arithmetic of the value operations, and their plain
// forms for the script machine's inner loop: scalar operands held in a slot
// or one pointer away, results stored with plain stores into slots that own
// nothing. Each plain form gives exactly what ValueOperations gives, or
// false with nothing changed when the general form must run.

#include "core/values/scriptvariant.h"
#include "script/vm/heldvalue.h"
#include "script/vm/operatorcode.h"
#include "script/vm/valueoperations.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace plainarithmetic {

// Integers compute in a width of at least 32 bits (8- and 16-bit operands
// widened by their signedness) and in its unsigned form, so that every
// overflow wraps instead of being undefined; the result is cut back to T.
template <typename T> struct Wide
{
    using W = std::conditional_t<(sizeof(T) < 4), std::conditional_t<std::is_signed<T>::value, std::int32_t, std::uint32_t>, T>;
    using U = std::make_unsigned_t<W>;
};

[[noreturn]] inline void divisionByZero() { throw std::domain_error("division by zero"); }

// a + b or a - b, wrapping in T's width.
template <typename T> T addOrSub(bool add, T a, T b)
{
    using U = typename Wide<T>::U;
    return static_cast<T>(add ? U(a) + U(b) : U(a) - U(b));
}

template <typename T> T intShift(bool left, T a, T b)
{
    using W = typename Wide<T>::W;
    using U = typename Wide<T>::U;
    const W wa = a;
    const U ua = static_cast<U>(wa);
    if (sizeof(T) == 8) {
        const unsigned count = static_cast<std::uint32_t>(static_cast<std::uint64_t>(b)) & 0xffu;
        if (count >= 64) {
            if (left || !std::is_signed<T>::value)
                return 0;
            return wa < 0 ? static_cast<T>(-1) : 0;
        }
        if (left)
            return static_cast<T>(ua << count);
        return static_cast<T>(wa >> count); // arithmetic for signed (gcc, clang)
    }
    const unsigned count = static_cast<std::uint32_t>(static_cast<U>(static_cast<W>(b))) & 31u;
    if (left)
        return static_cast<T>(ua << count);
    return static_cast<T>(wa >> count);
}

// The same for a result slot that owns nothing: plain stores.
struct PlainStore
{
    ScriptVariant &out;
    ScriptVariantType tag;
    template <typename T> void value(T v)
    {
        out.setPlainScalar(v, tag);
        out.setChanged(false);
    }
    void truth(bool v)
    {
        out.setPlainScalar(v, SVT_BOOL);
        out.setChanged(false);
    }
};

// The logical operators and comparisons, alike for integers and floats
// (float equality is approximate); false for the other operators.
template <typename T, typename Store> bool truthOperation(std::int32_t op, const T a, const T b, Store &store)
{
    auto equal = [&] {
        if constexpr (std::is_floating_point<T>::value)
            return ValueOperations::approximatelyEqual(a, b);
        else
            return a == b;
    };
    switch (op) {
    case OpLogicalAnd: store.truth(a != 0 && b != 0); return true;
    case OpLogicalOr: store.truth(a != 0 || b != 0); return true;
    case OpLess: store.truth(a < b); return true;
    case OpGreater: store.truth(a > b); return true;
    case OpLessEqual: store.truth(a <= b); return true;
    case OpGreaterEqual: store.truth(a >= b); return true;
    case OpEqual: store.truth(equal()); return true;
    case OpNotEqual: store.truth(!equal()); return true;
    default: return false;
    }
}

template <typename T, typename Store> void intCompute(std::int32_t op, const T a, const T b, Store &&store)
{
    using W = typename Wide<T>::W;
    using U = typename Wide<T>::U;
    const W wa = a, wb = b;
    const U ua = static_cast<U>(wa), ub = static_cast<U>(wb);
    auto put = [&](U v) { store.value(static_cast<T>(v)); };
    switch (op) {
    case OpAdd: put(ua + ub); return;
    case OpSub: put(ua - ub); return;
    case OpMul: put(ua * ub); return;
    case OpMod:
    case OpIntDiv:
    case OpDiv:
        if (wb == 0)
            divisionByZero();
        if (std::is_signed<W>::value && wb == static_cast<W>(-1)) {
            // The most negative value divided by -1 wraps to itself.
            put(op == OpMod ? U(0) : static_cast<U>(U(0) - ua));
            return;
        }
        put(static_cast<U>(op == OpMod ? wa % wb : wa / wb));
        return;
    case OpBitAnd: put(ua & ub); return;
    case OpBitOr: put(ua | ub); return;
    case OpBitXor: put(ua ^ ub); return;
    case OpShl: store.value(intShift<T>(true, a, b)); return;
    case OpShr: store.value(intShift<T>(false, a, b)); return;
    default:
        if (!truthOperation(op, a, b, store))
            put(0);
        return;
    }
}

template <typename T, typename Store> void floatCompute(std::int32_t op, const T a, const T b, Store &&store)
{
    auto put = [&](T v) { store.value(v); };
    switch (op) {
    case OpAdd: put(a + b); return;
    case OpSub: put(a - b); return;
    case OpMul: put(a * b); return;
    case OpIntDiv: put(std::trunc(a / b)); return;
    case OpDiv: put(a / b); return;
    default:
        if (!truthOperation(op, a, b, store))
            put(0);
        return;
    }
}

// A scalar operand as a read would find it: the value itself or the value
// one pointer away; null when the general read must decide.
inline const ScriptVariant *plainOperand(const ScriptVariant &v)
{
    if (v.type() <= SVT_UINT64)
        return &v;
    const ScriptVariant *t = v.directTarget();
    return t && t->type() <= SVT_UINT64 ? t : nullptr;
}

// v read as T the way the conversions do, for T among the 32- and 64-bit
// integers and double; false for the reads those leave to the general path
// (a float into an integer saturates).
template <typename T> inline bool readPlain(const ScriptVariant &v, T &out)
{
    switch (v.type()) {
    case SVT_BOOL: out = static_cast<T>(v.plainScalar<bool>() ? 1 : 0); return true;
    case SVT_INT8: out = static_cast<T>(v.plainScalar<std::int8_t>()); return true;
    case SVT_UINT8: out = static_cast<T>(v.plainScalar<std::uint8_t>()); return true;
    case SVT_INT16: out = static_cast<T>(v.plainScalar<std::int16_t>()); return true;
    case SVT_UINT16: out = static_cast<T>(v.plainScalar<std::uint16_t>()); return true;
    case SVT_INT32: out = static_cast<T>(v.plainScalar<std::int32_t>()); return true;
    case SVT_UINT32: out = static_cast<T>(v.plainScalar<std::uint32_t>()); return true;
    case SVT_INT64: out = static_cast<T>(v.plainScalar<std::int64_t>()); return true;
    case SVT_UINT64: out = static_cast<T>(v.plainScalar<std::uint64_t>()); return true;
    case SVT_FLOAT32:
        if constexpr (!std::is_floating_point<T>::value)
            return false;
        out = static_cast<T>(v.plainScalar<float>());
        return true;
    case SVT_FLOAT64:
        if constexpr (!std::is_floating_point<T>::value)
            return false;
        out = static_cast<T>(v.plainScalar<double>());
        return true;
    default: return false;
    }
}

// readPlain for a value of the operation's own tag first, the common case.
template <typename T> inline bool readPlainAs(const ScriptVariant &v, ScriptVariantType tag, T &out)
{
    if (v.type() == tag) {
        out = v.plainScalar<T>();
        return true;
    }
    // An int counter in a wider operation: the next most common case.
    if (v.type() == SVT_INT32) {
        out = static_cast<T>(v.plainScalar<std::int32_t>());
        return true;
    }
    // A lint, as literals and an int parameter given one are.
    if (v.type() == SVT_INT64) {
        out = static_cast<T>(v.plainScalar<std::int64_t>());
        return true;
    }
    return readPlain(v, out);
}

template <typename T>
inline bool binaryPlainAs(std::int32_t op, ScriptVariantType tag, const ScriptVariant &l, const ScriptVariant &r,
                          ScriptVariant &out)
{
    T a, b;
    if (!readPlainAs(r, tag, b) || !readPlainAs(l, tag, a))
        return false;
    // Division by zero is left to the general form, which reports it: a
    // plain form never throws, so a lean form is never cut short unseen.
    if constexpr (!std::is_floating_point<T>::value)
        if (b == 0 && (op == OpMod || op == OpIntDiv || op == OpDiv))
            return false;
    if constexpr (std::is_floating_point<T>::value)
        floatCompute<T>(op, a, b, PlainStore{out, tag});
    else
        intCompute<T>(op, a, b, PlainStore{out, tag});
    return true;
}

inline bool binaryPlain(std::int32_t op, std::int32_t type, ScriptVariant &left, const ScriptVariant &right)
{
    if (!left.ownsNothing())
        return false;
    const ScriptVariant *l = plainOperand(left);
    const ScriptVariant *r = plainOperand(right);
    if (!l || !r)
        return false;
    switch (type) {
    case SVT_INT32: return binaryPlainAs<std::int32_t>(op, SVT_INT32, *l, *r, left);
    case SVT_UINT32: return binaryPlainAs<std::uint32_t>(op, SVT_UINT32, *l, *r, left);
    case SVT_INT64: return binaryPlainAs<std::int64_t>(op, SVT_INT64, *l, *r, left);
    case SVT_UINT64: return binaryPlainAs<std::uint64_t>(op, SVT_UINT64, *l, *r, left);
    case SVT_FLOAT64: return binaryPlainAs<double>(op, SVT_FLOAT64, *l, *r, left);
    default: return false;
    }
}

inline bool stepPlain(std::int32_t op, std::int32_t type, ScriptVariant &slot)
{
    if (op != UnIncrement && op != UnDecrement)
        return false;
    ScriptVariant *target = slot.type() == SVT_POINTER ? slot.directTarget() : &slot;
    if (!target || target->type() != type || !target->ownsNothing())
        return false;
    const std::uint32_t step = op == UnIncrement ? 1u : ~0u;
    switch (type) {
    case SVT_INT32:
        target->setPlainScalar(static_cast<std::int32_t>(target->plainScalar<std::uint32_t>() + step), SVT_INT32);
        return true;
    case SVT_UINT32:
        target->setPlainScalar(static_cast<std::uint32_t>(target->plainScalar<std::uint32_t>() + step), SVT_UINT32);
        return true;
    case SVT_INT64:
        target->setPlainScalar(static_cast<std::int64_t>(target->plainScalar<std::uint64_t>() +
                                                         (op == UnIncrement ? 1u : ~std::uint64_t{0})),
                               SVT_INT64);
        return true;
    default: return false;
    }
}

// The tag of an operation type.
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

// Whether a tag (or a plainKey(), whose other bits make it fail) is an
// integer of 32 or 64 bits: INT32, UINT32, INT64 and UINT64 stand in a row,
// so that one compare tests all four.
constexpr bool wideInteger(std::uint64_t key)
{
    static_assert(SVT_UINT32 == SVT_INT32 + 1 && SVT_INT64 == SVT_INT32 + 2 && SVT_UINT64 == SVT_INT32 + 3,
                  "the wide integers in a row");
    return key - SVT_INT32 <= SVT_UINT64 - SVT_INT32;
}

// readPlainAs for an integer operation's common operands, integers of 32
// and 64 bits; false for any other value, which the caller's general form
// reads. A 32-bit T takes them all in one test and with no branch on which
// it is: the conversions cut to T's width, the scalar's low half whatever
// its tag. A 64-bit T takes its own tag, then int.
template <typename T> [[gnu::always_inline]] inline bool readIntegerAs(const ScriptVariant &v, T &out)
{
    static_assert(std::is_integral<T>::value && (sizeof(T) == 4 || sizeof(T) == 8), "a typed integer operation");
    if constexpr (sizeof(T) == 4) {
        out = v.plainScalar<T>();
        return wideInteger(v.type());
    } else {
        if (v.type() == tagOf<T>()) {
            out = v.plainScalar<T>();
            return true;
        }
        out = static_cast<T>(v.plainScalar<std::int32_t>());
        return v.type() == SVT_INT32;
    }
}

// A value of type T (a truth held as 0 or 1) into a scalar slot, converted
// to the slot's type as MOVS converts; false, nothing written, where the
// general form must run.
template <typename T>
[[gnu::always_inline]] inline bool assignHeld(ScriptVariant &target, const HeldValue<T> &v)
{
    if (!target.ownsNothing())
        return false;
    const ScriptVariantType tag = target.type();
    if (v.truth) {
        if (tag == SVT_BOOL)
            target.setPlainScalar(v.value != 0, SVT_BOOL);
        else if (tag == SVT_FLOAT64)
            target.setPlainScalar(v.value != 0 ? 1.0 : 0.0, SVT_FLOAT64);
        else
            return false;
    } else if (tag == tagOf<T>()) {
        target.setPlainScalar(v.value, tag);
    } else if (tag == SVT_FLOAT64) {
        target.setPlainScalar(static_cast<double>(v.value), SVT_FLOAT64);
    } else {
        if constexpr (std::is_floating_point<T>::value) {
            return false;
        } else {
            const auto bits = static_cast<std::uint64_t>(v.value);
            switch (tag) {
            case SVT_INT8: target.setPlainScalar(static_cast<std::int8_t>(bits), tag); break;
            case SVT_UINT8: target.setPlainScalar(static_cast<std::uint8_t>(bits), tag); break;
            case SVT_INT16: target.setPlainScalar(static_cast<std::int16_t>(bits), tag); break;
            case SVT_UINT16: target.setPlainScalar(static_cast<std::uint16_t>(bits), tag); break;
            case SVT_INT32: target.setPlainScalar(static_cast<std::int32_t>(bits), tag); break;
            case SVT_UINT32: target.setPlainScalar(static_cast<std::uint32_t>(bits), tag); break;
            case SVT_INT64: target.setPlainScalar(static_cast<std::int64_t>(bits), tag); break;
            case SVT_UINT64: target.setPlainScalar(bits, tag); break;
            default: return false;
            }
        }
    }
    target.setChanged(true);
    return true;
}

inline bool assignPlain(ScriptVariant &target, const ScriptVariant &value)
{
    const std::uint64_t key = target.plainKey();
    if (key <= SVT_UINT64 && value.plainKey() == key) {
        // Plain scalars of one tag differ in their scalar alone.
        target.storePlainScalar(value.plainScalar<std::uint64_t>());
        target.setChanged(true);
        return true;
    }
    if (!target.ownsNothing() || !value.ownsNothing() || target.type() > SVT_UINT64 || value.type() > SVT_UINT64)
        return false;
    if (target.type() == value.type()) {
        target = value;
        target.setChanged(true);
        return true;
    }
    // The value read in its own width and signedness; a bool as a truth.
    switch (value.type()) {
    case SVT_BOOL: return assignHeld(target, HeldValue<std::int32_t>{value.plainScalar<bool>() ? 1 : 0, true});
    case SVT_UINT32: return assignHeld(target, HeldValue<std::uint32_t>{value.plainScalar<std::uint32_t>(), false});
    case SVT_INT64: return assignHeld(target, HeldValue<std::int64_t>{value.plainScalar<std::int64_t>(), false});
    case SVT_UINT64: return assignHeld(target, HeldValue<std::uint64_t>{value.plainScalar<std::uint64_t>(), false});
    case SVT_FLOAT32: return assignHeld(target, HeldValue<double>{value.plainScalar<float>(), false});
    case SVT_FLOAT64: return assignHeld(target, HeldValue<double>{value.plainScalar<double>(), false});
    default: {
        std::int32_t v = 0;
        return readPlain(value, v) && assignHeld(target, HeldValue<std::int32_t>{v, false});
    }
    }
}

inline bool sameElementPlain(const ScriptVariant &left, const ScriptVariant &right, bool &equal)
{
    const ScriptVariant *l = plainOperand(left);
    const ScriptVariant *r = plainOperand(right);
    // The right side read as the left side's type.
    auto compare = [&](auto a) {
        decltype(a) b;
        if (!readPlain(*r, b))
            return false;
        equal = a == b;
        return true;
    };
    if (!l || !r)
        return false;
    switch (l->type()) {
    case SVT_INT32: return compare(l->plainScalar<std::int32_t>());
    case SVT_INT64: return compare(l->plainScalar<std::int64_t>());
    default: return false;
    }
}

} // namespace plainarithmetic
