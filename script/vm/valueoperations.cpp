/*
 * Computes binary, unary and folded operators and element equality on script values. The public
 * functions pick a path by the operation type: bool and string have functions of their own, and
 * withNumericType hands a native type to the integer or floating-point templates. Operands are
 * read into native values or a new text before the result is stored, which is what allows the
 * result slot to be an operand as well. New results go through storeFresh or storeFreshText, while
 * some unary operators rewrite the slot under its present tag. An operation type with no path here
 * leaves an undefined value. No state is kept between calls.
 */
#include "script/vm/valueoperations.h"

#include "core/values/scriptvariant.h"
#include "script/vm/operatorcode.h"
#include "script/vm/plainarithmetic.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

using namespace plainarithmetic;

namespace {

// Maps a native type to the matching conversion of ScriptVariant, so the templates below can read
// an operand as the operation's type whatever tag it carries. Only the specialised types can be
// read; bool and text operands are converted directly by their own functions.
template <typename T> T read(const ScriptVariant &v);
template <> float read<float>(const ScriptVariant &v) { return v.toFloat(); }
template <> double read<double>(const ScriptVariant &v) { return v.toDouble(); }
template <> std::int8_t read<std::int8_t>(const ScriptVariant &v) { return v.toInt8(); }
template <> std::uint8_t read<std::uint8_t>(const ScriptVariant &v) { return v.toUInt8(); }
template <> std::int16_t read<std::int16_t>(const ScriptVariant &v) { return v.toInt16(); }
template <> std::uint16_t read<std::uint16_t>(const ScriptVariant &v) { return v.toUInt16(); }
template <> std::int32_t read<std::int32_t>(const ScriptVariant &v) { return v.toInt32(); }
template <> std::uint32_t read<std::uint32_t>(const ScriptVariant &v) { return v.toUInt32(); }
template <> std::int64_t read<std::int64_t>(const ScriptVariant &v) { return v.toInt64(); }
template <> std::uint64_t read<std::uint64_t>(const ScriptVariant &v) { return v.toUInt64(); }

// The value becomes a fresh value of `tag` holding v: tag and content
// replaced. Scalars are overwritten in place so a steady loop allocates
// nothing.
template <typename T> void storeFresh(ScriptVariant &out, T v, std::uint8_t tag)
{
    // Relies on the order of the tags: one above SVT_UINT64 is not a plain scalar, so its content
    // is dropped before the scalar is written. This can destroy an operand when out is one, so v
    // must already be a native copy.
    if (out.type() > SVT_UINT64)
        out = ScriptVariant();
    out.setValue(v, tag);
    out.setChanged(false);
}

// Builds the value aside and moves it in whole, which replaces tag and content together. The text
// must not depend on out's old content, since the move replaces it.
void storeFreshText(ScriptVariant &out, std::string &&text)
{
    ScriptVariant fresh;
    fresh.takeText(std::move(text));
    out = std::move(fresh);
}

void storeBool(ScriptVariant &out, bool v) { storeFresh(out, v, SVT_BOOL); }

// Where a BINOP result goes: a fresh value of the operation's tag (T is
// its native type), or a bool.
struct FreshStore
{
    // Held by reference, so a FreshStore may live no longer than the result slot; the callers here
    // make it as a temporary for one compute call.
    ScriptVariant &out;
    std::uint8_t tag;
    template <typename T> void value(T v) { storeFresh(out, v, tag); }
    void truth(bool v) { storeBool(out, v); }
};

template <typename T> void intBinary(std::int32_t op, const ScriptVariant &l, const ScriptVariant &r, ScriptVariant &out,
                                     std::uint8_t tag)
{
    // Both operands become native copies before FreshStore can write, so out may be l or r.
    const T b = read<T>(r);
    const T a = read<T>(l);
    intCompute<T>(op, a, b, FreshStore{out, tag});
}

// The tolerance scales with the smaller magnitude. With eps 1e-5, 1000 and 1000.005 are equal
// (0.005 is within 0.01) but 1000 and 1000.02 are not. Against 0 the tolerance is 0, so a tiny
// nonzero value does not equal zero. A NaN operand makes the comparison false.
template <typename T> bool approx(T a, T b, T eps)
{
    const T d = std::fabs(a - b);
    const T m = std::fmin(std::fabs(a), std::fabs(b));
    return d <= eps * m;
}

template <typename T> bool floatEqual(T a, T b)
{
    return ValueOperations::approximatelyEqual(a, b);
}

template <typename T> void floatBinary(std::int32_t op, const ScriptVariant &l, const ScriptVariant &r, ScriptVariant &out,
                                       std::uint8_t tag)
{
    const T b = read<T>(r);
    const T a = read<T>(l);
    floatCompute<T>(op, a, b, FreshStore{out, tag});
}

// Arithmetic on bools becomes logic: add is or, subtract is exclusive or, multiply is and. The
// order comparisons take false as less than true, so false < true gives true. An operator without
// a case, such as a division, yields false instead of an error.
void boolBinary(std::int32_t op, const ScriptVariant &l, const ScriptVariant &r, ScriptVariant &out)
{
    const bool b = r.toBool();
    const bool a = l.toBool();
    switch (op) {
    case OpAdd: storeBool(out, a || b); return;
    case OpSub: storeBool(out, a != b); return;
    case OpMul: storeBool(out, a && b); return;
    case OpBitAnd: storeBool(out, a & b); return;
    case OpBitOr: storeBool(out, a | b); return;
    case OpBitXor: storeBool(out, a ^ b); return;
    case OpLogicalAnd: storeBool(out, a && b); return;
    case OpLogicalOr: storeBool(out, a || b); return;
    case OpLogicalXor: storeBool(out, a != b); return;
    case OpLess: storeBool(out, a < b); return;
    case OpGreater: storeBool(out, a > b); return;
    case OpLessEqual: storeBool(out, a <= b); return;
    case OpGreaterEqual: storeBool(out, a >= b); return;
    case OpEqual: storeBool(out, a == b); return;
    case OpNotEqual: storeBool(out, a != b); return;
    default: storeBool(out, false); return;
    }
}

void stringBinary(std::int32_t op, const ScriptVariant &l, const ScriptVariant &r, ScriptVariant &out)
{
    if (op == OpAdd) {
        // Texts are read in place: the sum is the only copy made.
        std::string rightCopy, leftCopy;
        // A null from stringText() means there is no text to read in place, so the operand is
        // converted. The converted text is kept in a local declared outside the if, because the
        // pointer is used until the appends below.
        const std::string *b = r.stringText();
        if (!b)
            b = &(rightCopy = r.toString());
        const std::string *a = l.stringText();
        if (!a)
            a = &(leftCopy = l.toString());
        // The sum is complete before out is touched: a and b may point into the very value that
        // out refers to, as when a text is appended to itself.
        std::string sum;
        sum.reserve(a->size() + b->size());
        sum.append(*a).append(*b);
        storeFreshText(out, std::move(sum));
        return;
    }
    // Only equality compares the contents. Logical and order operators answer false whatever the
    // texts are, and the remaining operators store a new text with no characters.
    const std::string b = r.toString();
    const std::string a = l.toString();
    switch (op) {
    case OpEqual: storeBool(out, a == b); return;
    case OpNotEqual: storeBool(out, a != b); return;
    case OpLogicalAnd:
    case OpLogicalOr:
    case OpLess:
    case OpGreater:
    case OpLessEqual:
    case OpGreaterEqual: storeBool(out, false); return;
    default: storeFreshText(out, std::string()); return;
    }
}

// --- Unary -----------------------------------------------------------------

template <typename T> void intUnary(std::int32_t op, std::uint8_t tag, ScriptVariant &slot)
{
    using W = typename Wide<T>::W;
    using U = typename Wide<T>::U;
    const W x = read<T>(slot);
    const U ux = static_cast<U>(x);
    // 8-, 16- and 32-bit signed types and the small unsigned ones answer
    // "+" and "-" as int32; uint32 and the 64-bit types keep their own.
    const bool asInt32 = sizeof(T) < 4 || std::is_same<T, std::int32_t>::value;
    switch (op) {
    case UnPlus:
        // The small types answer in int32, so the tag of the slot can change here: plus on an int8
        // leaves an int32.
        if (asInt32)
            storeFresh(slot, static_cast<std::int32_t>(x), SVT_INT32);
        else
            storeFresh(slot, static_cast<T>(x), tag);
        return;
    case UnMinus:
        // Negation is done unsigned so that it wraps instead of overflowing. An int8 of -128 gives
        // int32 128, since the answer is not cut back to 8 bits, while the lowest int32 gives
        // itself again.
        if (asInt32)
            storeFresh(slot, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x)), SVT_INT32);
        else
            storeFresh(slot, static_cast<T>(U(0) - ux), tag);
        return;
    case UnNot: storeBool(slot, x == 0); return;
    // Written with SVT_KEEP and not through storeFresh, so nothing here resets the changed flag;
    // the same holds for increment and decrement below.
    case UnBitNot: slot.setValue(static_cast<T>(~ux), SVT_KEEP); return;
    case UnIncrement:
    case UnDecrement: {
        // Decrement adds the wrapped value of minus one, so a single addition serves both
        // operators: a uint32 of 0 decremented gives 4294967295.
        const U step = op == UnIncrement ? U(1) : static_cast<U>(U(0) - U(1));
        // The 64-bit types and uint32 pass the sum in their own type; int32 and the narrower types
        // pass it as int32 and leave the tag to SVT_KEEP.
        if (sizeof(T) == 8)
            slot.setValue(static_cast<T>(ux + step), SVT_KEEP);
        else if (std::is_same<T, std::uint32_t>::value)
            slot.setValue(static_cast<std::uint32_t>(ux + step), SVT_KEEP);
        else
            slot.setValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(ux + step)), SVT_KEEP);
        return;
    }
    default: return;
    }
}

template <typename T> void floatUnary(std::int32_t op, std::uint8_t tag, ScriptVariant &slot)
{
    // Read once up front, because the slot is both operand and result. Plus, minus and not store a
    // fresh value, and not changes the tag to bool: it is true for 0 and -0, false for NaN.
    const T x = read<T>(slot);
    switch (op) {
    case UnPlus: storeFresh(slot, x, tag); return;
    case UnMinus: storeFresh(slot, -x, tag); return;
    case UnNot: storeBool(slot, x == 0); return;
    // Floats have no bit pattern to invert in this operator; the answer is 0 under the present
    // tag.
    case UnBitNot: slot.setValue(T(0), SVT_KEEP); return;
    case UnIncrement: slot.setValue(static_cast<T>(x + 1), SVT_KEEP); return;
    case UnDecrement: slot.setValue(static_cast<T>(x - 1), SVT_KEEP); return;
    default: return;
    }
}

// --- Folds -----------------------------------------------------------------

template <typename T> std::size_t muxIndex(const ScriptVariant *values, std::int32_t n)
{
    // values[0] is the selector and the choices follow it, so choice s lies at s + 1. With n = 4,
    // selector 1 picks index 2 and selector 2 picks index 3; selector 3 is out of range and gives
    // index 0, the selector's own value. Comparing as int64 keeps a selector above the int32 range
    // from turning negative, and with n = 1 the index is 0.
    const std::uint32_t s = values[0].toUInt32();
    return static_cast<std::int64_t>(s) < static_cast<std::int64_t>(n) - 1 ? s + 1 : 0;
}

// Folds from left to right in a local accumulator, and writes out only at the end because out may
// be v[0]. An operator the loop has no case for leaves the first operand as the result.
template <typename T> void intFold(std::int32_t op, const ScriptVariant *v, std::int32_t n, ScriptVariant &out,
                                   std::uint8_t tag)
{
    using U = typename Wide<T>::U;
    if (op == OpMux) {
        storeFresh(out, read<T>(v[muxIndex<T>(v, n)]), tag);
        return;
    }
    // With n = 1 the loop does not run and the first operand is stored as read: a logical fold of
    // the single value 5 gives 5, not 1.
    T acc = read<T>(v[0]);
    for (std::int32_t i = 1; i < n; ++i) {
        const T x = read<T>(v[i]);
        const U ua = static_cast<U>(static_cast<typename Wide<T>::W>(acc));
        const U ux = static_cast<U>(static_cast<typename Wide<T>::W>(x));
        switch (op) {
        // Each step is cut back to T, so the accumulator wraps in its own width: uint8 200 + 100
        // is 300 and becomes 44.
        case OpAdd: acc = static_cast<T>(ua + ux); break;
        case OpMul: acc = static_cast<T>(ua * ux); break;
        case OpBitAnd: acc = static_cast<T>(ua & ux); break;
        case OpBitOr: acc = static_cast<T>(ua | ux); break;
        case OpBitXor: acc = static_cast<T>(ua ^ ux); break;
        case OpLogicalAnd: acc = (acc != 0 && x != 0) ? 1 : 0; break;
        case OpLogicalOr: acc = (acc != 0 || x != 0) ? 1 : 0; break;
        // Folded over several operands this is a parity: three nonzero values give 1, then 0, then
        // 1.
        case OpLogicalXor: acc = ((acc == 0) != (x == 0)) ? 1 : 0; break;
        case OpMin: acc = acc < x ? acc : x; break;
        case OpMax: acc = x < acc ? acc : x; break;
        default: break;
        }
    }
    storeFresh(out, acc, tag);
}

// Works like intFold, but without cases for the bitwise operators and logical exclusive or; these
// leave the first operand as the result. Sums and products are rounded at each step, so the order
// of the operands can matter.
template <typename T> void floatFold(std::int32_t op, const ScriptVariant *v, std::int32_t n, ScriptVariant &out,
                                     std::uint8_t tag)
{
    if (op == OpMux) {
        storeFresh(out, read<T>(v[muxIndex<T>(v, n)]), tag);
        return;
    }
    T acc = read<T>(v[0]);
    for (std::int32_t i = 1; i < n; ++i) {
        const T x = read<T>(v[i]);
        switch (op) {
        case OpAdd: acc = acc + x; break;
        case OpMul: acc = acc * x; break;
        case OpLogicalAnd: acc = (acc != 0 && x != 0) ? T(1) : T(0); break;
        case OpLogicalOr: acc = (acc != 0 || x != 0) ? T(1) : T(0); break;
        // A comparison with NaN is false, so both min and max then take x. A NaN met early is
        // replaced by the next operand, and one in the last place is the result.
        case OpMin: acc = acc < x ? acc : x; break;
        case OpMax: acc = acc > x ? acc : x; break;
        default: break;
        }
    }
    storeFresh(out, acc, tag);
}

// Groups the operators by their meaning on bools: add and max act as or, multiply and min as and.
// Both exclusive ors give true for an odd number of true operands.
void boolFold(std::int32_t op, const ScriptVariant *v, std::int32_t n, ScriptVariant &out)
{
    if (op == OpMux) {
        storeBool(out, v[muxIndex<bool>(v, n)].toBool());
        return;
    }
    bool acc = v[0].toBool();
    for (std::int32_t i = 1; i < n; ++i) {
        const bool x = v[i].toBool();
        switch (op) {
        case OpAdd:
        case OpBitOr:
        case OpLogicalOr:
        case OpMax: acc = acc || x; break;
        case OpMul:
        case OpBitAnd:
        case OpLogicalAnd:
        case OpMin: acc = acc && x; break;
        case OpBitXor:
        case OpLogicalXor: acc = acc != x; break;
        default: break;
        }
    }
    storeBool(out, acc);
}

// Only add joins texts; apart from the selection above it, an operator leaves the first text as
// the result. The accumulator is a separate copy, so out may be v[0].
void stringFold(std::int32_t op, const ScriptVariant *v, std::int32_t n, ScriptVariant &out)
{
    if (op == OpMux) {
        storeFreshText(out, v[muxIndex<std::string>(v, n)].toString());
        return;
    }
    std::string acc = v[0].toString();
    if (op == OpAdd)
        for (std::int32_t i = 1; i < n; ++i)
            acc += v[i].toString();
    storeFreshText(out, std::move(acc));
}

} // namespace

bool ValueOperations::approximatelyEqual(float a, float b)
{
    return approx<float>(a, b, 1e-5f);
}

bool ValueOperations::approximatelyEqual(double a, double b)
{
    return approx<double>(a, b, 1e-12);
}

namespace {

// Calls f with a zero of the native type of a numeric operation type;
// false for the types that are not numeric.
template <typename F> bool withNumericType(std::int32_t type, F &&f)
{
    // The zero passed to f carries only a type: callers take decltype of it and ignore the value.
    // A false return means f was not called, which the callers use to store an undefined value.
    switch (type) {
    case SVT_FLOAT32: f(float{}); return true;
    case SVT_FLOAT64: f(double{}); return true;
    case SVT_INT8: f(std::int8_t{}); return true;
    case SVT_UINT8: f(std::uint8_t{}); return true;
    case SVT_INT16: f(std::int16_t{}); return true;
    case SVT_UINT16: f(std::uint16_t{}); return true;
    case SVT_INT32: f(std::int32_t{}); return true;
    case SVT_UINT32: f(std::uint32_t{}); return true;
    case SVT_INT64: f(std::int64_t{}); return true;
    case SVT_UINT64: f(std::uint64_t{}); return true;
    default: return false;
    }
}

} // namespace

void ValueOperations::binary(std::int32_t op, std::int32_t type, const ScriptVariant &l, const ScriptVariant &r,
                             ScriptVariant &out)
{
    const auto tag = static_cast<std::uint8_t>(type);
    if (type == SVT_BOOL)
        boolBinary(op, l, r, out);
    else if (type == SVT_STRING)
        stringBinary(op, l, r, out);
    else if (!withNumericType(type, [&](auto zero) {
                 using T = decltype(zero);
                 // The test must be made at compile time, since both templates would otherwise be
                 // instantiated for each numeric type, integer code for floats included.
                 if constexpr (std::is_floating_point<T>::value)
                     floatBinary<T>(op, l, r, out, tag);
                 else
                     intBinary<T>(op, l, r, out, tag);
             }))
        out = ScriptVariant();
}

void ValueOperations::unary(std::int32_t op, std::int32_t type, ScriptVariant &slot)
{
    const auto tag = static_cast<std::uint8_t>(type);
    if (type == SVT_BOOL) {
        // Not is the one operator that acts on a bool; the others leave the slot as it was.
        if (op == UnNot)
            storeBool(slot, !slot.toBool());
    } else if (!withNumericType(type, [&](auto zero) {
                   using T = decltype(zero);
                   if constexpr (std::is_floating_point<T>::value)
                       floatUnary<T>(op, tag, slot);
                   else
                       intUnary<T>(op, tag, slot);
               })) {
        // Strings and non-arithmetic types: only the tag becomes undefined.
        slot = ScriptVariant();
    }
}

void ValueOperations::fold(std::int32_t op, std::int32_t type, const ScriptVariant *v, std::int32_t n,
                           ScriptVariant &out)
{
    // An empty fold leaves out untouched, and the check also protects the folds below, which read
    // v[0] without looking at n.
    if (n <= 0)
        return;
    const auto tag = static_cast<std::uint8_t>(type);
    if (type == SVT_BOOL)
        boolFold(op, v, n, out);
    else if (type == SVT_STRING)
        stringFold(op, v, n, out);
    else if (!withNumericType(type, [&](auto zero) {
                 using T = decltype(zero);
                 if constexpr (std::is_floating_point<T>::value)
                     floatFold<T>(op, v, n, out, tag);
                 else
                     intFold<T>(op, v, n, out, tag);
             }))
        out = ScriptVariant();
}

// The left tag alone decides how both sides are read, so swapping the operands can change the
// answer. Floats are compared with the relative tolerance, integers exactly. A left value whose
// tag has no case is unequal to anything, even to a value with the same tag.
bool ValueOperations::elementsEqual(const ScriptVariant &l, const ScriptVariant &r)
{
    switch (l.type()) {
    case SVT_BOOL: return l.toBool() == r.toBool();
    case SVT_FLOAT32: return approximatelyEqual(l.toFloat(), r.toFloat());
    case SVT_FLOAT64: return approximatelyEqual(l.toDouble(), r.toDouble());
    case SVT_INT8: return l.toInt8() == r.toInt8();
    case SVT_UINT8: return l.toUInt8() == r.toUInt8();
    case SVT_INT16: return l.toInt16() == r.toInt16();
    case SVT_UINT16: return l.toUInt16() == r.toUInt16();
    case SVT_INT32: return l.toInt32() == r.toInt32();
    case SVT_UINT32: return l.toUInt32() == r.toUInt32();
    case SVT_INT64: return l.toInt64() == r.toInt64();
    case SVT_UINT64: return l.toUInt64() == r.toUInt64();
    case SVT_STRING: return l.toString() == r.toString();
    // A character of a text (s[i]) meets a text as a text of one
    // character, and anything else by its code as it reads (s[i] = s[j],
    // s[i] = 'a', s[i] = 97).
    case SVT_STRING_CHAR:
        return r.type() == SVT_STRING ? l.toString() == r.toString() : l.toInt32() == r.toInt32();
    default: return false;
    }
}
