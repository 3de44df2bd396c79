// The register code of a hot loop and its interpreter. Every operation does
// exactly what the machine's plain forms do for the types the code was
// built for (plainarithmetic.h); the tags were checked on entry and stores
// keep them, so nothing here looks at a tag again except on array elements.

#include "script/vm/loopcode.h"

#include "script/vm/externalfunction.h"
#include "script/vm/operatorcode.h"
#include "script/vm/plainarithmetic.h"
#include "script/vm/typedrun.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace {

using Reg = LoopCode::Reg;

// The BINOP operators the code holds, in kind order, the comparisons last
// in OpLess's order. Any arguments after X go first to each X, with their
// comma (as do those of the lists below).
#define LOOP_OPERATORS(X, ...)                                                                                         \
    X(__VA_ARGS__ 0, OpAdd) X(__VA_ARGS__ 1, OpSub) X(__VA_ARGS__ 2, OpMod) X(__VA_ARGS__ 3, OpMul)                    \
    X(__VA_ARGS__ 4, OpIntDiv) X(__VA_ARGS__ 5, OpDiv) X(__VA_ARGS__ 6, OpBitAnd) X(__VA_ARGS__ 7, OpShl)              \
    X(__VA_ARGS__ 8, OpShr) X(__VA_ARGS__ 9, OpBitOr) X(__VA_ARGS__ 10, OpBitXor) X(__VA_ARGS__ 11, OpLogicalAnd)      \
    X(__VA_ARGS__ 12, OpLogicalOr) X(__VA_ARGS__ 13, OpLess) X(__VA_ARGS__ 14, OpGreater)                              \
    X(__VA_ARGS__ 15, OpLessEqual) X(__VA_ARGS__ 16, OpGreaterEqual) X(__VA_ARGS__ 17, OpEqual)                        \
    X(__VA_ARGS__ 18, OpNotEqual)
constexpr std::int32_t operatorCount = 19;

// The operation types, in kind order, the integer ones first.
#define LOOP_INT_TYPES(X, ...)                                                                                         \
    X(__VA_ARGS__ 0, std::int32_t) X(__VA_ARGS__ 1, std::uint32_t) X(__VA_ARGS__ 2, std::int64_t)                      \
    X(__VA_ARGS__ 3, std::uint64_t)
#define LOOP_TYPES(X, ...) LOOP_INT_TYPES(X, __VA_ARGS__) X(__VA_ARGS__ 4, double)
// The int64 operators with forms by the kind of their left slot.
#define LOOP_BY_LEFT(X, ...)                                                                                           \
    X(__VA_ARGS__ 0, OpAdd) X(__VA_ARGS__ 1, OpSub) X(__VA_ARGS__ 2, OpMod) X(__VA_ARGS__ 3, OpMul)                    \
    X(__VA_ARGS__ 4, OpIntDiv)
constexpr std::int32_t typeCount = 5;

// The scalar tags a slot may have (bool to uint64), with their types.
#define LOOP_TAGS(X, ...)                                                                                              \
    X(__VA_ARGS__ SVT_BOOL, bool) X(__VA_ARGS__ SVT_FLOAT32, float) X(__VA_ARGS__ SVT_FLOAT64, double)                 \
    X(__VA_ARGS__ SVT_INT8, std::int8_t) X(__VA_ARGS__ SVT_UINT8, std::uint8_t) X(__VA_ARGS__ SVT_INT16, std::int16_t) \
    X(__VA_ARGS__ SVT_UINT16, std::uint16_t) X(__VA_ARGS__ SVT_INT32, std::int32_t)                                    \
    X(__VA_ARGS__ SVT_UINT32, std::uint32_t) X(__VA_ARGS__ SVT_INT64, std::int64_t)                                    \
    X(__VA_ARGS__ SVT_UINT64, std::uint64_t)
constexpr std::int32_t tagCount = SVT_UINT64 + 1;

// The kinds of one label each, in kind order. KBranchBoth: two truths
// joined by and, then a branch on the join; KBranchSlot*: a bool slot's
// truth read by the branch itself; KCopyTwo: two KCopySame in a row, the
// second's target and source in k's halves; KStoreConstant: a constant of
// the slot's own tag; KAdd*: x := x + k or x - k on a 32-bit or 64-bit
// integer slot; *Jump: a step or add, then the JMP after it; *Test: the
// same, then the slot test the JMP goes to (k names the test, its
// SlotTest once run; an add's constant is in `left`); KJumpTest: a JMP
// back to a slot test, then that test.
// KElementNot: a bool element found, then loaded as its not; KCopyFrom/
// ToElement: a plain element found, then copied into or from a slot of
// its tag; KConstantToElement/Run: a constant of its tag stored into an
// element found for writing; KElementFixed: an element found on entry to
// its loop; KRunFixed: an element of a typed run copied on entry to a
// loop that never stores into the run; KRunRead/Write: an element of a
// typed run staged as a value; KRunWriteBack: a staged element written
// back to its run; KRunPlace: a run's element found for a store that
// reads nothing of it, KRunPlaceLoad for a store whose BINOP takes it as
// its left operand, loaded; KStoreRun: the result before it stored into
// that element; KCopyFromRun, KCopyToRun, KCopyRunToRun: copies between
// a run's element and a slot or element of its tag; KAddRun: x := x + k
// on a run's element found for writing; KKeepLimit: a loop's limit
// computed on its entry, kept in the last register; KTextChar: a text's
// character, its index in the register, as the number an int8 gives;
// KTextEqual(Constant): two texts' equality as a truth;
// KTake: the register's value as the operand the next operation takes;
// KLevel, KLevelSlot: a level's offset of an element of an array of arrays,
// its index in a value register or an int32 slot; *Add: added to the
// offset of the levels before.
#define LOOP_FIXED(X)                                                                                                  \
    X(KExit) X(KJump) X(KBranchTrue) X(KBranchFalse) X(KBranchBoth) X(KBranchSlotTrue) X(KBranchSlotFalse) X(KCopySame) X(KCopyTwo) X(KStore8)      \
    X(KStore16) X(KStore32) X(KStore64) X(KStoreF64) X(KStoreBool)                                                     \
    X(KStoreConstant) X(KStepI32Up) X(KStepI32Down) X(KStepI64Up) X(KStepI64Down) X(KAdd32) X(KAdd64)                  \
    X(KStepI32UpJump) X(KStepI32DownJump) X(KStepI64UpJump) X(KStepI64DownJump) X(KAdd32Jump) X(KAdd64Jump)            \
    X(KStepI32UpTest) X(KStepI32DownTest) X(KStepI64UpTest) X(KStepI64DownTest) X(KAdd32Test) X(KAdd64Test)            \
    X(KJumpTest) X(KElementRead) X(KElementWrite) X(KElementNot) X(KCopyFromElement) X(KCopyToElement)                 \
    X(KConstantToElement) X(KConstantToRun) X(KElementFixed) X(KRunFixed) X(KRunRead) X(KRunWrite) X(KRunWriteBack)    \
    X(KRunPlace) X(KRunPlaceLoad) X(KStoreRun) X(KCopyFromRun) X(KCopyToRun) X(KCopyRunToRun) X(KAddRun)               \
    X(KKeepLimit) X(KCall) X(KEnterInline) X(KReturnInline) X(KRestoreTop) X(KReal) X(KConstant) X(KWidenSigned)       \
    X(KWidenUnsigned) X(KNegateF64) X(KTruthOfDouble) X(KCaseTable)                                                    \
    X(KTextChar) X(KTextLength) X(KTextEqual) X(KTextEqualConstant) X(KForm) X(KTake) X(KLevel) X(KLevelAdd)    \
    X(KLevelSlot) X(KLevelSlotAdd)
#define LOOP_KIND(k) k,
enum Kind : std::uint16_t {
    LOOP_FIXED(LOOP_KIND)
    KLoad,                                         // + tag * 2 + (1 for a float operation)
    KElementLoad = KLoad + tagCount * 2,                    // an element read, then loaded as KLoad loads
    KRunLoad = KElementLoad + tagCount * 2,                 // the same from a typed run
    KBinary = KRunLoad + tagCount * 2,                      // + type * operatorCount + operator
    KBinaryConstant = KBinary + typeCount * operatorCount,  // the same with a constant right operand
    KCompareBranch = KBinaryConstant + typeCount * operatorCount, // + type * comparisonCount + comparison
    KCompareBranchConstant = KCompareBranch + typeCount * 6,
    // An int32 or int64 slot compared with a constant, for the integer
    // types: + type * comparisonCount + comparison.
    KCompareSlotBranch = KCompareBranchConstant + typeCount * 6,
    // A BINOP whose right operand is a slot read by the operation itself:
    // + type * operatorCount + operator.
    KBinarySlot = KCompareSlotBranch + 4 * 6,
    // The comparisons of those that branch: + type * comparisonCount +
    // comparison.
    KCompareBranchSlot = KBinarySlot + typeCount * operatorCount,
    KEnd = KCompareBranchSlot + typeCount * 6
};
#undef LOOP_KIND
static_assert(KEnd <= 1024, "a kind in the operation's 10 bits");
constexpr std::int32_t stepJumpShift = KStepI32UpJump - KStepI32Up;
constexpr std::int32_t stepTestShift = KStepI32UpTest - KStepI32UpJump;
constexpr std::int32_t comparisonCount = 6; // OpLess to OpNotEqual

std::int32_t typeIndex(ScriptVariantType type)
{
    switch (type) {
    case SVT_INT32: return 0;
    case SVT_UINT32: return 1;
    case SVT_INT64: return 2;
    case SVT_UINT64: return 3;
    case SVT_FLOAT64: return 4;
    default: return -1;
    }
}

std::int32_t operatorIndex(std::int32_t op)
{
    switch (op) {
#define LOOP_OPERATOR_INDEX(n, o) case o: return n;
        LOOP_OPERATORS(LOOP_OPERATOR_INDEX)
#undef LOOP_OPERATOR_INDEX
    default: return -1;
    }
}

bool inFamily(std::uint16_t kind, std::int32_t family, std::int32_t size)
{
    return kind >= family && kind < family + size;
}

// The family of a BINOP's kind (KBinary, KBinaryConstant or KBinarySlot,
// each + type * operatorCount + operator); 0 for another kind.
constexpr std::int32_t binaryKinds = typeCount * operatorCount;
std::int32_t binaryFamily(std::uint16_t kind)
{
    return inFamily(kind, KBinary, 2 * binaryKinds) ? (kind < KBinaryConstant ? KBinary : KBinaryConstant)
           : inFamily(kind, KBinarySlot, binaryKinds) ? KBinarySlot
                                                       : 0;
}

// Operations that only compute in registers: they read no slot and never
// leave.
bool registersOnly(std::uint16_t kind)
{
    return kind == KConstant || kind == KTake || (kind >= KWidenSigned && kind <= KTruthOfDouble);
}

// Whether two texts hold the same bytes. Most texts a loop compares are a
// few words long, where the call to memcmp costs more than the bytes: up to
// sixteen are compared in two overlapping loads a side.
inline bool sameBytes(const std::string &a, const std::string &b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char *x = a.data(), *y = b.data();
    auto differ = [&](std::size_t at, auto word) {
        decltype(word) u, v;
        std::memcpy(&u, x + at, sizeof u);
        std::memcpy(&v, y + at, sizeof v);
        return u != v;
    };
    if (n >= 8 && n <= 16)
        return !differ(0, std::uint64_t{}) && !differ(n - 8, std::uint64_t{});
    if (n >= 4 && n < 8)
        return !differ(0, std::uint32_t{}) && !differ(n - 4, std::uint32_t{});
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    return std::memcmp(x, y, n) == 0;
}

bool isSigned(ScriptVariantType tag)
{
    return tag == SVT_INT8 || tag == SVT_INT16 || tag == SVT_INT32 || tag == SVT_INT64;
}

template <typename T> inline T as(const Reg &r)
{
    if constexpr (std::is_floating_point<T>::value)
        return r.d;
    else
        return static_cast<T>(r.u);
}

template <typename T> inline void put(Reg &r, T v)
{
    if constexpr (std::is_floating_point<T>::value)
        r.d = v;
    else if constexpr (std::is_signed<T>::value)
        r.i = v;
    else
        r.u = v;
}

// A slot's value of type S as a register of an operation on integers (its
// own extension to 64 bits) or on doubles; what readPlain gives.
template <typename S, bool Float> inline Reg loadAs(S s)
{
    Reg r;
    if constexpr (Float)
        r.d = std::is_same<S, bool>::value ? (s ? 1.0 : 0.0) : static_cast<double>(s);
    else if constexpr (std::is_same<S, bool>::value)
        r.u = s ? 1 : 0;
    else if constexpr (std::is_signed<S>::value)
        r.i = s;
    else
        r.u = s;
    return r;
}

template <typename S, bool Float> inline Reg loadAs(const ScriptVariant &v)
{
    return loadAs<S, Float>(v.plainScalar<S>());
}

// The scalar a typed run holds in `width` bytes at `raw`, zero-extended as
// a value holds it.
inline std::uint64_t runBits(const unsigned char *raw, std::uint32_t width)
{
    // Fixed sizes, so that each copy is one load rather than a call. The
    // widths by how often runs have them: a double's or a wide integer's,
    // an int's, a bool's or byte's; a switch tested the first last.
    if (width == 8) {
        std::uint64_t v;
        std::memcpy(&v, raw, 8);
        return v;
    }
    if (width == 4) {
        std::uint32_t v;
        std::memcpy(&v, raw, 4);
        return v;
    }
    if (width == 1)
        return raw[0];
    std::uint16_t v;
    std::memcpy(&v, raw, 2);
    return v;
}

// The low `width` bytes of `bits` into a typed run's scalar at `raw`.
inline void putRunBits(unsigned char *raw, std::uint32_t width, std::uint64_t bits)
{
    // In runBits' order.
    if (width == 8) {
        std::memcpy(raw, &bits, 8);
    } else if (width == 4) {
        const auto v = static_cast<std::uint32_t>(bits);
        std::memcpy(raw, &v, 4);
    } else if (width == 1) {
        raw[0] = static_cast<unsigned char>(bits);
    } else {
        const auto v = static_cast<std::uint16_t>(bits);
        std::memcpy(raw, &v, 2);
    }
}

// The scalar of `width` bytes at `from` copied to `to`: one test of the
// width for the load and the store.
inline void copyRunBits(unsigned char *to, const unsigned char *from, std::uint32_t width)
{
    switch (width) {
    case 1: to[0] = from[0]; break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    default: std::memcpy(to, from, 8); break;
    }
}

// How a BINOP reads its slot operand (KBinarySlot's k): the slot's 64
// bits, an int32's extended from its sign. A uint32's are its value, as a
// narrower scalar's high bytes are zero (every store writes or clears all
// eight). One branch, which each operation takes the same way every time:
// a conditional move in its place put a step on the chain of dependent
// operations of loops such as a xorshift's and made them slower.
enum SlotRead : std::uint64_t { ReadWide, ReadInt32, ReadUInt32 };

[[gnu::always_inline]] inline Reg slotOperand(const ScriptVariant &v, std::uint64_t read)
{
    Reg r;
    if (read == ReadInt32)
        r.i = v.plainScalar<std::int32_t>();
    else
        r.u = v.plainScalar<std::uint64_t>();
    assert(read != ReadUInt32 || r.u >> 32 == 0);
    return r;
}

// The same for an operation of T: one of 32 bits uses only the low bits and
// a double's slot holds a double, so only a 64-bit integer operation needs
// the extension.
template <typename T> [[gnu::always_inline]] inline Reg operandOf(const ScriptVariant &v, std::uint64_t read)
{
    if constexpr (sizeof(T) == 8 && !std::is_floating_point<T>::value)
        return slotOperand(v, read);
    Reg r;
    r.u = v.plainScalar<std::uint64_t>();
    return r;
}

// Whether a load's slot can be read by the operation taking it instead
// (an integer of 32 or 64 bits, or a double for a double operation), and how.
bool directRead(std::uint16_t load, std::uint64_t &read)
{
    if (load < KLoad || load >= KElementLoad)
        return false;
    const std::int32_t loaded = load - KLoad;
    const std::int32_t tag = loaded / 2;
    if ((loaded & 1) != 0) {
        read = ReadWide;
        return tag == SVT_FLOAT64;
    }
    read = tag == SVT_INT32 ? ReadInt32 : tag == SVT_UINT32 ? ReadUInt32 : ReadWide;
    return tag == SVT_INT32 || tag == SVT_UINT32 || tag == SVT_INT64 || tag == SVT_UINT64;
}

// An index of another type than int32 read as the plain forms read it, or
// noIndex where they decline: out of line and by value, so that the index
// stays in a register on the common paths.
constexpr std::int64_t noIndex = INT64_MIN;
[[gnu::noinline]] std::int64_t readIndex(const ScriptVariant &v)
{
    std::int32_t i = 0;
    return plainarithmetic::readPlain(v, i) ? i : noIndex;
}

// x := x + delta on a slot of U's width, wrapping, as an assignment; gives
// the bits stored, so that a test of the slot after it need not read them.
template <typename U> inline std::uint64_t addSlot(ScriptVariant &slot, std::uint64_t delta)
{
    const auto v = static_cast<U>(slot.plainScalar<U>() + static_cast<U>(delta));
    slot.storePlainScalar(v);
    slot.setChanged(true);
    return v;
}

// x++ or x-- on a slot of T's own tag, wrapping; gives the bits stored.
template <typename T> inline std::uint64_t stepSlot(ScriptVariant &slot, int delta)
{
    using U = std::make_unsigned_t<T>;
    const auto v = static_cast<U>(slot.plainScalar<U>() + static_cast<U>(delta));
    slot.storePlainScalar(static_cast<T>(v));
    return v;
}

template <typename T> struct RegStore
{
    Reg &out;
    template <typename U> void value(U v) { put<T>(out, static_cast<T>(v)); }
    void truth(bool v) { put<T>(out, static_cast<T>(v ? 1 : 0)); }
};

// l := l op r as the plain BINOP computes it; false for an integer division
// by zero, which the general form reports. A constant right operand
// (Constant) needs no check: the build gives a divisor of 0 or -1 or a
// 64-bit shift by 64 or more a register (checkedConstant).
template <typename T, std::int32_t Op, bool Constant = false>
[[gnu::always_inline]] inline bool binaryOp(Reg &l, const Reg &r)
{
    const T a = as<T>(l), b = as<T>(r);
    constexpr bool division = Op == OpMod || Op == OpIntDiv || Op == OpDiv;
    if constexpr (std::is_floating_point<T>::value) {
        plainarithmetic::floatCompute<T>(Op, a, b, RegStore<T>{l});
    } else if constexpr (division) {
        // One test finds both divisors that need care: 0 leaves, -1 wraps.
        if (!Constant && static_cast<std::make_unsigned_t<T>>(b) + 1u <= 1u) {
            if (b == 0)
                return false;
            plainarithmetic::intCompute<T>(Op, a, b, RegStore<T>{l});
        } else {
            put<T>(l, Op == OpMod ? a % b : a / b);
        }
    } else if constexpr (Constant && sizeof(T) == 8 && (Op == OpShl || Op == OpShr)) {
        const unsigned count = static_cast<unsigned>(b) & 63u;
        put<T>(l, Op == OpShl ? static_cast<T>(static_cast<std::uint64_t>(a) << count) : static_cast<T>(a >> count));
    } else {
        plainarithmetic::intCompute<T>(Op, a, b, RegStore<T>{l});
    }
    return true;
}

// Whether a constant right operand k of an operation of type index t and
// operator index o needs the check the constant form leaves out.
bool checkedConstant(std::int32_t t, std::int32_t o, const Reg &k)
{
    if (o == 2 || o == 4 || o == 5) { // OpMod, OpIntDiv, OpDiv
        const std::int64_t v = t == 0 ? static_cast<std::int32_t>(k.u) : t == 1 ? static_cast<std::uint32_t>(k.u) : k.i;
        return v == 0 || ((t == 0 || t == 2) && v == -1);
    }
    return (o == 7 || o == 8) && t >= 2 && (k.u & 0xffu) >= 64; // OpShl, OpShr
}

// Whether the truth of l Op r (a comparison, and, or), computed in T as the
// plain BINOP computes it, is the branch's `when` (0 or 1): the truth
// itself, never a value of T holding it (a double's 1.0 took a dozen
// instructions more to test).
struct Truth
{
    bool value = false;
    void truth(bool v) { value = v; }
};
template <typename T, std::int32_t Op>
[[gnu::always_inline]] inline bool truthIs(const Reg &l, const Reg &r, std::int32_t when, Truth &truth)
{
    plainarithmetic::truthOperation<T>(Op, as<T>(l), as<T>(r), truth);
    return truth.value == (when != 0);
}

// A double division whose right operand, an integer computed just before,
// the operation widens itself (KBinary's k then says so).
constexpr std::uint64_t widenedRight = 1;

// The bits a slot test compares: a step's value of type E extended as E
// extends, a slot's word (E void) as the test's shift says.
template <typename E> inline std::uint64_t testBits(std::uint64_t bits, std::uint32_t shift)
{
    if constexpr (std::is_void<E>::value)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(bits << shift) >> shift);
    else
        return static_cast<std::uint64_t>(static_cast<E>(bits));
}

// A double as a register.
inline Reg asDouble(double d)
{
    Reg r;
    r.d = d;
    return r;
}

// A signed integer's register as a double's, as KWidenSigned leaves it.
inline Reg widened(const Reg &r)
{
    Reg w;
    w.d = static_cast<double>(r.i);
    return w;
}

// A constant as a register for an operation of `type`; false where the
// plain read declines.
bool constantAs(const ScriptVariant &value, ScriptVariantType type, Reg &out)
{
    const bool toFloat = type == SVT_FLOAT64;
    if (!toFloat && (value.type() == SVT_FLOAT32 || value.type() == SVT_FLOAT64))
        return false;
    switch (value.type()) {
#define LOOP_CONSTANT(t, S)                                                                                            \
    case t: out = toFloat ? loadAs<S, true>(value) : loadAs<S, false>(value); return true;
        LOOP_TAGS(LOOP_CONSTANT)
#undef LOOP_CONSTANT
    default: return false;
    }
}

} // namespace

void LoopCode::clear()
{
    if (!held_) {
        held_ = std::make_unique<Held>();
        return;
    }
    Held &h = *held_;
    h.threaded_ = false;
    h.ops_.clear();
    h.elements_.clear();
    h.tables_.clear();
    h.tests_.clear();
    h.guards_.clear();
    h.staged_.clear();
    h.pcs_.reset();
    h.stagedRegisters_ = 0;
    h.pointerRegisters_ = 0;
}

void LoopCode::fit()
{
    if (!held_)
        return;
    // Cleared, or its build failed: no block kept for no code.
    if (held_->ops_.empty()) {
        held_.reset();
        return;
    }
    Held &h = *held_;
    h.ops_.shrink_to_fit();
    h.elements_.shrink_to_fit();
    h.tables_.shrink_to_fit();
    h.tests_.shrink_to_fit();
    h.guards_.shrink_to_fit();
    h.staged_.shrink_to_fit(); // read only while building
}

void LoopCode::takePcs(Held &h)
{
    const std::size_t n = h.ops_.size();
    std::int64_t low = INT32_MAX, high = INT32_MIN;
    for (const Op &op : h.ops_) {
        low = std::min<std::int64_t>(low, op.pc);
        high = std::max<std::int64_t>(high, op.pc);
    }
    h.pcBase_ = n ? static_cast<std::int32_t>(low) : 0;
    h.widePcs_ = n && high - low > UINT16_MAX;
    h.pcs_ = std::make_unique<std::uint16_t[]>(h.widePcs_ ? 2 * n : std::max<std::size_t>(n, 1));
    for (std::size_t i = 0; i < n; ++i) {
        // An exit leaves at its pc and a form runs at it on every entry
        // that reaches them: each keeps it where it reads no other, one
        // load away.
        Op &op = h.ops_[i];
        if (op.kind == KExit || op.kind == KForm)
            op.other = op.pc;
        const auto distance = static_cast<std::uint32_t>(op.pc - h.pcBase_);
        if (h.widePcs_) {
            h.pcs_[2 * i] = static_cast<std::uint16_t>(distance);
            h.pcs_[2 * i + 1] = static_cast<std::uint16_t>(distance >> 16);
        } else {
            h.pcs_[i] = static_cast<std::uint16_t>(distance);
        }
    }
}

std::int32_t LoopCode::pcAt(const Held &h, std::size_t at)
{
    const std::uint32_t distance =
        h.widePcs_ ? h.pcs_[2 * at] | std::uint32_t{h.pcs_[2 * at + 1]} << 16 : std::uint32_t{h.pcs_[at]};
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(h.pcBase_) + distance);
}

void LoopCode::backTo(const Mark &mark)
{
    Held &h = *held_;
    h.ops_.resize(std::min(mark.ops, h.ops_.size()));
    h.elements_.resize(std::min(mark.elements, h.elements_.size()));
    h.staged_ = mark.staged;
}

bool LoopCode::mayLeaveSince(const Mark &mark) const
{
    const Held &h = *held_;
    return std::any_of(h.ops_.begin() + static_cast<std::ptrdiff_t>(mark.ops), h.ops_.end(), [&](const Op &op) {
        if (const std::int32_t family = binaryFamily(op.kind)) {
            const std::int32_t o = (op.kind - family) % operatorCount;
            return (op.kind - family) / operatorCount < 4 &&
                   (o == operatorIndex(OpMod) || o == operatorIndex(OpIntDiv) || o == operatorIndex(OpDiv));
        }
        return !inFamily(op.kind, KLoad, KElementLoad - KLoad) && !registersOnly(op.kind);
    });
}

bool LoopCode::writeBack(std::int32_t slot)
{
    Held &h = *held_;
    const auto at = std::find(h.staged_.begin(), h.staged_.end(), slot);
    if (at == h.staged_.end())
        return true;
    h.staged_.erase(at);
    // A result stored as it stands goes into the run's scalar itself; the
    // element is then staged only where the statement reads it.
    Op &store = h.ops_.back();
    const bool result = store.stores && store.other == slot && binaryFamily(store.kind);
    const bool plain = store.slot == slot && (store.kind == KStore8 || store.kind == KStore16 ||
                                              store.kind == KStore32 || store.kind == KStore64 || store.kind == KStoreF64);
    // x := x + k on the element just found: added in the run itself.
    const std::size_t n = h.ops_.size();
    if ((store.kind == KAdd32 || store.kind == KAdd64) && store.slot == slot && n >= 2 &&
        h.ops_[n - 2].kind == KRunWrite && h.ops_[n - 2].slot == slot) {
        h.ops_[n - 2].kind = KAddRun;
        h.ops_[n - 2].k = store.k;
        h.ops_[n - 2].count = store.count;
        h.ops_.pop_back();
        return true;
    }
    if (!result && !plain) {
        addOp(KRunWriteBack).slot = slot;
        return true;
    }
    if (result) {
        store.stores = false;
        addOp(KStoreRun, store.reg, slot, 0, std::exchange(store.count, 0));
    } else {
        store.kind = KStoreRun;
    }
    // Whether an operation of the statement may read the element: only
    // loads, element finds and operations on registers are known not to.
    auto reads = [&](const Op &op) {
        const bool loads = inFamily(op.kind, KLoad, KBinary - KLoad);
        if (loads || op.kind == KElementRead || op.kind == KRunRead || op.kind == KElementWrite ||
            op.kind == KRunWrite || op.kind == KRunPlace)
            return op.slot == slot ||
                   (!inFamily(op.kind, KLoad, KElementLoad - KLoad) &&
                    (h.elements_[static_cast<std::size_t>(op.other)].indexSlot == slot ||
                     (h.elements_[static_cast<std::size_t>(op.other)].indexInt32 == int32Pair &&
                      h.elements_[static_cast<std::size_t>(op.other)].pairSlot == slot)));
        if (const std::int32_t family = binaryFamily(op.kind))
            return op.left == slot || (family == KBinarySlot && op.slot == slot);
        return op.left == slot || !registersOnly(op.kind);
    };
    for (std::size_t i = h.ops_.size() - 1; i-- > 0;) {
        if (h.ops_[i].kind != KRunWrite || h.ops_[i].slot != slot)
            continue;
        const auto from = h.ops_.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        const auto reader = std::find_if(from, h.ops_.end() - 1, reads);
        if (reader == h.ops_.end() - 1) {
            h.ops_[i].kind = KRunPlace;
            break;
        }
        // Read only as a BINOP's left operand (x[e] := x[e] op y): the
        // element found is loaded into that BINOP's register, which no
        // operation in between writes, rather than staged as a value.
        const std::int32_t family = binaryFamily(reader->kind);
        const bool left = reader->left == slot && !reader->stores && family &&
                          (family != KBinarySlot || reader->slot != slot);
        if (left && std::none_of(reader + 1, h.ops_.end() - 1, reads) &&
            std::none_of(from, reader, [&](const Op &op) { return givesLast(op) == reader->reg; })) {
            h.ops_[i].kind = KRunPlaceLoad;
            h.ops_[i].reg = reader->reg;
            h.ops_[i].k.u = reader->leftRead;
            reader->left = -1;
        }
        break;
    }
    return true;
}

LoopCode::Op &LoopCode::addOp(std::uint16_t kind, std::int32_t reg, std::int32_t slot, std::int32_t other,
                              std::int32_t count, std::int32_t pc)
{
    Held &h = *held_;
    assert(!h.pcs_); // code is built whole before its first run
    h.threaded_ = false;
    // Past the room reserved for it the code grows a quarter at a time: its
    // estimate is near, and a doubling would hold most of it unused.
    if (h.ops_.size() == h.ops_.capacity())
        h.ops_.reserve(h.ops_.size() + h.ops_.size() / 4 + 4);
    h.ops_.emplace_back();
    Op &op = h.ops_.back();
    op.kind = kind;
    op.reg = static_cast<std::uint8_t>(reg);
    assert(slot >= INT16_MIN && slot <= INT16_MAX); // a pointer register (maxRegisters past the loop's slots)
    op.slot = static_cast<std::int16_t>(slot);
    op.other = other;
    op.count = count;
    op.pc = pc;
    return op;
}

bool LoopCode::load(std::int32_t reg, std::int32_t slot, ScriptVariantType tag, ScriptVariantType type)
{
    Held &h = *held_;
    const bool toFloat = type == SVT_FLOAT64;
    // A float read as an integer saturates: the general path does that.
    if (tag > SVT_UINT64 || typeIndex(type) < 0 || reg >= maxRegisters ||
        (!toFloat && (tag == SVT_FLOAT32 || tag == SVT_FLOAT64)))
        return false;
    const auto loaded = static_cast<std::uint16_t>(tag * 2 + (toFloat ? 1 : 0));
    // An element just found for this read is loaded by the same operation.
    // A run's element is read at its tag's width: only of that tag.
    if (!h.ops_.empty() && (h.ops_.back().kind == KElementRead || h.ops_.back().kind == KRunRead) &&
        h.ops_.back().slot == slot &&
        (h.ops_.back().kind == KElementRead || h.elements_[static_cast<std::size_t>(h.ops_.back().other)].tag == tag)) {
        Op &last = h.ops_.back();
        last.kind = static_cast<std::uint16_t>((last.kind == KRunRead ? KRunLoad : KElementLoad) + loaded);
        h.ops_.back().reg = static_cast<std::uint8_t>(reg);
        return true;
    }
    addOp(static_cast<std::uint16_t>(KLoad + loaded), reg, slot);
    return true;
}

bool LoopCode::constant(std::int32_t reg, const ScriptVariant &value, ScriptVariantType type)
{
    Reg k;
    if (typeIndex(type) < 0 || reg >= maxRegisters || !constantAs(value, type, k))
        return false;
    addOp(KConstant, reg).k = k;
    return true;
}

bool LoopCode::compareConstant(std::int32_t reg, const ScriptVariant &value, ScriptVariantType tag)
{
    Reg k;
    switch (tag) {
    case SVT_BOOL: k.u = value.toBool() ? 1 : 0; break;
    case SVT_INT8: k.i = value.toInt8(); break;
    case SVT_UINT8: k.u = value.toUInt8(); break;
    case SVT_INT16: k.i = value.toInt16(); break;
    case SVT_UINT16: k.u = value.toUInt16(); break;
    case SVT_INT32: k.i = value.toInt32(); break;
    case SVT_UINT32: k.u = value.toUInt32(); break;
    case SVT_INT64: k.i = value.toInt64(); break;
    case SVT_UINT64: k.u = value.toUInt64(); break;
    default: return false;
    }
    if (reg >= maxRegisters)
        return false;
    addOp(KConstant, reg).k = k;
    return true;
}

bool LoopCode::binary(std::int32_t reg, std::int32_t op, ScriptVariantType type, std::int32_t pc,
                      const ScriptVariant *right)
{
    Held &h = *held_;
    const std::int32_t t = typeIndex(type), o = operatorIndex(op);
    if (t < 0 || o < 0 || reg + 1 >= maxRegisters)
        return false;
    Reg k{};
    if (right && !constantAs(*right, type, k))
        return false;
    // Where the constant form would need a check, the constant goes
    // through a register, whose operation checks it.
    if (right && t < 4 && checkedConstant(t, o, k))
        return constant(reg + 1, *right, type) && binary(reg, op, type, pc);
    // The not of a bool element just loaded (its truth flipped) is loaded
    // by the element operation itself.
    if (right && op == OpBitXor && t == 0 && k.u == 1 && !h.ops_.empty() &&
        h.ops_.back().kind == KElementLoad + SVT_BOOL * 2 && h.ops_.back().reg == reg) {
        h.ops_.back().kind = KElementNot;
        return true;
    }
    std::uint16_t family = right ? KBinaryConstant : KBinary;
    std::int32_t slot = 0, left = -1;
    std::uint64_t read = 0, leftRead = 0;
    // A signed integer just widened as the right operand of a double
    // division is widened by the operation itself.
    if (!right && t == 4 && op == OpDiv && !h.ops_.empty() && h.ops_.back().kind == KWidenSigned &&
        h.ops_.back().reg == reg + 1) {
        h.ops_.pop_back();
        k.u = widenedRight;
    }
    // A slot just loaded as the right operand is read by the operation.
    if (!right && !h.ops_.empty() && h.ops_.back().reg == reg + 1 && directRead(h.ops_.back().kind, read)) {
        family = KBinarySlot;
        slot = h.ops_.back().slot;
        k.u = read;
        h.ops_.pop_back();
    }
    // So is the left operand's slot, loaded before the right operand took
    // the registers above it: nothing in a statement's value writes a
    // slot. The last operation naming the register must be that load
    // (another may have written it since). A comparison keeps its load,
    // which a branch after it reads itself.
    for (std::size_t at = h.ops_.size(); !truthOperator(op) && at-- > 0;) {
        if (h.ops_[at].reg != reg)
            continue;
        // A constant on the left of a slot it may change places with: the
        // same result to the bit (a double constant is never a NaN).
        const bool commutes =
            op == OpAdd || op == OpMul || (t < 4 && (op == OpBitAnd || op == OpBitOr || op == OpBitXor));
        // The left slot must be one an operation names there (a loop has
        // far fewer).
        if (family == KBinarySlot && h.ops_[at].kind == KConstant && commutes &&
            (t < 4 || !std::isnan(h.ops_[at].k.d)) && slot <= INT16_MAX) {
            family = KBinaryConstant;
            left = slot;
            leftRead = k.u;
            k = h.ops_[at].k;
            h.ops_.erase(h.ops_.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (directRead(h.ops_[at].kind, leftRead)) {
            left = h.ops_[at].slot;
            h.ops_.erase(h.ops_.begin() + static_cast<std::ptrdiff_t>(at));
        }
        break;
    }
    Op &code = addOp(static_cast<std::uint16_t>(family + t * operatorCount + o), reg, slot, op, 0, pc);
    code.left = static_cast<std::int16_t>(left);
    code.leftRead = static_cast<std::uint8_t>(leftRead);
    code.k = k;
    return true;
}

bool LoopCode::store(std::int32_t slot, ScriptVariantType target, std::int32_t reg, ScriptVariantType type,
                     bool truth, std::int32_t count)
{
    Held &h = *held_;
    const bool isFloat = type == SVT_FLOAT64;
    std::uint16_t kind = KEnd;
    // An integer (a truth's 0 or 1 too) into a double: widened first.
    if (target == SVT_FLOAT64 && !isFloat)
        return widen(reg, truth ? SVT_INT64 : type) && store(slot, target, reg, SVT_FLOAT64, false, count);
    if (target == SVT_FLOAT64) {
        kind = KStoreF64;
    } else if (truth) {
        if (target == SVT_BOOL)
            kind = KStoreBool;
    } else if (!isFloat) {
        switch (target) {
        case SVT_INT8: case SVT_UINT8: kind = KStore8; break;
        case SVT_INT16: case SVT_UINT16: kind = KStore16; break;
        case SVT_INT32: case SVT_UINT32: kind = KStore32; break;
        case SVT_INT64: case SVT_UINT64: kind = KStore64; break;
        default: break;
        }
    }
    if (kind == KEnd || typeIndex(type) < 0)
        return false;
    // x := x + k or x - k on a 32-bit integer in any integer operation, or
    // on a 64-bit one in a 64-bit operation: one wrapping add of its own
    // width keeps the bits the operation and the store keep.
    const std::int32_t t = typeIndex(type);
    if (!truth && (kind == KStore32 || (kind == KStore64 && (t == 2 || t == 3))) && !h.ops_.empty()) {
        Op &binary = h.ops_.back();
        const std::int32_t operation = binary.kind - KBinaryConstant - t * operatorCount;
        if (t < 4 && (operation == 0 || operation == 1) && binary.reg == reg && binary.left == slot && !binary.stores) {
            binary.k.u = operation == 0 ? binary.k.u : 0u - binary.k.u;
            binary.kind = kind == KStore32 ? KAdd32 : KAdd64;
            binary.slot = slot;
            binary.count = count;
            return writeBack(slot);
        }
    }
    if (storeResult(slot, kind, reg, type, count))
        return writeBack(slot);
    addOp(kind, reg, slot, 0, count);
    return writeBack(slot);
}

// The BINOP just before, into `reg`, writes its result into the slot
// itself where the store would keep the result's bits as they stand; a
// constant just before becomes the store of a constant.
bool LoopCode::storeResult(std::int32_t slot, std::uint16_t store, std::int32_t reg, ScriptVariantType type,
                           std::int32_t count)
{
    Held &h = *held_;
    if (h.ops_.empty() || h.ops_.back().reg != reg || h.ops_.back().stores)
        return false;
    Op &last = h.ops_.back();
    // A constant is stored as the store would leave it.
    const bool constant = last.kind == KConstant;
    std::int32_t t = constant ? typeIndex(type) : -1;
    if (const std::int32_t family = binaryFamily(last.kind))
        t = (last.kind - family) / operatorCount;
    if (last.kind == KNegateF64)
        t = 4;
    if (t < 0)
        return false;
    // Integers keep their low bits, a truth of integers is 0 or 1, a
    // double its bits.
    const bool integer = t < 4;
    std::uint8_t shift = 0;
    switch (store) {
    case KStore8: shift = 56; break;
    case KStore16: shift = 48; break;
    case KStore32: shift = 32; break;
    case KStore64: case KStoreBool: case KStoreF64: break;
    default: return false;
    }
    if (integer != (store != KStoreF64))
        return false;
    if (constant) {
        last.kind = KStoreConstant;
        last.k.u = last.k.u << shift >> shift;
        last.slot = slot;
    } else {
        last.stores = true;
        last.shiftBytes = shift / 8 & 7;
        last.other = slot;
    }
    last.count = count;
    return true;
}

bool LoopCode::copy(std::int32_t target, ScriptVariantType targetTag, std::int32_t source,
                    ScriptVariantType sourceTag, std::int32_t count)
{
    Held &h = *held_;
    if (sourceTag > SVT_UINT64)
        return false;
    if (targetTag == sourceTag && !h.ops_.empty()) {
        // An element found just before, as the source or the target, is
        // copied by the same operation.
        Op &last = h.ops_.back();
        const bool run = last.kind == KRunRead || last.kind == KRunWrite;
        const bool write = last.kind == KElementWrite || last.kind == KRunWrite;
        if ((run || write || last.kind == KElementRead) && (last.slot == source || (write && last.slot == target))) {
            const bool from = last.slot == source;
            // Between elements of runs, one operation finds both.
            const std::size_t n = h.ops_.size();
            if (from && run && n >= 2 && h.ops_[n - 2].kind == KRunWrite && h.ops_[n - 2].slot == target) {
                Op &both = h.ops_[n - 2];
                both.kind = KCopyRunToRun;
                both.k.u = static_cast<std::uint64_t>(both.other);
                both.other = last.other;
                both.count = count;
                h.ops_.pop_back();
                for (const std::int32_t slot : {source, target})
                    h.staged_.erase(std::remove(h.staged_.begin(), h.staged_.end(), slot), h.staged_.end());
                return true;
            }
            last.kind = from ? (run ? KCopyFromRun : KCopyFromElement) : (run ? KCopyToRun : KCopyToElement);
            last.k.u = static_cast<std::uint64_t>(from ? target : source);
            last.count = count;
            // The copy reads or writes the run's element itself: nothing
            // is staged for it.
            h.staged_.erase(std::remove(h.staged_.begin(), h.staged_.end(), last.slot), h.staged_.end());
            return writeBack(target);
        }
    }
    if (targetTag == sourceTag) {
        addOp(KCopySame, 0, target, source, count);
        return writeBack(target);
    }
    return convertingCopy(target, targetTag, sourceTag, count, nullptr, source);
}

bool LoopCode::copyConstant(std::int32_t target, ScriptVariantType targetTag, const ScriptVariant &value,
                            std::int32_t count)
{
    Held &h = *held_;
    if (!value.plainScalarValue())
        return false;
    if (targetTag == value.type()) {
        // The constant's bits as they stand, in one operation: the one that
        // found the element just before, when it is the target (of a run:
        // nothing is staged for it then).
        const bool run = !h.ops_.empty() && h.ops_.back().kind == KRunWrite;
        if (!h.ops_.empty() && (run || h.ops_.back().kind == KElementWrite) && h.ops_.back().slot == target) {
            h.ops_.back().kind = run ? KConstantToRun : KConstantToElement;
            h.ops_.back().k.u = value.plainScalar<std::uint64_t>();
            h.ops_.back().count = count;
            h.staged_.erase(std::remove(h.staged_.begin(), h.staged_.end(), target), h.staged_.end());
            return true;
        }
        addOp(KStoreConstant, 0, target, 0, count).k.u = value.plainScalar<std::uint64_t>();
        return writeBack(target);
    }
    return convertingCopy(target, targetTag, value.type(), count, &value, 0);
}

// x := y between scalars of different tags, y a slot or a constant: read as
// the widest integer of y's signedness, or as a double for a double target.
bool LoopCode::convertingCopy(std::int32_t target, ScriptVariantType targetTag, ScriptVariantType sourceTag,
                              std::int32_t count, const ScriptVariant *constant, std::int32_t source)
{
    // A truth is no integer, and only a double takes a float.
    if (targetTag > SVT_UINT64 || targetTag == SVT_BOOL || targetTag == SVT_FLOAT32 ||
        (targetTag != SVT_FLOAT64 && sourceTag == SVT_BOOL))
        return false;
    const ScriptVariantType type = targetTag == SVT_FLOAT64 ? SVT_FLOAT64 : isSigned(sourceTag) ? SVT_INT64 : SVT_UINT64;
    return (constant ? this->constant(0, *constant, type) : load(0, source, sourceTag, type)) &&
           store(target, targetTag, 0, type, false, count);
}

bool LoopCode::step(std::int32_t slot, ScriptVariantType tag, bool up, std::int32_t count)
{
    std::uint16_t kind = KEnd;
    switch (tag) {
    // A uint32's bits step as an int32's; only a test of them in 64 bits
    // (joinTests) extends them otherwise.
    case SVT_INT32: case SVT_UINT32: kind = up ? KStepI32Up : KStepI32Down; break;
    case SVT_INT64: kind = up ? KStepI64Up : KStepI64Down; break;
    default: return false;
    }
    addOp(kind, 0, slot, 0, count);
    return writeBack(slot);
}

std::int32_t LoopCode::elementNumber(const Element &element)
{
    // Operations name their element by number and only read it, so that
    // those of one shape share a record: a loop reads and writes the same
    // few elements in statement after statement.
    Held &h = *held_;
    auto same = [&element](const Element &e) {
        return e.base == element.base && e.indexSlot == element.indexSlot && e.index == element.index &&
               e.low == element.low && e.stride == element.stride && e.indexRegister == element.indexRegister &&
               e.field == element.field && e.tag == element.tag && e.indexInt32 == element.indexInt32 &&
               e.run == element.run;
    };
    const auto found = std::find_if(h.elements_.begin(), h.elements_.end(), same);
    if (found != h.elements_.end())
        return static_cast<std::int32_t>(found - h.elements_.begin());
    h.elements_.push_back(element);
    return static_cast<std::int32_t>(h.elements_.size()) - 1;
}

void LoopCode::element(std::int32_t slot, const Element &element, bool write, std::int32_t pc)
{
    Held &h = *held_;
    addOp(element.run ? (write ? KRunWrite : KRunRead) : write ? KElementWrite : KElementRead, 0, slot,
          elementNumber(element), 0, pc);
    // A register found again holds another element from here on.
    h.staged_.erase(std::remove(h.staged_.begin(), h.staged_.end(), slot), h.staged_.end());
    if (element.run && write)
        h.staged_.push_back(slot);
    if (element.run)
        h.stagedRegisters_ = std::max(h.stagedRegisters_, slot + 1);
}

void LoopCode::fixedElement(std::int32_t slot, const Element &element, std::int32_t pc, std::int32_t guard)
{
    Held &h = *held_;
    addOp(element.run ? KRunFixed : KElementFixed, 0, slot, elementNumber(element), 0, pc).k.u =
        static_cast<std::uint64_t>(guard);
    if (element.run)
        h.stagedRegisters_ = std::max(h.stagedRegisters_, slot + 1);
}

std::int32_t LoopCode::guard(std::vector<std::int32_t> storedSlots, std::vector<std::int32_t> storedArrays)
{
    Held &h = *held_;
    h.guards_.push_back({std::move(storedSlots), std::move(storedArrays)});
    return static_cast<std::int32_t>(h.guards_.size()) - 1;
}

void LoopCode::keepLimit(std::int32_t reg, std::int32_t slot, std::int32_t pc, std::int32_t guard)
{
    // No transfer tests the limit itself until joinTests finds one.
    addOp(KKeepLimit, reg, slot, -1, 0, pc).k.u = static_cast<std::uint64_t>(guard);
}

bool LoopCode::readKept(std::int32_t at)
{
    Op &op = held_->ops_[static_cast<std::size_t>(at)];
    if (op.kind < KCompareBranchSlot || op.kind >= KEnd || op.reg != 0)
        return false;
    op.reg = maxRegisters;
    return true;
}

std::int32_t LoopCode::branch(std::int32_t reg, bool when, std::int32_t count)
{
    Held &h = *held_;
    // A comparison just before, into the same register, branches itself.
    if (!h.ops_.empty()) {
        Op &last = h.ops_.back();
        auto branches = [&](std::int32_t kind) {
            last.kind = static_cast<std::uint16_t>(kind);
            last.other = when ? 1 : 0;
            last.count = count;
            return size() - 1;
        };
        // So does the and of two truths in registers.
        if (last.kind == KBinary + operatorIndex(OpLogicalAnd) && last.reg == reg && last.left < 0 && !last.stores)
            return branches(KBranchBoth);
        if (last.kind >= KBinarySlot && last.kind < KCompareBranchSlot && last.reg == reg && last.other >= OpLess &&
            last.other <= OpNotEqual)
            return branches(KCompareBranchSlot + (last.kind - KBinarySlot) / operatorCount * comparisonCount +
                            last.other - OpLess);
        const bool constantRight = last.kind >= KBinaryConstant && last.kind < KCompareBranch;
        if ((constantRight || (last.kind >= KBinary && last.kind < KBinaryConstant)) && last.reg == reg &&
            last.other >= OpLess && last.other <= OpNotEqual) {
            const std::int32_t t = (last.kind - (constantRight ? KBinaryConstant : KBinary)) / operatorCount;
            const std::int32_t c = last.other - OpLess;
            branches((constantRight ? KCompareBranchConstant : KCompareBranch) + t * comparisonCount + c);
            // An int32 or int64 slot read just before it for an integer
            // comparison with a constant is read by the comparison itself.
            if (constantRight && t < 4 && h.ops_.size() >= 2) {
                Op &load = h.ops_[h.ops_.size() - 2];
                if (load.reg == reg && (load.kind == KLoad + SVT_INT32 * 2 || load.kind == KLoad + SVT_INT64 * 2)) {
                    const bool wide = load.kind == KLoad + SVT_INT64 * 2;
                    load.kind = static_cast<std::uint16_t>(KCompareSlotBranch + t * comparisonCount + c);
                    load.reg = wide ? 1 : 0;
                    load.k = last.k;
                    load.other = last.other;
                    load.count = count;
                    h.ops_.pop_back();
                }
            }
            return size() - 1;
        }
    }
    // A bool slot loaded for the branch alone is read by the branch.
    if (!h.ops_.empty() && h.ops_.back().kind == KLoad + SVT_BOOL * 2 && h.ops_.back().reg == reg) {
        h.ops_.back().kind = when ? KBranchSlotTrue : KBranchSlotFalse;
        h.ops_.back().count = count;
        return size() - 1;
    }
    addOp(when ? KBranchTrue : KBranchFalse, reg, 0, 0, count);
    return size() - 1;
}

std::int32_t LoopCode::branchEqual(std::int32_t reg, ScriptVariantType type, bool when, std::int32_t count)
{
    Held &h = *held_;
    // The comparison for equality, which branches itself; against a
    // constant just loaded, the one with a constant right operand.
    if (type != SVT_INT32 && type != SVT_INT64)
        return -1;
    if (!h.ops_.empty() && h.ops_.back().kind == KConstant && h.ops_.back().reg == reg + 1) {
        Op &last = h.ops_.back();
        last.kind =
            static_cast<std::uint16_t>(KBinaryConstant + typeIndex(type) * operatorCount + operatorIndex(OpEqual));
        last.reg = static_cast<std::uint8_t>(reg);
        last.other = OpEqual;
    } else if (!binary(reg, OpEqual, type, 0)) {
        return -1;
    }
    return branch(reg, when, count);
}

std::int32_t LoopCode::jump(std::int32_t count)
{
    Held &h = *held_;
    // The JMP a step takes after it (counted with the step) goes with it.
    if (count == 0 && !h.ops_.empty() && h.ops_.back().kind >= KStepI32Up && h.ops_.back().kind <= KAdd64) {
        h.ops_.back().kind = static_cast<std::uint16_t>(h.ops_.back().kind + stepJumpShift);
        return size() - 1;
    }
    addOp(KJump, 0, 0, 0, count);
    return size() - 1;
}

void LoopCode::exit(std::int32_t pc)
{
    addOp(KExit, 0, 0, 0, 0, pc);
}

std::int32_t LoopCode::call(std::int32_t call, std::int32_t pc)
{
    addOp(KCall, 0, 0, call, 0, pc);
    return size() - 1;
}

void LoopCode::enterInline(std::int32_t at, std::int32_t steps)
{
    Op &op = held_->ops_[static_cast<std::size_t>(at)];
    op.kind = KEnterInline;
    op.count = steps;
}

void LoopCode::returnInline(std::int32_t pc)
{
    addOp(KReturnInline, 0, 0, 0, 1, pc);
}

void LoopCode::form(std::int32_t pc)
{
    addOp(KForm, 0, 0, 0, 0, pc);
}

void LoopCode::restoreTop()
{
    addOp(KRestoreTop);
}

void LoopCode::textChar(std::int32_t reg, std::int32_t slot, std::int32_t pc)
{
    addOp(KTextChar, reg, slot, 0, 0, pc);
}

void LoopCode::level(std::int32_t reg, std::int32_t index, std::int32_t slot, std::int32_t low, std::int32_t size,
                     bool first, std::int32_t pc)
{
    const std::uint16_t kind = index >= 0 ? (first ? KLevel : KLevelAdd) : first ? KLevelSlot : KLevelSlotAdd;
    Op &op = addOp(kind, reg, index >= 0 ? 0 : slot, size, 0, pc);
    op.left = static_cast<std::int16_t>(index);
    op.k.i = low;
}

void LoopCode::textLength(std::int32_t reg, std::int32_t slot, std::int32_t function, std::int32_t pc)
{
    addOp(KTextLength, reg, slot, function, 0, pc);
}

void LoopCode::textEqual(std::int32_t reg, std::int32_t left, std::int32_t right, std::int32_t pc)
{
    addOp(KTextEqual, reg, left, right, 0, pc);
}

void LoopCode::textEqualConstant(std::int32_t reg, std::int32_t left, const std::string &right, std::int32_t pc)
{
    addOp(KTextEqualConstant, reg, left, 0, 0, pc).k.u = reinterpret_cast<std::uintptr_t>(&right);
}

void LoopCode::real(std::int32_t reg, std::int32_t function, std::int32_t pc)
{
    addOp(KReal, reg, 0, function, 0, pc);
}

bool LoopCode::widen(std::int32_t reg, ScriptVariantType type)
{
    if (typeIndex(type) < 0 || type == SVT_FLOAT64)
        return false;
    addOp(isSigned(type) ? KWidenSigned : KWidenUnsigned, reg);
    return true;
}

void LoopCode::truthOfDouble(std::int32_t reg)
{
    addOp(KTruthOfDouble, reg);
}

bool LoopCode::negate(std::int32_t reg, ScriptVariantType type)
{
    Held &h = *held_;
    // An integer's negation wraps as its product with -1 does.
    if (type != SVT_FLOAT64) {
        static const ScriptVariant minusOne = [] {
            ScriptVariant v;
            v.setPlainScalar(~std::uint64_t{0}, SVT_INT64);
            return v;
        }();
        return binary(reg, OpMul, type, 0, &minusOne);
    }
    // A slot just loaded for it is read by the negation itself.
    std::uint64_t read = 0;
    if (!h.ops_.empty() && h.ops_.back().reg == reg && directRead(h.ops_.back().kind, read) &&
        (h.ops_.back().kind - KLoad) % 2 != 0) {
        Op &op = h.ops_.back();
        op.left = static_cast<std::int16_t>(op.slot);
        op.leftRead = static_cast<std::uint8_t>(read);
        op.kind = KNegateF64;
        op.slot = 0;
        return true;
    }
    addOp(KNegateF64, reg);
    return true;
}

void LoopCode::setTarget(std::int32_t at, std::int32_t target, std::int32_t targetPc)
{
    Op &op = held_->ops_[static_cast<std::size_t>(at)];
    op.target = target;
    op.pc = targetPc;
}

void LoopCode::joinTests()
{
    Held &h = *held_;
    std::int32_t keptAt = -1; // a test of the kept limit
    for (std::size_t at = 0; at < h.ops_.size(); ++at) {
        Op &op = h.ops_[at];
        const bool step = op.kind >= KStepI32UpJump && op.kind <= KAdd64Jump;
        const auto to = static_cast<std::size_t>(op.target);
        if ((!step && op.kind != KJump) || to > at)
            continue;
        // A test of a slot against a constant whose branches both go ahead,
        // as a loop's head test does: the one check of the budget at the
        // transfer backwards covers it.
        const Op &test = h.ops_[to];
        // Or a test of an integer slot against the kept limit (limit < x,
        // limit > x, limit <= x, limit >= x): a step's or add's of its own
        // slot, whose bits it gives as the test reads them; a jump's reads
        // the slot's word. Only an unsigned 32-bit slot read for 64 bits
        // needs its own extension, which a step (an int32's) and a jump
        // do not give it.
        const std::int32_t kept = test.kind - KCompareBranchSlot;
        const bool keptTest = test.kind >= KCompareBranchSlot && test.reg == maxRegisters &&
                              kept / comparisonCount < 4 && kept % comparisonCount < 4 &&
                              (!step || op.slot == test.slot) &&
                              (op.kind == KAdd32Jump || op.kind == KAdd64Jump || kept / comparisonCount < 2 ||
                               test.k.u != ReadUInt32);
        if ((!keptTest && (test.kind < KCompareSlotBranch || test.kind >= KBinarySlot)) || test.target <= op.target)
            continue;
        // The test form keeps an add's constant where a BINOP keeps its left
        // slot, its k naming the test.
        const bool add = op.kind == KAdd32Jump || op.kind == KAdd64Jump;
        const std::int64_t delta =
            op.kind == KAdd32Jump ? static_cast<std::int32_t>(static_cast<std::uint32_t>(op.k.u)) : op.k.i;
        if (add && delta != static_cast<std::int16_t>(delta))
            continue;
        // Each comparison of the operation's type as a range of keys: the
        // value in the type's width, its sign bit flipped for a signed type,
        // so that the keys are ordered as the values are. Flipping the sign
        // bit adds it in the width, so a key less its low end is the value
        // less the low end flipped back.
        const std::int32_t family = keptTest ? KCompareBranchSlot : KCompareSlotBranch;
        const std::int32_t type = (test.kind - family) / comparisonCount;
        const std::int32_t comparison = OpLess + (test.kind - family) % comparisonCount;
        SlotTest t;
        t.slot = test.slot;
        t.shift = keptTest ? (type >= 2 && test.k.u == ReadInt32 ? 32 : 0) : test.reg ? 0 : 32;
        t.width = type < 2 ? 0xffffffffu : ~std::uint64_t{0};
        const std::uint64_t mask = type == 0 ? 0x80000000u : type == 2 ? std::uint64_t{1} << 63 : 0;
        const std::uint64_t k = (test.k.u & t.width) ^ mask; // a constant's
        t.count = static_cast<std::uint32_t>(test.count);
        t.taken = test.target;
        ++op.target; // the test's next operation
        if (keptTest) {
            // The limit's entry finds a range never empty: limit > x is x
            // outside limit..width, limit < x outside 0..limit. The branch
            // taken on a key outside it goes the other way round.
            t.kept = true;
            t.base = mask;
            t.fromLimit = comparison == OpGreater || comparison == OpLessEqual;
            const bool inside = comparison == OpLessEqual || comparison == OpGreaterEqual;
            if (inside != (test.other != 0))
                std::swap(t.taken, op.target);
            keptAt = static_cast<std::int32_t>(h.tests_.size());
        } else {
            // x < k is x outside k..width, x > k outside 0..k.
            const bool outside = comparison == OpLess || comparison == OpGreater || comparison == OpNotEqual;
            const bool fromK = comparison != OpGreater && comparison != OpLessEqual;
            const bool toK = comparison != OpLess && comparison != OpGreaterEqual;
            const std::uint64_t low = fromK ? k : 0;
            const std::uint64_t high = toK ? k : t.width;
            t.base = low ^ mask;
            t.span = high - low;
            // A test that branches on a key outside the range branches on
            // one inside the rest of the width; where the range is all of
            // it, the test never branches.
            if ((test.other != 0) == outside) {
                if (t.span == t.width) {
                    t.taken = op.target;
                } else {
                    t.base += t.span + 1;
                    t.span = t.width - t.span - 1;
                }
            }
        }
        if (add)
            op.left = static_cast<std::int16_t>(delta);
        op.kind = static_cast<std::uint16_t>(step ? op.kind + stepTestShift : KJumpTest);
        op.count += static_cast<std::int32_t>(t.count);
        op.other = static_cast<std::int32_t>(h.tests_.size());
        h.tests_.push_back(t);
    }
    for (Op &op : h.ops_)
        if (op.kind == KKeepLimit)
            op.other = keptAt;
    // A jump ahead to such a transfer (from the end of an if's branch to a
    // loop's step) makes that transfer itself, checking the budget where
    // that transfer checks it.
    for (std::size_t at = 0; at < h.ops_.size(); ++at) {
        Op &op = h.ops_[at];
        const Op &to = h.ops_[static_cast<std::size_t>(op.target)];
        if (op.kind == KJump && static_cast<std::size_t>(op.target) > at && to.kind >= KStepI32UpTest &&
            to.kind <= KJumpTest) {
            const std::int32_t count = op.count;
            op = to;
            op.count += count;
        }
    }
}

void LoopCode::joinCopies()
{
    Held &h = *held_;
    // Nothing between two copies in a row can leave, so where nothing
    // branches to the second they run as one operation.
    std::vector<bool> target(h.ops_.size() + 1, false);
    for (const Op &op : h.ops_)
        target[static_cast<std::size_t>(op.target)] = true;
    std::vector<std::int32_t> moved(h.ops_.size() + 1);
    std::size_t to = 0;
    for (std::size_t at = 0; at < h.ops_.size(); ++at) {
        const Op op = h.ops_[at];
        if (op.kind == KCopySame && !target[at] && to > 0 && h.ops_[to - 1].kind == KCopySame) {
            Op &first = h.ops_[to - 1];
            first.kind = KCopyTwo;
            first.k.u = static_cast<std::uint32_t>(op.slot) | std::uint64_t{static_cast<std::uint32_t>(op.other)} << 32;
            first.count += op.count;
            continue;
        }
        moved[at] = static_cast<std::int32_t>(to);
        h.ops_[to++] = op;
    }
    if (to == h.ops_.size())
        return;
    moved[h.ops_.size()] = static_cast<std::int32_t>(to);
    h.ops_.resize(to);
    for (Op &op : h.ops_)
        op.target = moved[static_cast<std::size_t>(op.target)];
    h.threaded_ = false;
}

void LoopCode::joinCaseChains()
{
    Held &h = *held_;
    // A link tests an integer slot for equality with a constant and, where
    // they differ, branches to the next link: one operation reading an
    // int32 or int64 slot, or a load of the slot of any integer tag and a
    // comparison of its register. Both sides are the slot's value extended
    // to the comparison's width, so equal values agree in the slot's own
    // bits: the lookup finds a value from those bits, less the lowest
    // label's, in the slot's width. A constant outside the values the slot
    // extends to never matches and ends the chain.
    struct Link
    {
        std::size_t test = 0; // the branching operation
        std::int32_t slot = -1;
        std::uint64_t mask = 0; // the slot's bits
        std::int64_t value = 0; // the label as the slot's value extends
        std::int32_t count = 0;
    };
    const auto equalIn = [](std::uint16_t family, std::uint16_t kind) {
        const std::int32_t at = kind - family;
        return at >= 0 && at < 4 * comparisonCount && at % comparisonCount == OpEqual - OpLess ? at / comparisonCount
                                                                                               : -1;
    };
    auto linkAt = [&](std::size_t at, Link &link) {
        const Op &op = h.ops_[at];
        std::int32_t t = equalIn(KCompareSlotBranch, op.kind), bits = op.reg ? 64 : 32;
        bool signedTag = true;
        link.test = at;
        if (t < 0 && at + 1 < h.ops_.size() && inFamily(op.kind, KLoad, tagCount * 2) && (op.kind - KLoad) % 2 == 0) {
            const auto tag = static_cast<ScriptVariantType>((op.kind - KLoad) / 2);
            const Op &test = h.ops_[at + 1];
            if (tag < SVT_INT8 || test.reg != op.reg)
                return false;
            t = equalIn(KCompareBranchConstant, test.kind);
            bits = 8 << ((tag - SVT_INT8) / 2);
            signedTag = isSigned(tag);
            link.test = at + 1;
        }
        const Op &test = h.ops_[link.test];
        if (t < 0 || test.other != 0)
            return false;
        // A comparison narrower than the slot compares the slot's low bits.
        const std::int32_t width = t < 2 ? 32 : 64;
        bits = std::min(bits, width);
        link.slot = op.slot;
        link.mask = ~std::uint64_t{0} >> (64 - bits);
        const std::uint64_t low = test.k.u & link.mask;
        const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
        link.value = static_cast<std::int64_t>(signedTag ? (low ^ sign) - sign : low);
        link.count = test.count; // a load counts nothing
        const std::uint64_t compared = width == 64 ? ~std::uint64_t{0} : 0xffffffffu;
        return (static_cast<std::uint64_t>(link.value) & compared) == (test.k.u & compared);
    };
    std::vector<bool> joined(h.ops_.size(), false);
    for (std::size_t head = 0; head < h.ops_.size(); ++head) {
        Link first;
        if (joined[head] || !linkAt(head, first))
            continue;
        std::vector<Link> chain{first};
        std::int64_t low = first.value, high = low;
        for (;;) {
            const auto next = static_cast<std::size_t>(h.ops_[chain.back().test].target);
            Link link;
            if (next <= chain.back().test || next >= h.ops_.size() || !linkAt(next, link) || link.slot != first.slot ||
                link.mask != first.mask || chain.size() >= 256)
                break;
            chain.push_back(link);
            joined[next] = true;
            low = std::min(low, link.value);
            high = std::max(high, link.value);
        }
        // Short chains cost no more than the lookup; sparse labels would
        // need a table far larger than the chain.
        const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
        if (chain.size() < 4 || span >= 4 * chain.size())
            continue;
        CaseTable table;
        table.low = static_cast<std::uint64_t>(low);
        table.mask = first.mask;
        table.entries.resize(static_cast<std::size_t>(span) + 1);
        std::uint32_t count = 0;
        for (const Link &link : chain) {
            count += static_cast<std::uint32_t>(link.count);
            // The first test of a value is the one that takes it.
            CaseEntry &entry =
                table.entries[static_cast<std::size_t>(static_cast<std::uint64_t>(link.value - low))];
            if (entry.target < 0)
                entry = {static_cast<std::int32_t>(link.test + 1), count};
        }
        table.miss = {h.ops_[chain.back().test].target, count};
        h.ops_[head].kind = KCaseTable;
        h.ops_[head].slot = first.slot;
        h.ops_[head].other = static_cast<std::int32_t>(h.tables_.size());
        h.tables_.push_back(std::move(table));
    }
}

// The register whose value an operation takes from the one run just before
// it, -1 for none.
std::int32_t LoopCode::takesLast(const Op &op)
{
    if (binaryFamily(op.kind) == KBinary || inFamily(op.kind, KCompareBranch, typeCount * comparisonCount))
        return op.reg + 1;
    if (binaryFamily(op.kind) || op.kind == KNegateF64)
        return op.left < 0 ? op.reg : -1;
    const bool takes = op.kind == KBranchTrue || op.kind == KBranchFalse ||
                       (op.kind >= KStore8 && op.kind <= KStoreBool) || (op.kind >= KReal && op.kind <= KTextChar &&
                                                                          op.kind != KConstant && op.kind != KCaseTable) ||
                       op.kind == KKeepLimit || op.kind == KStoreRun;
    return takes ? op.reg : -1;
}

// The register an operation writes its result into, -1 for none.
std::int32_t LoopCode::givesLast(const Op &op)
{
    if (binaryFamily(op.kind) || op.kind == KNegateF64)
        return op.stores ? -1 : op.reg;
    const bool gives = inFamily(op.kind, KLoad, KBinary - KLoad) || op.kind == KTake || op.kind == KElementNot ||
                       op.kind == KRunPlaceLoad ||
                       (op.kind >= KReal && op.kind <= KTextEqualConstant && op.kind != KCaseTable) ||
                       (op.kind >= KLevel && op.kind <= KLevelSlotAdd);
    return gives ? op.reg : -1;
}

void LoopCode::passResults()
{
    Held &h = *held_;
    // An operation branched to may follow any other.
    std::vector<bool> target(h.ops_.size() + 1, false);
    target[0] = true;
    for (const Op &op : h.ops_)
        target[static_cast<std::size_t>(op.target)] = true;
    for (const SlotTest &test : h.tests_)
        target[static_cast<std::size_t>(test.taken)] = true;
    for (const CaseTable &table : h.tables_) {
        for (const CaseEntry &entry : table.entries)
            if (entry.target >= 0)
                target[static_cast<std::size_t>(entry.target)] = true;
        target[static_cast<std::size_t>(table.miss.target)] = true;
    }
    // An operand not computed just before is taken from its register by an
    // operation of its own, which the branches to its taker go to instead:
    // `moved` gives each operation's first new index (its take's, if any).
    // A double BINOP's or negation's result kept in its register is passed
    // in the floating register alone: an operation taking it as bits (a
    // store of a truth, a branch, a store into a run) takes it from its
    // register.
    auto ofDoubles = [](const Op &op, std::int32_t family) {
        return inFamily(op.kind, family + 4 * operatorCount, operatorCount);
    };
    auto givesDoubleOnly = [&](const Op &op) {
        return !op.stores && (ofDoubles(op, KBinary) || ofDoubles(op, KBinaryConstant) || ofDoubles(op, KBinarySlot) ||
                              op.kind == KNegateF64);
    };
    auto takesDouble = [&](const Op &op) {
        return (ofDoubles(op, KBinary) && op.k.u != widenedRight) || ofDoubles(op, KBinaryConstant) ||
               ofDoubles(op, KBinarySlot) || inFamily(op.kind, KCompareBranch + 4 * comparisonCount, comparisonCount) ||
               op.kind == KNegateF64 || op.kind == KStoreF64 || op.kind == KReal || op.kind == KTruthOfDouble;
    };
    const std::size_t n = h.ops_.size();
    std::vector<std::int32_t> moved(n + 1);
    std::int32_t next = 0;
    for (std::size_t at = 0; at < n; ++at) {
        moved[at] = next;
        const std::int32_t taken = takesLast(h.ops_[at]);
        next += taken >= 0 && (target[at] || givesLast(h.ops_[at - 1]) != taken ||
                               (givesDoubleOnly(h.ops_[at - 1]) && !takesDouble(h.ops_[at])))
                    ? 2
                    : 1;
    }
    moved[n] = next;
    if (static_cast<std::size_t>(next) == n)
        return;
    // Spread in place from the back, so that the build holds no second
    // copy of the code: an operation moves only to an index at or past its
    // own, which no operation before it still needs.
    h.ops_.reserve(static_cast<std::size_t>(next));
    h.ops_.resize(static_cast<std::size_t>(next));
    for (std::size_t at = n; at-- > 0;) {
        const auto to = static_cast<std::size_t>(moved[at + 1] - 1);
        h.ops_[to] = h.ops_[at];
        if (to > static_cast<std::size_t>(moved[at])) {
            h.ops_[to - 1] = Op{};
            h.ops_[to - 1].kind = KTake;
            h.ops_[to - 1].reg = static_cast<std::uint8_t>(takesLast(h.ops_[to]));
        }
    }
    for (Op &op : h.ops_)
        op.target = moved[static_cast<std::size_t>(op.target)];
    for (SlotTest &test : h.tests_)
        test.taken = moved[static_cast<std::size_t>(test.taken)];
    for (CaseTable &table : h.tables_) {
        for (CaseEntry &entry : table.entries)
            if (entry.target >= 0)
                entry.target = moved[static_cast<std::size_t>(entry.target)];
        table.miss.target = moved[static_cast<std::size_t>(table.miss.target)];
    }
    h.threaded_ = false;
}

// The label of every kind, in kind order, for the interpreter's dispatch.
#define LOOP_EACH_COMPARISON(M, ...)                                                                                   \
    M(__VA_ARGS__ 0) M(__VA_ARGS__ 1) M(__VA_ARGS__ 2) M(__VA_ARGS__ 3) M(__VA_ARGS__ 4) M(__VA_ARGS__ 5)

std::int32_t LoopCode::run(State &state) const
{
    Held &h = *held_;
#define LOOP_LABEL_FIXED(k) &&l_##k,
    // The labels of a family: p_t_o (a comparison's p_t_c), by operator or
    // comparison; p_t_o_left, _store and _both; p_tag_0 and p_tag_1.
#define LOOP_LABEL(p, t, o, ...) &&p##_##t##_##o,
#define LOOP_LABELS(p, t, T) LOOP_OPERATORS(LOOP_LABEL, p, t, )
#define LOOP_COMPARE_LABELS(p, t, T) LOOP_EACH_COMPARISON(LOOP_LABEL, p, t, )
#define LOOP_FORM_LABELS(p, t, o, Op) &&p##_##t##_##o##_left, &&p##_##t##_##o##_store, &&p##_##t##_##o##_both,
#define LOOP_FULL_LABELS(p, t, T) LOOP_OPERATORS(LOOP_FORM_LABELS, p, t, )
#define LOOP_PAIR_LABELS(p, t, S) &&p##_##t##_0, &&p##_##t##_1,
    static const void *const labels[] = {
        LOOP_FIXED(LOOP_LABEL_FIXED) LOOP_TAGS(LOOP_PAIR_LABELS, load, ) LOOP_TAGS(LOOP_PAIR_LABELS, eload, )
            LOOP_TAGS(LOOP_PAIR_LABELS, rload, ) LOOP_TYPES(LOOP_LABELS, binary, ) LOOP_TYPES(LOOP_LABELS, binaryk, )
                LOOP_TYPES(LOOP_COMPARE_LABELS, compare, ) LOOP_TYPES(LOOP_COMPARE_LABELS, comparek, )
                    LOOP_INT_TYPES(LOOP_COMPARE_LABELS, compareslot, ) LOOP_TYPES(LOOP_LABELS, binarys, )
                        LOOP_TYPES(LOOP_COMPARE_LABELS, compares, )};
    static_assert(sizeof(labels) / sizeof(labels[0]) == KEnd, "a label for every kind");
    // The BINOPs that read a slot on the left, store their result or both,
    // three for each kind, in the order of their kinds: those of KBinary
    // and KBinaryConstant, then those of KBinarySlot.
    static const void *const fullLabels[] = {LOOP_TYPES(LOOP_FULL_LABELS, binary, )
                                                 LOOP_TYPES(LOOP_FULL_LABELS, binaryk, )
                                                     LOOP_TYPES(LOOP_FULL_LABELS, binarys, )};
    static_assert(KBinaryConstant == KBinary + binaryKinds, "the BINOP kinds in one run");
    static_assert(sizeof(fullLabels) / sizeof(fullLabels[0]) == 9 * binaryKinds, "full labels for every BINOP");
    // The comparisons of an int32 or int64 slot with a constant, of the
    // int32 and the int64 type.
    static const void *const slotCompareLabels[] = {LOOP_EACH_COMPARISON(LOOP_LABEL, compareslot, 0, )
                                                        LOOP_EACH_COMPARISON(LOOP_LABEL, compareslot, 2, )};
    // The int64 BINOPs with a constant whose left slot is an int32, by
    // operator (add to intdiv), the result kept (_left32) or stored into
    // its slot (_both32).
#define LOOP_BY_LEFT_LABELS(w, o, Op) &&binaryk_2_##o##_left##w, &&binaryk_2_##o##_both##w,
    static const void *const int32LeftLabels[] = {LOOP_BY_LEFT(LOOP_BY_LEFT_LABELS, 32, )};
    // The same with its left slot a wide one, read whole: an int64 BINOP
    // with its result stored, or with a constant, the result kept (_left64)
    // or stored (_both64).
#define LOOP_WIDE_LEFT_LABEL(o, Op) &&binary_2_##o##_both64,
    static const void *const wideLeftLabels[] = {LOOP_BY_LEFT(LOOP_WIDE_LEFT_LABEL)};
    static const void *const wideConstantLabels[] = {LOOP_BY_LEFT(LOOP_BY_LEFT_LABELS, 64, )};
#undef LOOP_WIDE_LEFT_LABEL
#undef LOOP_BY_LEFT_LABELS
    static const void *const elementLoadAtLabels[] = {LOOP_TAGS(LOOP_PAIR_LABELS, eloadi, )};
    static const void *const runLoadAtLabels[] = {
        LOOP_TAGS(LOOP_PAIR_LABELS, rloadi, ) LOOP_TAGS(LOOP_PAIR_LABELS, rloadr, )
            LOOP_TAGS(LOOP_PAIR_LABELS, rloads, ) LOOP_TAGS(LOOP_PAIR_LABELS, rloadp, )};
    // A run's int32 element at a slot's index loaded, then the int32
    // comparison after it with a slot or with the register before, by the
    // comparison that branches.
#define LOOP_LABEL_LOAD_COMPARE(t, c) &&rloadi_compares_##c, &&rloadi_compare_##c,
    static const void *const loadCompareLabels[] = {LOOP_EACH_COMPARISON(LOOP_LABEL_LOAD_COMPARE, 0, )};
#undef LOOP_LABEL_LOAD_COMPARE
    // The same three forms of a double's negation.
    static const void *const negateLabels[] = {&&negate_KNegateF64_left, &&negate_KNegateF64_store,
                                               &&negate_KNegateF64_both};
    // The double comparisons that branch where they are false, of KCompareBranch,
    // KCompareBranchConstant and KCompareBranchSlot.
    static const void *const falseLabels[] = {LOOP_EACH_COMPARISON(LOOP_LABEL, not_compare, 4, )
                                                  LOOP_EACH_COMPARISON(LOOP_LABEL, not_comparek, 4, )
                                                      LOOP_EACH_COMPARISON(LOOP_LABEL, not_compares, 4, )};
    // The four forms of a double division widening its right operand.
    static const void *const widenedLabels[] = {&&widened_5, &&widened_5_left, &&widened_5_store, &&widened_5_both};
#undef LOOP_PAIR_LABELS
#undef LOOP_FULL_LABELS
#undef LOOP_FORM_LABELS
#undef LOOP_COMPARE_LABELS
#undef LOOP_LABELS
#undef LOOP_LABEL
#undef LOOP_LABEL_FIXED

    ScriptVariant **const pointers = state.pointers;
    const ElementBase *const bases = state.bases;
    // Past the registers: a loop's kept limit, then the range its
    // transfers test (SlotTest::kept).
    Reg r[maxRegisters + 3];
    // The result of the operation just run, which the next one takes from
    // here rather than through memory (passResults).
    Reg last{};
    // A double result is also held here, in a floating register, for the
    // double operation taking it: moving it through `last`'s integer
    // register and back put two transfers on the chain of every double
    // expression. Every operation giving a double sets both.
    double lastD = 0.0;
    // The value a BINOP computes, one for all of them: a build that gives
    // each its own keeps as many slots in the frame (a sanitizer's does).
    Reg v{};
    // The truth a comparison gives, one for all of them as `v` is.
    Truth truth;
    // Whether a store the guard names may reach the slot at `p`.
    auto reached = [&](const Guard &guard, const ScriptVariant *p) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        for (const std::int32_t slot : guard.storedSlots)
            if (reinterpret_cast<std::uintptr_t>(pointers[slot]) == at)
                return true;
        for (const std::int32_t array : guard.storedArrays) {
            // A typed run holds no slot a register names.
            if (bases[array].onRun())
                continue;
            const auto first = reinterpret_cast<std::uintptr_t>(bases[array].first);
            if (at >= first && at <= first + std::uintptr_t{bases[array].span} * sizeof(ScriptVariant))
                return true;
        }
        return false;
    };
    if (!h.threaded_) {
        // The pcs first: each label takes its operation's pc's room. Code
        // is complete before its first run, so they are taken once.
        if (!h.pcs_)
            takePcs(h);
        // Which form a BINOP takes is known here, so no operation asks at
        // run time where its operand comes from or its result goes.
        for (Op &op : h.ops_) {
            op.label = labels[op.kind];
            op.to = h.ops_.data() + op.target;
            // Two levels at int32 slots' indices, one after the other into
            // one register (a[i][j]): one operation runs both, reading the
            // second's fields where it lies; both leave at their statement.
            if (op.kind == KLevelSlot && &op + 1 != h.ops_.data() + h.ops_.size() && (&op)[1].kind == KLevelSlotAdd &&
                (&op)[1].reg == op.reg)
                op.label = &&levelSlots;
            if (((op.kind >= KElementRead && op.kind <= KAddRun) || inFamily(op.kind, KElementLoad, KBinary - KElementLoad)) &&
                static_cast<std::size_t>(op.other) < h.elements_.size())
                op.element = &h.elements_[static_cast<std::size_t>(op.other)];
            // A run's element at an int32 slot's index or a register's,
            // one after another, or at a slot's index a stride apart (a
            // field of records): the operation holds the slot or register,
            // the low bound, the stride and the base itself (a load names
            // no pointer register).
            // An element of values at an int32 slot's index, no record's
            // field: a load of the tag it is loaded as holds the slot, the
            // low bound and the base; an element found for writing holds
            // the slot in `left`, the base in `reg` and its tag in `keep`.
            const Element *const e = op.kind == KElementWrite || inFamily(op.kind, KElementLoad, tagCount * 2)
                                         ? op.element : nullptr;
            const bool atSlot = e && e->indexInt32 == int32Slot && e->stride == 1 && e->field == 0 &&
                                e->base <= UINT8_MAX && e->indexSlot <= INT16_MAX;
            if (atSlot && inFamily(op.kind, KElementLoad, tagCount * 2) && e->tag == (op.kind - KElementLoad) / 2) {
                op.label = elementLoadAtLabels[op.kind - KElementLoad];
                op.slot = e->indexSlot;
                op.k.i = e->low;
                op.left = static_cast<std::int16_t>(e->base);
            } else if (atSlot && op.kind == KElementWrite) {
                op.label = &&elementWriteAtSlot;
                op.left = static_cast<std::int16_t>(e->indexSlot);
                op.k.i = e->low;
                op.reg = static_cast<std::uint8_t>(e->base);
                op.keep = e->tag;
            }
            // The not of a bool element, or a constant stored into an
            // element, of values at a register's index or an int32 slot's,
            // no record's field: the operation holds the register or index
            // slot in `slot` and the base in `left`; the not its low bound
            // in `k`, the store (its constant in `k`) its low bound in
            // `keep` and the tag in `reg`.
            const Element *const v = op.kind == KElementNot || op.kind == KConstantToElement ? op.element : nullptr;
            static const void *const valueAtLabels[] = {&&elementNotAtRegister, &&elementNotAtSlot,
                                                        &&constantToElementAtRegister, &&constantToElementAtSlot};
            static_assert(int32Slot == 1, "the index kinds in the labels' order");
            if (v && (v->indexInt32 == int32Slot || (!v->indexInt32 && v->indexRegister >= 0)) && !v->run &&
                v->stride == 1 && v->field == 0 && v->base <= INT16_MAX &&
                (op.kind == KConstantToElement || v->tag == SVT_BOOL)) {
                op.label = valueAtLabels[(op.kind == KElementNot ? 0 : 2) + v->indexInt32];
                if (op.kind == KElementNot) {
                    op.k.i = v->low;
                } else {
                    op.keep = static_cast<std::uint32_t>(v->low);
                    op.reg = static_cast<std::uint8_t>(v->tag);
                }
                op.slot = v->indexInt32 ? v->indexSlot : v->indexRegister;
                op.left = static_cast<std::int16_t>(v->base);
            }
            const bool runLoad = inFamily(op.kind, KRunLoad, tagCount * 2);
            const std::int32_t stride = runLoad ? op.element->stride : 0;
            // At an index slot and its pair, one after another: the
            // operation holds the pair in `other`, its scale in `keep`.
            const bool paired = runLoad && op.element->indexInt32 == int32Pair;
            if (runLoad && (op.element->indexInt32 || (op.element->indexRegister >= 0 && stride == 1)) &&
                (!paired || stride == 1) && op.element->base <= INT16_MAX) {
                const Element &x = *op.element; // `keep` takes the element's place
                const bool slot = x.indexInt32;
                op.label = runLoadAtLabels[(paired ? tagCount * 6 : !slot ? tagCount * 2 : stride == 1 ? 0 : tagCount * 4) +
                                           op.kind - KRunLoad];
                op.slot = slot ? x.indexSlot : x.indexRegister;
                op.k.i = x.low;
                op.left = static_cast<std::int16_t>(x.base);
                op.keep = static_cast<std::uint64_t>(paired ? x.pairScale : x.stride);
                if (paired)
                    op.other = x.pairSlot;
            }
            // A run's element at an int32 slot's index, one after another,
            // copied or stored into: the operation holds the index slot in
            // `slot`, the low bound in `other` and the base in `left`; a
            // copy between two such elements of 4 or 8 bytes the target's
            // as its label reads them.
            auto runAtSlot = [](const Element &x) {
                return x.run && x.indexInt32 == int32Slot && x.stride == 1 && x.base <= INT16_MAX;
            };
            static const void *const runAtSlotLabels[] = {&&atSlot_KCopyFromRun, &&atSlot_KCopyToRun, nullptr,
                                                          &&atSlot_KAddRun};
            static_assert(KAddRun - KCopyFromRun == 3, "the run copies and the add in a row");
            const bool runCopy = op.kind == KConstantToRun || (op.kind >= KCopyFromRun && op.kind <= KAddRun);
            if (runCopy && runAtSlot(*op.element) &&
                (op.kind != KCopyRunToRun || (runAtSlot(h.elements_[static_cast<std::size_t>(op.k.u)]) &&
                                              TypedRun::elementSize(op.element->tag) >= 4))) {
                const Element &e = *op.element;
                if (op.kind == KCopyRunToRun) {
                    const Element &target = h.elements_[static_cast<std::size_t>(op.k.u)];
                    op.k.u = static_cast<std::uint32_t>(target.indexSlot) |
                             std::uint64_t{static_cast<std::uint32_t>(target.low)} << 32;
                    op.keep = static_cast<std::uint64_t>(target.base);
                }
                op.label = op.kind == KConstantToRun ? &&atSlot_KConstantToRun
                           : op.kind == KCopyRunToRun
                               ? (TypedRun::elementSize(e.tag) == 4 ? &&atSlot_KCopyRunToRun_4 : &&atSlot_KCopyRunToRun_8)
                                                         : runAtSlotLabels[op.kind - KCopyFromRun];
                op.slot = e.indexSlot;
                op.other = e.low;
                op.left = static_cast<std::int16_t>(e.base);
            }
            // A storing operation branches nowhere: its store's mask, one
            // AND where a pair of shifts by a loaded count took three.
            if (op.stores)
                op.keep = ~std::uint64_t{0} >> 8 * op.shiftBytes;
            const std::int32_t form = op.left >= 0 ? (op.stores ? 2 : 0) : 1;
            if (op.kind >= KBinary + 4 * operatorCount && op.kind < KBinaryConstant && op.k.u == widenedRight)
                op.label = widenedLabels[op.left >= 0 || op.stores ? 1 + form : 0];
            else if ((op.left >= 0 || op.stores) && op.kind >= KBinary && op.kind < KBinaryConstant + binaryKinds)
                op.label = fullLabels[3 * (op.kind - KBinary) + form];
            else if ((op.left >= 0 || op.stores) && op.kind >= KBinarySlot && op.kind < KBinarySlot + binaryKinds)
                op.label = fullLabels[3 * (2 * binaryKinds + op.kind - KBinarySlot) + form];
            else if ((op.left >= 0 || op.stores) && op.kind == KNegateF64)
                op.label = negateLabels[form];
            const std::int32_t int64Operator = op.kind - (KBinaryConstant + 2 * operatorCount);
            if (op.left >= 0 && int64Operator >= 0 && int64Operator <= 4)
                op.label = (op.leftRead == ReadInt32 ? int32LeftLabels
                                                     : wideConstantLabels)[2 * int64Operator + (op.stores ? 1 : 0)];
            const std::int32_t wideOperator = op.kind - (KBinary + 2 * operatorCount);
            if (op.left >= 0 && op.stores && op.leftRead != ReadInt32 && wideOperator >= 0 && wideOperator <= 4)
                op.label = wideLeftLabels[wideOperator];
            // A comparison branching where it is false.
            static constexpr std::int32_t compareFamilies[] = {KCompareBranch, KCompareBranchConstant,
                                                               KCompareBranchSlot, KCompareSlotBranch};
            for (std::int32_t f = 0; f < 4; ++f) {
                const std::int32_t at = op.kind - compareFamilies[f];
                if (op.other != 0 || at < 0 || at >= (f < 3 ? typeCount : 4) * comparisonCount)
                    continue;
                const std::int32_t c = at % comparisonCount;
                op.label = at / comparisonCount == 4 && f < 3 ? falseLabels[f * comparisonCount + c]
                                                     : labels[op.kind - c + (c < 4 ? 3 - c : 9 - c)];
            }
            // An int32 slot against an int64 constant within its range
            // compares as the int32 itself, with no test of the slot's width.
            if (inFamily(op.kind, KCompareSlotBranch + 2 * comparisonCount, comparisonCount) && op.reg == 0 &&
                op.k.i == static_cast<std::int32_t>(op.k.i)) {
                const auto wide = std::find(slotCompareLabels + comparisonCount, std::end(slotCompareLabels), op.label);
                if (wide != std::end(slotCompareLabels))
                    op.label = *(wide - comparisonCount);
            }
        }
        // A step and the test of another slot: the test reads its slot.
        static const void *const otherTestLabels[] = {
            &&other_KStepI32UpTest, &&other_KStepI32DownTest,
            &&other_KStepI64UpTest, &&other_KStepI64DownTest, &&other_KAdd32Test,     &&other_KAdd64Test};
        static_assert(sizeof(otherTestLabels) / sizeof(otherTestLabels[0]) == KJumpTest - KStepI32UpTest,
                      "a label for every step's test");
        // A test of the kept limit, which it reads from the registers.
        static const void *const keptTestLabels[] = {
            &&kept_KStepI32UpTest, &&kept_KStepI32DownTest,
            &&kept_KStepI64UpTest, &&kept_KStepI64DownTest, &&kept_KAdd32Test,     &&kept_KAdd64Test,
            &&kept_KJumpTest};
        static_assert(sizeof(keptTestLabels) / sizeof(keptTestLabels[0]) == KJumpTest + 1 - KStepI32UpTest,
                      "a label for every transfer's test");
        for (Op &op : h.ops_) {
            if (op.kind < KStepI32UpTest || op.kind > KJumpTest)
                continue;
            SlotTest &t = h.tests_[static_cast<std::size_t>(op.other)];
            if (t.kept)
                op.label = keptTestLabels[op.kind - KStepI32UpTest];
            else if (op.kind != KJumpTest && t.slot != op.slot)
                op.label = otherTestLabels[op.kind - KStepI32UpTest];
            t.to = h.ops_.data() + t.taken;
            op.k.u = reinterpret_cast<std::uintptr_t>(&t);
        }
        for (CaseTable &table : h.tables_) {
            table.miss.to = h.ops_.data() + table.miss.target;
            table.miss.label = table.miss.to->label;
            for (CaseEntry &entry : table.entries)
                entry = entry.target >= 0 ? CaseEntry{entry.target, entry.count, h.ops_.data() + entry.target,
                                                      h.ops_[static_cast<std::size_t>(entry.target)].label}
                                          : table.miss;
            table.size = table.entries.size();
            table.first = table.entries.data();
        }
        for (Op &op : h.ops_)
            if (op.kind == KCaseTable)
                op.k.u = reinterpret_cast<std::uintptr_t>(&h.tables_[static_cast<std::size_t>(op.other)]);
        // A run's int32 element at a slot's index loaded for the int32
        // comparison just after it: the load goes on into the comparison
        // without a dispatch of its own. The comparison stays, for the
        // branches to it: the load leaves its register and `last` as they
        // would be. The comparison with a slot must read the element's
        // register.
        for (std::size_t at = 0; at + 1 < h.ops_.size(); ++at) {
            Op &load = h.ops_[at];
            const Op &compare = h.ops_[at + 1];
            const bool slot = inFamily(compare.kind, KCompareBranchSlot, comparisonCount);
            if (load.label != runLoadAtLabels[SVT_INT32 * 2] ||
                !(slot ? compare.reg == load.reg : inFamily(compare.kind, KCompareBranch, comparisonCount)))
                continue;
            const std::int32_t c = compare.kind - (slot ? KCompareBranchSlot : KCompareBranch);
            const std::int32_t taken = compare.other != 0 ? c : c < 4 ? 3 - c : 9 - c;
            load.label = loadCompareLabels[2 * taken + (slot ? 0 : 1)];
        }
        h.threaded_ = true;
    }
    const Op *ip = h.ops_.data();
    // The instructions the run may complete before another pass might not
    // fit in the budget, counted down by every statement from `room` (set
    // again after each call): a transfer backwards finding it below zero
    // leaves, which takes no comparison of its own. Any room below zero is
    // as good as -1, and the budget keeps it within 32 bits.
    auto roomLeft = [&state] {
        const std::int64_t room = static_cast<std::int64_t>(state.budget) -
                                  static_cast<std::int64_t>(state.executed) - static_cast<std::int64_t>(state.pass);
        return static_cast<std::int32_t>(std::max<std::int64_t>(room, -1));
    };
    std::int32_t room = roomLeft();
    std::int32_t left = room;
    // Each operation goes on to the next through its own jump, which the
    // processor predicts far better than one shared switch.
#define LOOP_NEXT goto *ip->label
    // The ends of an operation: a statement's, which counts it, or one that
    // gives `last` as its register's value.
#define LOOP_END                                                                                                       \
    left -= ip->count;                                                                                                 \
    ++ip;                                                                                                              \
    LOOP_NEXT
#define LOOP_GIVE                                                                                                      \
    r[ip->reg] = last;                                                                                                 \
    ++ip;                                                                                                              \
    LOOP_NEXT
    // A load's end: `value`, a scalar of type S, read for an integer
    // operation or (f) a double one and given, then `then`.
#define LOOP_LOADED(S, f, value, then)                                                                                 \
    last = loadAs<S, f != 0>(value);                                                                                   \
    if (f != 0)                                                                                                        \
        lastD = last.d;                                                                                                \
    r[ip->reg] = last;                                                                                                 \
    ++ip;                                                                                                              \
    then
    // The operand the operation before gave, for an operation of T.
#define LOOP_LAST(T) (std::is_floating_point<T>::value ? asDouble(lastD) : last)
    // Ends a statement that branches: counts it, then goes to the target or
    // on. Before another pass that might not fit in the budget the loop
    // leaves instead, for the target's pc. A macro: a lambda capturing `ip`
    // keeps it in memory, a load and a store on every operation.
#define LOOP_BRANCH(taken)                                                                                             \
    {                                                                                                                  \
        left -= ip->count;                                                                                             \
        /* The way on never goes backwards: only a taken branch asks. */                                               \
        if (!(taken)) {                                                                                                \
            ++ip;                                                                                                      \
        } else {                                                                                                       \
            if (left < 0 && ip->to <= ip)                                                                              \
                goto leave;                                                                                            \
            ip = ip->to;                                                                                               \
        }                                                                                                              \
    }                                                                                                                  \
    LOOP_NEXT
    // The transfer back to a slot test, then the test of the slot's value
    // (the one a step just stored, or read): in a range or not.
    // A step's value is extended as its type E extends; a slot's word
    // (E void) as the test's shift says. The count is the transfer's and
    // the test's: leaving before the test takes the test's back.
#define LOOP_TEST(value, E) LOOP_TEST_IN(value, E, t.base, t.span)
    // The same for a test of the kept limit, its range in the registers.
#define LOOP_TEST_KEPT(value, E) LOOP_TEST_IN(value, E, r[maxRegisters + 1].u, r[maxRegisters + 2].u)
#define LOOP_TEST_IN(value, E, low, span)                                                                              \
    {                                                                                                                  \
        const std::uint64_t bits = (value);                                                                            \
        left -= ip->count;                                                                                             \
        if (left < 0)                                                                                                  \
            goto leaveBeforeTest;                                                                                      \
        const SlotTest &t = *reinterpret_cast<const SlotTest *>(ip->k.u);                                              \
        const std::uint64_t key = (testBits<E>(bits, t.shift) - (low)) & t.width;                                      \
        /* A branch, not a select: the next operation is then known before */                                          \
        /* the slot's value is. The way on, the common one, takes its */                                               \
        /* operation from the transfer itself: `ip` waits on one load. */                                              \
        if (key <= (span)) {                                                                                           \
            ip = t.to;                                                                                                 \
            LOOP_NEXT;                                                                                                 \
        }                                                                                                              \
        ip = ip->to;                                                                                                   \
    }                                                                                                                  \
    LOOP_NEXT
    LOOP_NEXT;

l_KExit:
    state.executed += static_cast<std::uint32_t>(room - left);
    return ip->other;
l_KCall : {
    state.executed += static_cast<std::uint32_t>(room - left);
    const std::int32_t leave = state.calls->makeCall(ip->other, state);
    if (leave >= 0)
        return leave;
    // No operation takes a value across a call (passResults puts a take
    // after it): cleared, the double is not saved around the call.
    lastD = 0.0;
    room = left = roomLeft();
    ++ip;
    LOOP_NEXT;
}
l_KEnterInline:
    // The pass's count holds the routine's instructions: nothing is settled
    // with the budget here.
    if (!state.calls->enterInline(ip->other, state))
        goto l_KCall;
    lastD = 0.0;
    LOOP_END;
l_KReturnInline:
    left -= ip->count;
    state.callReturned = true;
    ++ip;
    LOOP_NEXT;
l_KForm : {
    const std::int32_t completed = state.calls->runForm(ip->other);
    lastD = 0.0;
    if (completed == 0)
        goto leave;
    left -= completed;
    ++ip;
    LOOP_NEXT;
}
l_KRestoreTop:
    *state.machineTop = static_cast<std::int32_t>(state.top);
    state.openCall = -1;
    ++ip;
    LOOP_NEXT;
l_KTextChar : {
    // An index outside the text leaves: the machine's steps give what a
    // character there gives.
    const std::string *text = pointers[ip->slot]->stringText();
    const std::int32_t i = as<std::int32_t>(last);
    if (!text || i < 0 || static_cast<std::size_t>(i) >= text->size())
        goto leave;
    last.i = static_cast<std::int8_t>((*text)[static_cast<std::size_t>(i)]);
    LOOP_GIVE;
}
    // The index less the low bound, unsigned: one below it is past any
    // offset. Both that and the sum stay within int32, so nothing wraps.
#define LOOP_LEVEL(label, index, before)                                                                               \
    label : {                                                                                                          \
        const auto d = static_cast<std::uint64_t>(std::int64_t{index} - ip->k.i);                                      \
        const std::uint64_t sum = (before) + d * static_cast<std::uint32_t>(ip->other);                                \
        if (d > INT32_MAX || sum > INT32_MAX)                                                                          \
            goto leave;                                                                                                \
        last.u = sum;                                                                                                  \
        LOOP_GIVE;                                                                                                     \
    }
    LOOP_LEVEL(l_KLevel, as<std::int32_t>(r[ip->left]), 0)
    LOOP_LEVEL(l_KLevelAdd, as<std::int32_t>(r[ip->left]), r[ip->reg].u)
    LOOP_LEVEL(l_KLevelSlot, pointers[ip->slot]->plainScalar<std::int32_t>(), 0)
    LOOP_LEVEL(l_KLevelSlotAdd, pointers[ip->slot]->plainScalar<std::int32_t>(), r[ip->reg].u)
    // The two levels of a plain a[i][j], the second's operation skipped.
levelSlots : {
    const auto d = static_cast<std::uint64_t>(std::int64_t{pointers[ip->slot]->plainScalar<std::int32_t>()} - ip->k.i);
    const std::uint64_t before = d * static_cast<std::uint32_t>(ip->other);
    const Op &next = ip[1];
    const auto e = static_cast<std::uint64_t>(std::int64_t{pointers[next.slot]->plainScalar<std::int32_t>()} - next.k.i);
    const std::uint64_t sum = before + e * static_cast<std::uint32_t>(next.other);
    if (d > INT32_MAX || before > INT32_MAX || e > INT32_MAX || sum > INT32_MAX)
        goto leave;
    last.u = sum;
    r[ip->reg] = last;
    ip += 2;
    LOOP_NEXT;
}
#undef LOOP_LEVEL
l_KTextLength : {
    const auto index = static_cast<std::size_t>(ip->other);
    const std::string *text = pointers[ip->slot]->stringText();
    if (index >= state.functionCount || !state.functions[index].textLength || !text ||
        text->size() > static_cast<std::size_t>(INT32_MAX))
        goto leave;
    last.i = static_cast<std::int64_t>(text->size());
    LOOP_GIVE;
}
l_KTextEqual : {
    const std::string *left = pointers[ip->slot]->stringText();
    const std::string *right = pointers[ip->other]->stringText();
    if (!left || !right)
        goto leave;
    last.u = sameBytes(*left, *right) ? 1 : 0;
    LOOP_GIVE;
}
l_KTextEqualConstant : {
    const std::string *left = pointers[ip->slot]->stringText();
    if (!left)
        goto leave;
    last.u = sameBytes(*left, *reinterpret_cast<const std::string *>(ip->k.u)) ? 1 : 0;
    LOOP_GIVE;
}
l_KReal : {
    // Only while the function is still bound as a function of one real.
    const auto index = static_cast<std::size_t>(ip->other);
    double (*const f)(double) = index < state.functionCount ? state.functions[index].real : nullptr;
    if (!f)
        goto leave;
    lastD = f(lastD);
    last.d = lastD;
    LOOP_GIVE;
}
#define LOOP_UNARY(kind, expression)                                                                                   \
    l_##kind : expression;                                                                                             \
    LOOP_GIVE;
    LOOP_UNARY(KWidenSigned, lastD = static_cast<double>(last.i); last.d = lastD)
    LOOP_UNARY(KWidenUnsigned, lastD = static_cast<double>(last.u); last.d = lastD)
    LOOP_UNARY(KTruthOfDouble, last.u = lastD != 0 ? 1 : 0)
    // A double's negation passes its result in the floating register alone
    // (passResults) and stores all of its bits. It also reads its operand
    // from its slot (_left), stores its result into its slot as a store
    // would (_store), or both, as a BINOP.
l_KNegateF64:
    lastD = -lastD;
    r[ip->reg].d = lastD;
    ++ip;
    LOOP_NEXT;
negate_KNegateF64_left:
    lastD = -pointers[ip->left]->plainScalar<double>();
    r[ip->reg].d = lastD;
    ++ip;
    LOOP_NEXT;
negate_KNegateF64_both:
    lastD = pointers[ip->left]->plainScalar<double>();
negate_KNegateF64_store : {
    lastD = -lastD;
    ScriptVariant *t = pointers[ip->other];
    t->storePlainScalar(lastD);
    t->setChanged(true);
    LOOP_END;
}
#undef LOOP_UNARY
l_KCaseTable : {
    // Every target lies ahead: no pass ends here.
    const CaseTable &table = *reinterpret_cast<const CaseTable *>(ip->k.u);
    const std::uint64_t at = (pointers[ip->slot]->plainScalar<std::uint64_t>() - table.low) & table.mask;
    const CaseEntry &to = at < table.size ? table.first[at] : table.miss;
    left -= static_cast<std::int32_t>(to.count);
    ip = to.to;
    goto *to.label;
}
l_KJump:
    LOOP_BRANCH(true);
l_KJumpTest:
    LOOP_TEST(pointers[reinterpret_cast<const SlotTest *>(ip->k.u)->slot]->plainScalar<std::uint64_t>(), void);
kept_KJumpTest:
    LOOP_TEST_KEPT(pointers[reinterpret_cast<const SlotTest *>(ip->k.u)->slot]->plainScalar<std::uint64_t>(), void);
l_KBranchTrue:
    LOOP_BRANCH(last.u != 0);
l_KBranchFalse:
    LOOP_BRANCH(last.u == 0);
l_KBranchSlotTrue:
    LOOP_BRANCH(pointers[ip->slot]->plainScalar<bool>());
l_KBranchSlotFalse:
    LOOP_BRANCH(!pointers[ip->slot]->plainScalar<bool>());
l_KBranchBoth : {
    LOOP_BRANCH((truthIs<std::int32_t, OpLogicalAnd>(r[ip->reg], r[ip->reg + 1], ip->other, truth)));
}
l_KCopySame : {
    ScriptVariant *t = pointers[ip->slot];
    t->storePlainScalar(pointers[ip->other]->plainScalar<std::uint64_t>());
    t->setChanged(true);
    LOOP_END;
}
l_KCopyTwo : {
    ScriptVariant *t = pointers[ip->slot];
    t->storePlainScalar(pointers[ip->other]->plainScalar<std::uint64_t>());
    t->setChanged(true);
    ScriptVariant *u = pointers[static_cast<std::uint32_t>(ip->k.u)];
    u->storePlainScalar(pointers[ip->k.u >> 32]->plainScalar<std::uint64_t>());
    u->setChanged(true);
    LOOP_END;
}
#define LOOP_STORE(kind, expression)                                                                                   \
    l_##kind : {                                                                                                       \
        [[maybe_unused]] const Reg &v = last;                                                                          \
        ScriptVariant *t = pointers[ip->slot];                                                                         \
        t->storePlainScalar(expression);                                                                               \
        t->setChanged(true);                                                                                           \
        LOOP_END;                                                                                                      \
    }
    LOOP_STORE(KStore8, static_cast<std::uint8_t>(v.u))
    LOOP_STORE(KStore16, static_cast<std::uint16_t>(v.u))
    LOOP_STORE(KStore32, static_cast<std::uint32_t>(v.u))
    LOOP_STORE(KStore64, v.u)
    LOOP_STORE(KStoreF64, lastD)
    LOOP_STORE(KStoreBool, v.u != 0)
    LOOP_STORE(KStoreConstant, ip->k.u)
#undef LOOP_STORE
    // A step or an add of its slot (`step`, the test's `tested`), alone,
    // then the JMP after it, or the transfer and its test. An add's slot
    // of 32 bits is signed or not: its test extends it as the test's shift
    // says.
#define LOOP_STEPPING(kind, step, tested, E)                                                                           \
    l_##kind : step;                                                                                                   \
    LOOP_END;                                                                                                          \
    l_##kind##Jump : step;                                                                                             \
    LOOP_BRANCH(true);                                                                                                 \
    l_##kind##Test : LOOP_TEST(tested, E);                                                                             \
    kept_##kind##Test : LOOP_TEST_KEPT(tested, E);                                                                     \
    other_##kind##Test : tested;                                                                                       \
    LOOP_TEST(pointers[reinterpret_cast<const SlotTest *>(ip->k.u)->slot]->plainScalar<std::uint64_t>(), void);
#define LOOP_STEP(kind, T, delta)                                                                                      \
    LOOP_STEPPING(kind, stepSlot<T>(*pointers[ip->slot], delta), stepSlot<T>(*pointers[ip->slot], delta), T)
#define LOOP_ADD(kind, U, E)                                                                                           \
    LOOP_STEPPING(kind, addSlot<U>(*pointers[ip->slot], ip->k.u),                                                      \
                  addSlot<U>(*pointers[ip->slot], static_cast<std::uint64_t>(ip->left)), E)
    LOOP_STEP(KStepI32Up, std::int32_t, 1)
    LOOP_STEP(KStepI32Down, std::int32_t, -1)
    LOOP_STEP(KStepI64Up, std::int64_t, 1)
    LOOP_STEP(KStepI64Down, std::int64_t, -1)
    LOOP_ADD(KAdd32, std::uint32_t, void)
    LOOP_ADD(KAdd64, std::uint64_t, std::uint64_t)
#undef LOOP_ADD
#undef LOOP_STEP
#undef LOOP_STEPPING
    // The element of the operation, in `v`, or the loop leaves: an index
    // below the low bound wraps to a huge unsigned offset.
#define LOOP_ELEMENT_AT LOOP_ELEMENT_OF(*ip->element)
#define LOOP_ELEMENT_OF(element)                                                                                       \
    const Element &e = (element);                                                                                      \
    std::int64_t i = e.index;                                                                                          \
    if (e.indexInt32 == int32Slot) {                                                                                   \
        i = pointers[e.indexSlot]->plainScalar<std::int32_t>();                                                        \
    } else if (e.indexInt32) {                                                                                         \
        i = pointers[e.indexSlot]->plainScalar<std::int32_t>() +                                                       \
            std::int64_t{pointers[e.pairSlot]->plainScalar<std::int32_t>()} * e.pairScale;                             \
    } else if (e.indexRegister >= 0) {                                                                                 \
        i = as<std::int32_t>(r[e.indexRegister]);                                                                      \
    } else if (e.indexSlot >= 0) {                                                                                     \
        i = readIndex(*pointers[e.indexSlot]);                                                                         \
        if (i == noIndex)                                                                                              \
            goto leave;                                                                                                \
    }                                                                                                                  \
    const ElementBase &b = bases[e.base];                                                                              \
    const std::int64_t at = (i - e.low) * e.stride;                                                                    \
    if (static_cast<std::uint64_t>(at) > b.span)                                                                       \
        goto leave;
    // An element of a typed run: its scalar at `raw`, its changed flag
    // the run's bit `bit`; the run holds nothing but scalars of its tag.
#define LOOP_RUN_ELEMENT LOOP_RUN_ELEMENT_OF(*ip->element)
#define LOOP_RUN_ELEMENT_OF(element) LOOP_RUN_ELEMENT_SIZED(element, b.width)
    // The same where the operation's kind gives the run's width (its tag's:
    // the tags were checked on entry).
#define LOOP_RUN_ELEMENT_SIZED(element, width)                                                                         \
    LOOP_ELEMENT_OF(element)                                                                                           \
    unsigned char *const raw = b.raw + static_cast<std::uint64_t>(at) * (width);                                       \
    [[maybe_unused]] const std::uint64_t bit = b.bit + static_cast<std::uint64_t>(at);
#define LOOP_ELEMENT_WHERE(differs)                                                                                    \
    LOOP_ELEMENT_AT                                                                                                    \
    ScriptVariant *const v = b.first + at;                                                                             \
    if ((e.field && (v - e.field)->type() == SVT_POINTER) || (differs))                                                \
        goto leave;
#define LOOP_ELEMENT LOOP_ELEMENT_WHERE(v->type() != e.tag)
    // An element written or copied: a plain scalar of its tag, the tag,
    // parts and character index compared at once.
#define LOOP_PLAIN_ELEMENT LOOP_ELEMENT_WHERE(v->plainKey() != e.tag)
l_KElementRead : {
    LOOP_ELEMENT
    pointers[ip->slot] = v;
    ++ip;
    LOOP_NEXT;
}
l_KElementWrite : {
    LOOP_PLAIN_ELEMENT
    pointers[ip->slot] = v;
    ++ip;
    LOOP_NEXT;
}
    // The same at an int32 slot's index (see the labels' setting).
elementWriteAtSlot : {
    const std::int64_t at = std::int64_t{pointers[ip->left]->plainScalar<std::int32_t>()} - ip->k.i;
    const ElementBase &b = bases[ip->reg];
    if (static_cast<std::uint64_t>(at) > b.span || b.first[at].plainKey() != ip->keep)
        goto leave;
    pointers[ip->slot] = b.first + at;
    ++ip;
    LOOP_NEXT;
}
#define LOOP_ELEMENT_LOAD(t, S) LOOP_ELEMENT_LOAD_AS(t, S, 0) LOOP_ELEMENT_LOAD_AS(t, S, 1)                      \
    LOOP_ELEMENT_LOAD_AT(t, S, 0) LOOP_ELEMENT_LOAD_AT(t, S, 1)
#define LOOP_ELEMENT_LOAD_AS(t, S, f)                                                                                  \
    eload_##t##_##f : {                                                                                                \
        LOOP_ELEMENT                                                                                                   \
        LOOP_LOADED(S, f, *v, LOOP_NEXT);                                                                              \
    }
    // The same at an int32 slot's index, as the operation holds it with
    // the low bound and the base.
#define LOOP_ELEMENT_LOAD_AT(t, S, f)                                                                                  \
    eloadi_##t##_##f : {                                                                                               \
        const std::int64_t at = std::int64_t{pointers[ip->slot]->plainScalar<std::int32_t>()} - ip->k.i;               \
        const ElementBase &b = bases[ip->left];                                                                        \
        if (static_cast<std::uint64_t>(at) > b.span || b.first[at].type() != t)                                        \
            goto leave;                                                                                                \
        LOOP_LOADED(S, f, b.first[at], LOOP_NEXT);                                                                     \
    }
    LOOP_TAGS(LOOP_ELEMENT_LOAD)
#undef LOOP_ELEMENT_LOAD
#undef LOOP_ELEMENT_LOAD_AS
#undef LOOP_ELEMENT_LOAD_AT
l_KElementNot : {
    LOOP_ELEMENT
    last.u = v->plainScalar<bool>() ? 0 : 1;
    LOOP_GIVE;
}
    // The same at a register's index or an int32 slot's, as the operation
    // holds them (see the labels' setting).
#define LOOP_VALUE_AT(index, low)                                                                                      \
    const std::int64_t at = (index) - std::int64_t{low};                                                               \
    const ElementBase &b = bases[ip->left];                                                                            \
    if (static_cast<std::uint64_t>(at) > b.span)                                                                       \
        goto leave;                                                                                                    \
    ScriptVariant *const v = b.first + at;
#define LOOP_INDEX_SLOT std::int64_t{pointers[ip->slot]->plainScalar<std::int32_t>()}
#define LOOP_ELEMENT_NOT_AT(label, index)                                                                              \
    label : {                                                                                                          \
        LOOP_VALUE_AT(index, ip->k.i)                                                                                  \
        if (v->type() != SVT_BOOL)                                                                                     \
            goto leave;                                                                                                \
        last.u = v->plainScalar<bool>() ? 0 : 1;                                                                       \
        LOOP_GIVE;                                                                                                     \
    }
#define LOOP_CONSTANT_TO_ELEMENT_AT(label, index)                                                                      \
    label : {                                                                                                          \
        LOOP_VALUE_AT(index, static_cast<std::int32_t>(ip->keep))                                                      \
        if (v->plainKey() != ip->reg)                                                                                  \
            goto leave;                                                                                                \
        v->storePlainScalar(ip->k.u);                                                                                  \
        v->setChanged(true);                                                                                           \
        LOOP_END;                                                                                                      \
    }
    LOOP_ELEMENT_NOT_AT(elementNotAtRegister, std::int64_t{as<std::int32_t>(r[ip->slot])})
    LOOP_CONSTANT_TO_ELEMENT_AT(constantToElementAtRegister, std::int64_t{as<std::int32_t>(r[ip->slot])})
    LOOP_ELEMENT_NOT_AT(elementNotAtSlot, LOOP_INDEX_SLOT)
    LOOP_CONSTANT_TO_ELEMENT_AT(constantToElementAtSlot, LOOP_INDEX_SLOT)
#undef LOOP_CONSTANT_TO_ELEMENT_AT
#undef LOOP_ELEMENT_NOT_AT
#undef LOOP_INDEX_SLOT
#undef LOOP_VALUE_AT
l_KCopyFromElement : {
    LOOP_PLAIN_ELEMENT
    ScriptVariant *t = pointers[ip->k.u];
    t->storePlainScalar(v->plainScalar<std::uint64_t>());
    t->setChanged(true);
    LOOP_END;
}
l_KCopyToElement : {
    LOOP_PLAIN_ELEMENT
    v->storePlainScalar(pointers[ip->k.u]->plainScalar<std::uint64_t>());
    v->setChanged(true);
    LOOP_END;
}
l_KConstantToElement : {
    LOOP_PLAIN_ELEMENT
    v->storePlainScalar(ip->k.u);
    v->setChanged(true);
    LOOP_END;
}
l_KElementFixed : {
    LOOP_ELEMENT
    // A text is read through the register where a test compares it.
    if (!v->plainScalarValue() && e.tag != SVT_STRING)
        goto leave;
    // No store of the loop may reach the index slot.
    if (e.indexSlot >= 0 && reached(h.guards_[static_cast<std::size_t>(ip->k.u)], pointers[e.indexSlot]))
        goto leave;
    if (e.indexInt32 == int32Pair && reached(h.guards_[static_cast<std::size_t>(ip->k.u)], pointers[e.pairSlot]))
        goto leave;
    pointers[ip->slot] = v;
    ++ip;
    LOOP_NEXT;
}
#undef LOOP_PLAIN_ELEMENT
#undef LOOP_ELEMENT
#undef LOOP_ELEMENT_WHERE
l_KRunFixed : {
    LOOP_RUN_ELEMENT
    // A copy read for as long as the loop runs: no store of the loop may
    // reach the index slot, nor any element of the run (an array passed
    // by var may be the one the loop stores into).
    const Guard &guard = h.guards_[static_cast<std::size_t>(ip->k.u)];
    if ((e.indexSlot >= 0 && reached(guard, pointers[e.indexSlot])) ||
        (e.indexInt32 == int32Pair && reached(guard, pointers[e.pairSlot])))
        goto leave;
    for (const std::int32_t array : guard.storedArrays)
        if (bases[array].changed == b.changed)
            goto leave;
    ScriptVariant &copy = state.staged[ip->slot].value;
    copy.setPlainScalar(runBits(raw, b.width), e.tag);
    copy.setChanged(TypedRun::changedBit(b.changed, bit));
    pointers[ip->slot] = &copy;
    ++ip;
    LOOP_NEXT;
}
l_KRunRead:
l_KRunWrite : {
    LOOP_RUN_ELEMENT
    Staged &staged = state.staged[ip->slot];
    staged.value.setPlainScalar(runBits(raw, b.width), e.tag);
    staged.value.setChanged(TypedRun::changedBit(b.changed, bit));
    staged.raw = raw;
    staged.changed = b.changed;
    staged.bit = bit;
    staged.width = b.width;
    pointers[ip->slot] = &staged.value;
    ++ip;
    LOOP_NEXT;
}
    // A label each: the run reads no kind.
#define LOOP_RUN_PLACE(kind, load)                                                                                     \
    l_##kind : {                                                                                                       \
        LOOP_RUN_ELEMENT                                                                                               \
        Staged &staged = state.staged[ip->slot];                                                                       \
        staged.raw = raw;                                                                                              \
        staged.changed = b.changed;                                                                                    \
        staged.bit = bit;                                                                                              \
        staged.width = b.width;                                                                                        \
        if (load) {                                                                                                    \
            /* As the BINOP reads a slot of the element's tag (operandOf). */                                          \
            last.u = runBits(raw, b.width);                                                                            \
            if (ip->k.u == ReadInt32)                                                                                  \
                last.i = static_cast<std::int32_t>(last.u);                                                            \
            lastD = last.d;                                                                                            \
            r[ip->reg] = last;                                                                                         \
        }                                                                                                              \
        ++ip;                                                                                                          \
        LOOP_NEXT;                                                                                                     \
    }
    LOOP_RUN_PLACE(KRunPlace, false)
    LOOP_RUN_PLACE(KRunPlaceLoad, true)
#undef LOOP_RUN_PLACE
l_KStoreRun : {
    const Staged &staged = state.staged[ip->slot];
    putRunBits(staged.raw, staged.width, last.u);
    TypedRun::setChangedBit(staged.changed, staged.bit, true);
    LOOP_END;
}
l_KRunWriteBack : {
    const Staged &staged = state.staged[ip->slot];
    putRunBits(staged.raw, staged.width, staged.value.plainScalar<std::uint64_t>());
    TypedRun::setChangedBit(staged.changed, staged.bit, staged.value.changed());
    ++ip;
    LOOP_NEXT;
}
#define LOOP_RUN_LOAD_AS(t, S, f)                                                                                      \
    rload_##t##_##f : {                                                                                                \
        LOOP_RUN_ELEMENT_SIZED(*ip->element, sizeof(S))                                                                \
        S s;                                                                                                           \
        std::memcpy(&s, raw, sizeof s);                                                                                \
        LOOP_LOADED(S, f, s, LOOP_NEXT);                                                                               \
    }                                                                                                                  \
    /* The same at an int32 slot's index or a register's, as the */                                                    \
    /* operation holds them, a slot's index a stride apart, or a */                                                    \
    /* slot's index plus its pair's times the pair's scale. */                                                         \
    LOOP_RUN_LOAD_AT(rloadi_##t##_##f, pointers[ip->slot]->plainScalar<std::int32_t>(), S, f, , LOOP_NEXT)             \
    LOOP_RUN_LOAD_AT(rloadr_##t##_##f, as<std::int32_t>(r[ip->slot]), S, f, , LOOP_NEXT)                               \
    LOOP_RUN_LOAD_AT(rloads_##t##_##f, pointers[ip->slot]->plainScalar<std::int32_t>(), S, f,                          \
                     *static_cast<std::int64_t>(ip->keep), LOOP_NEXT)                                                  \
    LOOP_RUN_LOAD_AT(rloadp_##t##_##f,                                                                                 \
                     pointers[ip->slot]->plainScalar<std::int32_t>() +                                                 \
                         std::int64_t{pointers[ip->other]->plainScalar<std::int32_t>()} *                              \
                             static_cast<std::int32_t>(ip->keep),                                                      \
                     S, f, , LOOP_NEXT)
    // `then`: what follows the load, the next operation's dispatch or the
    // comparison the load goes on into.
#define LOOP_RUN_LOAD_AT(label, index, S, f, stride, then)                                                             \
    label : {                                                                                                          \
        const std::int64_t at = (std::int64_t{index} - ip->k.i) stride;                                                \
        const ElementBase &b = bases[ip->left];                                                                        \
        if (static_cast<std::uint64_t>(at) > b.span)                                                                   \
            goto leave;                                                                                                \
        S s;                                                                                                           \
        std::memcpy(&s, b.raw + static_cast<std::uint64_t>(at) * sizeof(S), sizeof s);                                 \
        LOOP_LOADED(S, f, s, then);                                                                                    \
    }
#define LOOP_RUN_LOAD(t, S) LOOP_RUN_LOAD_AS(t, S, 0) LOOP_RUN_LOAD_AS(t, S, 1)
    LOOP_TAGS(LOOP_RUN_LOAD)
#undef LOOP_RUN_LOAD
    // The load, then the comparison after it (see the labels' setting):
    // the element on the left of a slot, or on the right of the register
    // the comparison reads.
#define LOOP_LOAD_COMPARE(t, c)                                                                                        \
    LOOP_RUN_LOAD_AT(rloadi_compares_##c, pointers[ip->slot]->plainScalar<std::int32_t>(), std::int32_t, 0, ,          \
                     LOOP_BRANCH((truthIs<std::int32_t, OpLess + c>(                                                   \
                         last, operandOf<std::int32_t>(*pointers[ip->slot], ip->k.u), 1, truth))))                     \
    LOOP_RUN_LOAD_AT(rloadi_compare_##c, pointers[ip->slot]->plainScalar<std::int32_t>(), std::int32_t, 0, ,           \
                     LOOP_BRANCH((truthIs<std::int32_t, OpLess + c>(r[ip->reg], last, 1, truth))))
    LOOP_EACH_COMPARISON(LOOP_LOAD_COMPARE, 0, )
#undef LOOP_LOAD_COMPARE
#undef LOOP_RUN_LOAD_AS
#undef LOOP_RUN_LOAD_AT
    // The same find for a run's element at an int32 slot's index, one
    // after another: the operation holds the index slot, the low bound and
    // the base itself (see the labels' setting), so that the find waits on
    // no Element.
#define LOOP_RUN_AT(index, low, base) LOOP_RUN_AT_SIZED(index, low, base, b.width)
#define LOOP_RUN_AT_SIZED(index, low, base, width)                                                                     \
    const std::int64_t at = std::int64_t{pointers[index]->plainScalar<std::int32_t>()} - (low);                        \
    const ElementBase &b = bases[base];                                                                                \
    if (static_cast<std::uint64_t>(at) > b.span)                                                                       \
        goto leave;                                                                                                    \
    unsigned char *const raw = b.raw + static_cast<std::uint64_t>(at) * (width);                                       \
    [[maybe_unused]] const std::uint64_t bit = b.bit + static_cast<std::uint64_t>(at);
#define LOOP_RUN_AT_SLOT LOOP_RUN_AT(ip->slot, ip->other, ip->left)
#define LOOP_FROM_RUN(label, find)                                                                                     \
    label : {                                                                                                          \
        find                                                                                                           \
        ScriptVariant *t = pointers[ip->k.u];                                                                          \
        t->storePlainScalar(runBits(raw, b.width));                                                                    \
        t->setChanged(true);                                                                                           \
        LOOP_END;                                                                                                      \
    }
    LOOP_FROM_RUN(l_KCopyFromRun, LOOP_RUN_ELEMENT)
    LOOP_FROM_RUN(atSlot_KCopyFromRun, LOOP_RUN_AT_SLOT)
#undef LOOP_FROM_RUN
    // A run's element found for writing, then `value` stored into it: a
    // slot of its tag, the element plus k (the run's width is its tag's, so
    // the sum wraps as KAdd32's or KAdd64's store), a constant of its tag.
#define LOOP_TO_RUN_AS(label, find, value)                                                                             \
    label : {                                                                                                          \
        find                                                                                                           \
        putRunBits(raw, b.width, value);                                                                               \
        TypedRun::setChangedBit(b.changed, bit, true);                                                                 \
        LOOP_END;                                                                                                      \
    }
#define LOOP_TO_RUN(kind, value)                                                                                       \
    LOOP_TO_RUN_AS(l_##kind, LOOP_RUN_ELEMENT, value)                                                                  \
    LOOP_TO_RUN_AS(atSlot_##kind, LOOP_RUN_AT_SLOT, value)
    LOOP_TO_RUN(KCopyToRun, pointers[ip->k.u]->plainScalar<std::uint64_t>())
    LOOP_TO_RUN(KAddRun, runBits(raw, b.width) + ip->k.u)
    LOOP_TO_RUN(KConstantToRun, ip->k.u)
#undef LOOP_TO_RUN
#undef LOOP_TO_RUN_AS
    // The target first, as the element found for writing was; nothing is
    // written until both are found. Both runs hold the tag's width.
#define LOOP_RUN_TO_RUN(label, findTarget, find) LOOP_RUN_TO_RUN_AS(label, findTarget, find, copyRunBits(to, raw, b.width))
#define LOOP_RUN_TO_RUN_AS(label, findTarget, find, copy)                                                              \
    label : {                                                                                                          \
        unsigned char *to = nullptr;                                                                                   \
        std::uint64_t toBit = 0;                                                                                       \
        const ElementBase *toBase = nullptr;                                                                           \
        {                                                                                                              \
            findTarget                                                                                                 \
            to = raw;                                                                                                  \
            toBit = bit;                                                                                               \
            toBase = &b;                                                                                               \
        }                                                                                                              \
        find                                                                                                           \
        copy;                                                                                                          \
        TypedRun::setChangedBit(toBase->changed, toBit, true);                                                         \
        LOOP_END;                                                                                                      \
    }
    LOOP_RUN_TO_RUN(l_KCopyRunToRun, LOOP_RUN_ELEMENT_OF(h.elements_[static_cast<std::size_t>(ip->k.u)]),
                    LOOP_RUN_ELEMENT)
    // The target's index slot in k's low half, its low bound in the high
    // half, its base in `keep`.
    // By the tag's width, which both runs hold: no test of it on the way.
#define LOOP_RUN_TO_RUN_SIZED(W)                                                                                       \
    LOOP_RUN_TO_RUN_AS(atSlot_KCopyRunToRun_##W,                                                                       \
                       LOOP_RUN_AT_SIZED(static_cast<std::uint32_t>(ip->k.u), static_cast<std::int32_t>(ip->k.u >> 32), \
                                         ip->keep, W),                                                                 \
                       LOOP_RUN_AT_SIZED(ip->slot, ip->other, ip->left, W), std::memcpy(to, raw, W))
    LOOP_RUN_TO_RUN_SIZED(4)
    LOOP_RUN_TO_RUN_SIZED(8)
#undef LOOP_RUN_TO_RUN_SIZED
#undef LOOP_RUN_TO_RUN_AS
#undef LOOP_RUN_TO_RUN
#undef LOOP_RUN_AT_SIZED
#undef LOOP_RUN_AT_SLOT
#undef LOOP_RUN_AT
#undef LOOP_RUN_ELEMENT
#undef LOOP_RUN_ELEMENT_OF
#undef LOOP_RUN_ELEMENT_SIZED
#undef LOOP_ELEMENT_AT
#undef LOOP_ELEMENT_OF
l_KKeepLimit:
    // Nor the slot the limit is computed from.
    if (reached(h.guards_[static_cast<std::size_t>(ip->k.u)], pointers[ip->slot]))
        goto leave;
    r[maxRegisters] = last;
    if (ip->other >= 0) {
        const SlotTest &t = h.tests_[static_cast<std::size_t>(ip->other)];
        const std::uint64_t key = (last.u & t.width) ^ t.base;
        r[maxRegisters + 1].u = t.fromLimit ? key ^ t.base : t.base;
        r[maxRegisters + 2].u = t.fromLimit ? t.width - key : key;
    }
    ++ip;
    LOOP_NEXT;
l_KTake:
    last = r[ip->reg];
    lastD = r[ip->reg].d;
    ++ip;
    LOOP_NEXT;
l_KConstant:
    last = ip->k;
    lastD = ip->k.d;
    LOOP_GIVE;
#define LOOP_LOAD(t, S) LOOP_LOAD_AS(t, S, 0) LOOP_LOAD_AS(t, S, 1)
#define LOOP_LOAD_AS(t, S, f)                                                                                          \
    load_##t##_##f : LOOP_LOADED(S, f, *pointers[ip->slot], LOOP_NEXT);
    LOOP_TAGS(LOOP_LOAD)
#undef LOOP_LOAD_AS
#undef LOOP_LOAD
    // A BINOP of its left operand and its right, its result into its
    // register; the forms chosen when the code is first run read the left
    // operand from its slot (_left), store the result into its slot as a
    // store would (_store), or both. The operand the operation before
    // computed comes from `last`.
#define LOOP_LEFT_SLOT(T) operandOf<T>(*pointers[ip->left], ip->leftRead)
    // An int64 BINOP by the kind of its left slot, read without the test
    // of its width: an int32 (an int's counter in a wide expression) with a
    // constant, or a wide one with a constant or the operation before.
#define LOOP_LEFT_INT32 operandOf<std::int64_t>(*pointers[ip->left], ReadInt32)
#define LOOP_LEFT_WIDE operandOf<std::int64_t>(*pointers[ip->left], ReadWide)
#define LOOP_BINARY_BY_LEFT(o, Operator)                                                                               \
    LOOP_RESULT_FORM(binaryk_2_##o##_left32, LOOP_LEFT_INT32, ip->k, std::int64_t, Operator,                           \
                     LOOP_RESULT_TO_REGISTER(std::int64_t), true)                                                      \
    LOOP_RESULT_FORM(binaryk_2_##o##_both32, LOOP_LEFT_INT32, ip->k, std::int64_t, Operator,                           \
                     LOOP_RESULT_TO_SLOT(std::int64_t), true)                                                          \
    LOOP_RESULT_FORM(binary_2_##o##_both64, LOOP_LEFT_WIDE, LOOP_LAST(std::int64_t), std::int64_t, Operator,           \
                     LOOP_RESULT_TO_SLOT(std::int64_t), false)                                                         \
    LOOP_RESULT_FORM(binaryk_2_##o##_left64, LOOP_LEFT_WIDE, ip->k, std::int64_t, Operator,                            \
                     LOOP_RESULT_TO_REGISTER(std::int64_t), true)                                                      \
    LOOP_RESULT_FORM(binaryk_2_##o##_both64, LOOP_LEFT_WIDE, ip->k, std::int64_t, Operator,                            \
                     LOOP_RESULT_TO_SLOT(std::int64_t), true)
    // A double only in the floating register (passResults).
#define LOOP_RESULT_TO_REGISTER(T)                                                                                     \
    if constexpr (std::is_floating_point<T>::value)                                                                    \
        lastD = v.d;                                                                                                   \
    else                                                                                                               \
        last = v;                                                                                                      \
    r[ip->reg] = v;
    // A double keeps all of its bits: no mask to look up.
#define LOOP_RESULT_TO_SLOT(T)                                                                                         \
    ScriptVariant *t = pointers[ip->other];                                                                            \
    t->storePlainScalar(std::is_floating_point<T>::value ? v.u : v.u & ip->keep);                                      \
    t->setChanged(true);                                                                                               \
    left -= ip->count;
#define LOOP_RESULT_FORM(label, left, right, T, Operator, to, K)                                                       \
    label : {                                                                                                          \
        v = left;                                                                                                      \
        if (!binaryOp<T, Operator, K>(v, right))                                                                       \
            goto leave;                                                                                                \
        to                                                                                                             \
        ++ip;                                                                                                          \
        LOOP_NEXT;                                                                                                     \
    }
#define LOOP_RESULT(label, leftRegister, right, T, Operator, K)                                                        \
    LOOP_RESULT_FORM(label, leftRegister, right, T, Operator, LOOP_RESULT_TO_REGISTER(T), K)                           \
    LOOP_RESULT_FORM(label##_left, LOOP_LEFT_SLOT(T), right, T, Operator, LOOP_RESULT_TO_REGISTER(T), K)               \
    LOOP_RESULT_FORM(label##_store, leftRegister, right, T, Operator, LOOP_RESULT_TO_SLOT(T), K)                       \
    LOOP_RESULT_FORM(label##_both, LOOP_LEFT_SLOT(T), right, T, Operator, LOOP_RESULT_TO_SLOT(T), K)
#define LOOP_BINARY(t, T, o, Operator)                                                                                 \
    LOOP_RESULT(binary_##t##_##o, r[ip->reg], LOOP_LAST(T), T, Operator, false)                                        \
    LOOP_RESULT(binaryk_##t##_##o, LOOP_LAST(T), ip->k, T, Operator, true)                                             \
    LOOP_RESULT(binarys_##t##_##o, LOOP_LAST(T), operandOf<T>(*pointers[ip->slot], ip->k.u), T, Operator, false)
#define LOOP_BINARY_TYPE(t, T) LOOP_OPERATORS(LOOP_BINARY, t, T, )
    LOOP_TYPES(LOOP_BINARY_TYPE)
    LOOP_BY_LEFT(LOOP_BINARY_BY_LEFT)
#undef LOOP_BINARY_BY_LEFT
#undef LOOP_LEFT_INT32
#undef LOOP_LEFT_WIDE
    LOOP_RESULT(widened_5, r[ip->reg], widened(last), double, OpDiv, false)
#undef LOOP_BINARY_TYPE
#undef LOOP_BINARY
#undef LOOP_RESULT
#undef LOOP_RESULT_FORM
#undef LOOP_RESULT_TO_SLOT
#undef LOOP_RESULT_TO_REGISTER
#undef LOOP_LEFT_SLOT
    // A comparison branches on its truth: one that branches where it is
    // false takes the inverse comparison's label, or for doubles (false
    // for a NaN either way) a label of its own, prefixed not_.
#define LOOP_COMPARE(t, T, c) LOOP_COMPARE_AS(c, OpLess + c, t, T, , 1)
#define LOOP_COMPARE_AS(c, Operator, t, T, n, When)                                                                    \
    n##compare_##t##_##c : {                                                                                           \
        LOOP_BRANCH((truthIs<T, Operator>(r[ip->reg], LOOP_LAST(T), When, truth)));                                    \
    }                                                                                                                  \
    /* A test against a constant reads its register, not the result */                                                 \
    /* passed: its branch, often a hard one to predict, ran faster so. */                                              \
    n##comparek_##t##_##c : {                                                                                          \
        LOOP_BRANCH((truthIs<T, Operator>(r[ip->reg], ip->k, When, truth)));                                           \
    }                                                                                                                  \
    n##compares_##t##_##c : {                                                                                          \
        LOOP_BRANCH((truthIs<T, Operator>(r[ip->reg], operandOf<T>(*pointers[ip->slot], ip->k.u), When, truth)));      \
    }
#define LOOP_COMPARE_TYPE(t, T) LOOP_EACH_COMPARISON(LOOP_COMPARE, t, T, )
    LOOP_TYPES(LOOP_COMPARE_TYPE)
#define LOOP_COMPARE_FALSE(t, c) LOOP_COMPARE_AS(c, OpLess + c, t, double, not_, 0)
    LOOP_EACH_COMPARISON(LOOP_COMPARE_FALSE, 4, )
#undef LOOP_COMPARE_FALSE
#undef LOOP_COMPARE_TYPE
#undef LOOP_COMPARE_AS
#undef LOOP_COMPARE
#define LOOP_COMPARE_SLOT(t, T, c)                                                                                     \
    compareslot_##t##_##c : {                                                                                          \
        const ScriptVariant &x = *pointers[ip->slot];                                                                  \
        Reg v;                                                                                                         \
        /* A 32-bit comparison reads the low half alone: no width to test. */                                          \
        if constexpr (sizeof(T) == 4)                                                                                  \
            v.u = x.plainScalar<std::uint64_t>();                                                                      \
        else                                                                                                           \
            v.i = ip->reg ? x.plainScalar<std::int64_t>() : x.plainScalar<std::int32_t>();                             \
        LOOP_BRANCH((truthIs<T, OpLess + c>(v, ip->k, 1, truth)));                                                     \
    }
#define LOOP_COMPARE_SLOT_TYPE(t, T) LOOP_EACH_COMPARISON(LOOP_COMPARE_SLOT, t, T, )
    LOOP_INT_TYPES(LOOP_COMPARE_SLOT_TYPE)
#undef LOOP_COMPARE_SLOT_TYPE
#undef LOOP_COMPARE_SLOT
#undef LOOP_TEST
#undef LOOP_TEST_KEPT
#undef LOOP_TEST_IN
#undef LOOP_BRANCH
#undef LOOP_LAST
#undef LOOP_LOADED
#undef LOOP_GIVE
#undef LOOP_END
#undef LOOP_NEXT

leaveBeforeTest:
    left += static_cast<std::int32_t>(reinterpret_cast<const SlotTest *>(ip->k.u)->count);
leave:
    // The loop leaves or stops for a call, or the operation cannot complete
    // and its statement starts over in the machine's own steps.
    state.executed += static_cast<std::uint32_t>(room - left);
    return pcAt(h, static_cast<std::size_t>(ip - h.ops_.data()));
}

bool LoopCode::truthOperator(std::int32_t op)
{
    return op == OpLogicalAnd || op == OpLogicalOr || (op >= OpLess && op <= OpNotEqual);
}

#undef LOOP_EACH_COMPARISON
#undef LOOP_FIXED
#undef LOOP_OPERATORS
#undef LOOP_TYPES
#undef LOOP_INT_TYPES
#undef LOOP_BY_LEFT
#undef LOOP_TAGS

