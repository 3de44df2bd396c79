/*
 * Runs operator semantics of the script machine through tables of operands and expected results.
 * Binary operators and folds write their result to a separate variant, while unary operators
 * rewrite the slot they are given. Most checks compare the text form with its type prefix, so a
 * wrong tag fails as surely as a wrong number. The later tests cover what a table row cannot show:
 * thrown errors, a result stored over an operand, a write through a pointer, and element equality,
 * which depends on which value stands on the left.
 */
#include "script/tests/vmvalues.h"
#include "script/vm/operatorcode.h"
#include "script/vm/valueoperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Gives the operation a fresh variant to write to, so a call can stand inside an expectation. The
// result here is never one of the operands; the test for overwriting the left operand therefore
// calls the operation directly.
ScriptVariant binary(int op, int type, const ScriptVariant &l, const ScriptVariant &r)
{
    ScriptVariant out;
    ValueOperations::binary(op, type, l, r, out);
    return out;
}

struct BinaryCase
{
    int op;
    // The type the operation runs in, which need not be the operands' own tag: int32 -7 and 2
    // under SVT_UINT32 are read as 4294967289 and 2, so the remainder is 1 and not -1.
    int type;
    ScriptVariant left;
    ScriptVariant right;
    const char *expected; // toText(true) of the result
};

TEST(ValueOperations, BinaryTable)
{
    // Dividing this value by -1 has no int64 result, and the plain C++ division would be undefined
    // behaviour. The rows expect the quotient to wrap back to the same value and the remainder to
    // be 0.
    const std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
    // Narrow results are computed wide and then cut: int8 100 + 100 is 200, and 200 - 256 = -56.
    // Shifts up to 32 bits wide take the count modulo 32, even for uint8: 3 shifted by 32 stays 3,
    // while 1 shifted by 8 is 256, which is cut to 0. The 64-bit shifts do not wrap at 64: a count
    // of 64 pushes every bit out and gives 0, and a signed right shift of -8 by 100 leaves the
    // sign, -1. Logical "and" and "or" give a bool, but "xor" keeps the integer type.
    const BinaryCase cases[] = {
        // wrapping integers, cut back to the width
        {OpAdd, SVT_INT8, vmValue<std::int8_t>(100, SVT_INT8), vmValue<std::int8_t>(100, SVT_INT8), "int8: -56"},
        {OpSub, SVT_UINT8, vmValue<std::uint8_t>(1, SVT_UINT8), vmValue<std::uint8_t>(2, SVT_UINT8), "uint8: 255"},
        {OpAdd, SVT_INT32, vmInt(2147483647), vmInt(1), "int32: -2147483648"},
        {OpMul, SVT_INT64, vmValue<std::int64_t>(min64, SVT_INT64), vmValue<std::int64_t>(-1, SVT_INT64),
         "int64: -9223372036854775808"},
        {OpSub, SVT_UINT64, vmValue<std::uint64_t>(0, SVT_UINT64), vmValue<std::uint64_t>(1, SVT_UINT64),
         "uint64: 18446744073709551615"},
        // division: truncation, the most negative value by -1
        {OpIntDiv, SVT_INT32, vmInt(-7), vmInt(2), "int32: -3"},
        {OpMod, SVT_INT32, vmInt(-7), vmInt(2), "int32: -1"},
        {OpMod, SVT_UINT32, vmInt(-7), vmInt(2), "uint32: 1"},
        {OpIntDiv, SVT_INT64, vmValue<std::int64_t>(min64, SVT_INT64), vmValue<std::int64_t>(-1, SVT_INT64),
         "int64: -9223372036854775808"},
        {OpMod, SVT_INT64, vmValue<std::int64_t>(min64, SVT_INT64), vmValue<std::int64_t>(-1, SVT_INT64), "int64: 0"},
        {OpIntDiv, SVT_INT32, vmInt(-2147483647 - 1), vmInt(-1), "int32: -2147483648"},
        {OpMod, SVT_INT32, vmInt(-2147483647 - 1), vmInt(-1), "int32: 0"},
        {OpIntDiv, SVT_INT8, vmInt(-128), vmInt(-1), "int8: -128"},
        {OpDiv, SVT_INT16, vmInt(-32768), vmInt(-1), "int16: -32768"},
        // shifts
        {OpShr, SVT_UINT16, vmInt(0x8000), vmInt(15), "uint16: 1"},
        {OpShr, SVT_INT16, vmInt(-32768), vmInt(15), "int16: -1"},
        {OpShl, SVT_INT32, vmInt(1), vmInt(33), "int32: 2"},
        {OpShl, SVT_INT32, vmInt(1), vmInt(31), "int32: -2147483648"},
        {OpShl, SVT_UINT8, vmInt(1), vmInt(8), "uint8: 0"},
        {OpShl, SVT_UINT8, vmInt(3), vmInt(32), "uint8: 3"},
        {OpShr, SVT_UINT32, vmInt(-1), vmInt(31), "uint32: 1"},
        {OpShr, SVT_INT32, vmInt(-8), vmInt(1), "int32: -4"},
        {OpShl, SVT_UINT64, vmInt(1), vmInt(64), "uint64: 0"},
        {OpShl, SVT_UINT64, vmInt(1), vmInt(63), "uint64: 9223372036854775808"},
        {OpShr, SVT_INT64, vmInt(-8), vmInt(100), "int64: -1"},
        {OpShr, SVT_INT64, vmInt(8), vmInt(64), "int64: 0"},
        {OpShr, SVT_UINT64, vmInt(-1), vmInt(255), "uint64: 0"},
        {OpShl, SVT_INT64, vmInt(1), vmInt(256), "int64: 1"}, // low eight bits: 0
        // bitwise, logical, comparisons
        {OpBitAnd, SVT_INT32, vmInt(12), vmInt(10), "int32: 8"},
        {OpBitOr, SVT_INT32, vmInt(12), vmInt(10), "int32: 14"},
        {OpBitXor, SVT_INT32, vmInt(12), vmInt(10), "int32: 6"},
        {OpLogicalAnd, SVT_INT32, vmInt(2), vmInt(0), "bool: false"},
        {OpLogicalOr, SVT_INT32, vmInt(2), vmInt(0), "bool: true"},
        {OpLogicalXor, SVT_INT32, vmInt(2), vmInt(0), "int32: 0"},
        {OpLess, SVT_INT32, vmInt(-1), vmInt(1), "bool: true"},
        {OpLess, SVT_UINT32, vmInt(-1), vmInt(1), "bool: false"},
        {OpGreaterEqual, SVT_INT8, vmInt(5), vmInt(5), "bool: true"},
        {OpNotEqual, SVT_INT16, vmInt(5), vmInt(5), "bool: false"},
        {OpIn, SVT_INT32, vmInt(1), vmInt(2), "int32: 0"},
        {OpAnd, SVT_INT32, vmInt(1), vmInt(2), "int32: 0"},
        // floats
        {OpIntDiv, SVT_FLOAT32, vmValue(7.0f, SVT_FLOAT32), vmValue(2.0f, SVT_FLOAT32), "float32: 3"},
        {OpIntDiv, SVT_FLOAT32, vmValue(-7.0f, SVT_FLOAT32), vmValue(2.0f, SVT_FLOAT32), "float32: -3"},
        {OpDiv, SVT_FLOAT32, vmValue(7.0f, SVT_FLOAT32), vmValue(2.0f, SVT_FLOAT32), "float32: 3.5"},
        {OpDiv, SVT_FLOAT32, vmValue(-7.0f, SVT_FLOAT32), vmValue(2.0f, SVT_FLOAT32), "float32: -3.5"},
        {OpMod, SVT_FLOAT64, vmValue(7.0, SVT_FLOAT64), vmValue(2.0, SVT_FLOAT64), "float64: 0"},
        {OpBitAnd, SVT_FLOAT64, vmValue(7.0, SVT_FLOAT64), vmValue(2.0, SVT_FLOAT64), "float64: 0"},
        {OpEqual, SVT_FLOAT64, vmValue(1.0, SVT_FLOAT64), vmValue(1.0 + 1e-13, SVT_FLOAT64), "bool: true"},
        {OpEqual, SVT_FLOAT64, vmValue(1.0, SVT_FLOAT64), vmValue(1.0 + 1e-11, SVT_FLOAT64), "bool: false"},
        {OpEqual, SVT_FLOAT32, vmValue(0.0f, SVT_FLOAT32), vmValue(1e-30f, SVT_FLOAT32), "bool: false"},
        {OpEqual, SVT_FLOAT32, vmValue(0.0f, SVT_FLOAT32), vmValue(-0.0f, SVT_FLOAT32), "bool: true"},
        {OpEqual, SVT_FLOAT32, vmValue(1.0f, SVT_FLOAT32), vmValue(1.000001f, SVT_FLOAT32), "bool: true"},
        {OpNotEqual, SVT_FLOAT64, vmValue(NAN, SVT_FLOAT64), vmValue(NAN, SVT_FLOAT64), "bool: true"},
        {OpEqual, SVT_FLOAT64, vmValue(1e-300, SVT_FLOAT64), vmValue(-1e-300, SVT_FLOAT64), "bool: false"},
        {OpLess, SVT_FLOAT64, vmValue(-1.5, SVT_FLOAT64), vmValue(1.0, SVT_FLOAT64), "bool: true"},
        // bool
        {OpAdd, SVT_BOOL, ScriptVariant(true), ScriptVariant(true), "bool: true"},
        {OpSub, SVT_BOOL, ScriptVariant(true), ScriptVariant(true), "bool: false"},
        {OpMod, SVT_BOOL, ScriptVariant(true), ScriptVariant(true), "bool: false"},
        {OpMul, SVT_BOOL, ScriptVariant(true), ScriptVariant(false), "bool: false"},
        {OpLogicalXor, SVT_BOOL, ScriptVariant(true), ScriptVariant(false), "bool: true"},
        {OpLess, SVT_BOOL, ScriptVariant(false), ScriptVariant(true), "bool: true"},
        // strings
        {OpAdd, SVT_STRING, vmText("ab"), vmInt(12), "string: ab12"},
        {OpLess, SVT_STRING, vmText("a"), vmText("b"), "bool: false"},
        {OpSub, SVT_STRING, vmText("a"), vmText("b"), "string: "},
        {OpEqual, SVT_STRING, vmText("ab"), vmText("ab"), "bool: true"},
        {OpNotEqual, SVT_STRING, vmText("ab"), vmText("aB"), "bool: true"},
    };
    for (const auto &c : cases) {
        // All rows share one assertion, so the trace is what tells which operator, type and
        // operands failed.
        SCOPED_TRACE(std::string(binaryOperatorText(c.op)) + " type " + std::to_string(c.type) + " " +
                     c.left.toText(true) + ", " + c.right.toText(true));
        EXPECT_EQ(binary(c.op, c.type, c.left, c.right).toText(true), c.expected);
    }
}

// A type without arithmetic is not an error for the caller to catch: the call returns normally and
// the undefined tag is the only sign.
TEST(ValueOperations, TypesOutsideTheTableGiveUndefined)
{
    for (int type : {11, 13, 14, 15, 16, 40})
        EXPECT_EQ(binary(OpAdd, type, vmInt(1), vmInt(2)).type(), SVT_UNDEFINED);
}

// The error has to be raised before the machine's own division is reached, because an integer
// division by zero is undefined behaviour in C++. On integers OpDiv is covered too, since it
// truncates there just as OpIntDiv does.
TEST(ValueOperations, IntegerDivisionByZeroThrowsForEveryWidth)
{
    // Walks the integer types by number, which relies on their tags being consecutive from
    // SVT_INT8 to SVT_UINT64.
    for (int type = SVT_INT8; type <= SVT_UINT64; ++type)
        for (int op : {OpMod, OpIntDiv, OpDiv}) {
            ScriptVariant out;
            EXPECT_THROW(ValueOperations::binary(op, type, vmInt(1), vmInt(0), out), std::domain_error) << type;
        }
    // Float division gives IEEE results; the truncating form stays a float.
    EXPECT_TRUE(std::isinf(binary(OpDiv, SVT_FLOAT64, vmInt(1), vmInt(0)).toDouble()));
    // Truncation must leave infinity and NaN as they are; a detour through an integer type could
    // not represent either of them.
    EXPECT_TRUE(std::isinf(binary(OpIntDiv, SVT_FLOAT64, vmInt(1), vmInt(0)).toDouble()));
    EXPECT_TRUE(std::isnan(binary(OpIntDiv, SVT_FLOAT32, vmInt(0), vmInt(0)).toFloat()));
}

// The result variant is the left operand itself, so both operands must be read before anything is
// stored. Were the result cleared first, "ab" + "cd" would come out as "cd".
TEST(ValueOperations, ResultMayOverwriteTheLeftOperand)
{
    ScriptVariant left = vmText("ab");
    ValueOperations::binary(OpAdd, SVT_STRING, left, vmText("cd"), left);
    EXPECT_EQ(left.toText(true), "string: abcd");
    ScriptVariant number = vmText("7");
    // Here the slot changes its tag as well: the text "7" is read as the number 7, and the same
    // variant then holds int32 42.
    ValueOperations::binary(OpMul, SVT_INT32, number, vmInt(6), number);
    EXPECT_EQ(number.toText(true), "int32: 42");
}

struct UnaryCase
{
    int op;
    int type;
    // Serves as both operand and result. The table is const, so the test works on a copy of it.
    ScriptVariant slot;
    const char *expected;
};

// Minus and plus widen the types below 32 bits to int32, so uint8 200 becomes -200 rather than
// wrapping, while uint32 keeps its type and 1 becomes 4294967295. Increment and decrement stay in
// the slot's width: int8 127 + 1 is 128, stored as -128.
TEST(ValueOperations, UnaryTable)
{
    // "Not" tests for zero, so NaN counts as true and its negation is false. A bool stays a bool:
    // incrementing or negating true gives true again. The last row uses an operator number with no
    // operation behind it and expects the slot unchanged.
    const UnaryCase cases[] = {
        {UnMinus, SVT_INT8, vmValue<std::int8_t>(5, SVT_INT8), "int32: -5"},
        {UnMinus, SVT_UINT8, vmValue<std::uint8_t>(200, SVT_UINT8), "int32: -200"},
        {UnMinus, SVT_INT32, vmInt(-2147483647 - 1), "int32: -2147483648"},
        {UnMinus, SVT_UINT32, vmInt(1), "uint32: 4294967295"},
        {UnMinus, SVT_INT64, vmValue<std::int64_t>(std::numeric_limits<std::int64_t>::min(), SVT_INT64),
         "int64: -9223372036854775808"},
        {UnPlus, SVT_UINT16, vmValue<std::uint16_t>(65535, SVT_UINT16), "int32: 65535"},
        {UnPlus, SVT_UINT32, vmInt(-1), "uint32: 4294967295"},
        {UnMinus, SVT_FLOAT64, vmValue(2.5, SVT_FLOAT64), "float64: -2.5"},
        {UnNot, SVT_INT32, vmInt(0), "bool: true"},
        {UnNot, SVT_FLOAT64, vmValue(NAN, SVT_FLOAT64), "bool: false"},
        {UnNot, SVT_BOOL, ScriptVariant(true), "bool: false"},
        {UnBitNot, SVT_UINT8, vmValue<std::uint8_t>(0x0f, SVT_UINT8), "uint8: 240"},
        {UnBitNot, SVT_INT32, vmValue<std::int8_t>(0, SVT_INT8), "int8: -1"}, // keeps the slot's tag
        {UnBitNot, SVT_FLOAT32, vmValue(3.0f, SVT_FLOAT32), "float32: 0"},
        {UnIncrement, SVT_INT8, vmValue<std::int8_t>(127, SVT_INT8), "int8: -128"},
        {UnIncrement, SVT_INT32, vmInt(2147483647), "int32: -2147483648"},
        {UnDecrement, SVT_UINT32, vmValue<std::uint32_t>(0, SVT_UINT32), "uint32: 4294967295"},
        {UnDecrement, SVT_UINT64, vmValue<std::uint64_t>(0, SVT_UINT64), "uint64: 18446744073709551615"},
        {UnIncrement, SVT_FLOAT64, vmValue(1.5, SVT_FLOAT64), "float64: 2.5"},
        {UnIncrement, SVT_BOOL, ScriptVariant(true), "bool: true"},
        {UnMinus, SVT_BOOL, ScriptVariant(true), "bool: true"},
        {9, SVT_INT32, vmInt(4), "int32: 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(unaryOperatorText(c.op)) + " type " + std::to_string(c.type) + " " +
                     c.slot.toText(true));
        ScriptVariant slot = c.slot;
        ValueOperations::unary(c.op, c.type, slot);
        EXPECT_EQ(slot.toText(true), c.expected);
    }
}

// The string type has no unary operators, so the slot loses its text instead of keeping it.
TEST(ValueOperations, UnaryStringTypeMakesTheSlotUndefined)
{
    ScriptVariant slot = vmText("x");
    ValueOperations::unary(UnMinus, SVT_STRING, slot);
    EXPECT_EQ(slot.type(), SVT_UNDEFINED);
}

// The slot holds a pointer, and the operator works on what it points to: the pointer stays in
// place and the cell goes from 9 to 10. The cell also keeps its int16 tag although the operation
// runs as int32.
TEST(ValueOperations, IncrementThroughAPointerStoresIntoTheTarget)
{
    std::vector<ScriptVariant> cells{vmValue<std::int16_t>(9, SVT_INT16)};
    ScriptVariant p;
    p.setPointer(&cells, 0, 1);
    ValueOperations::unary(UnIncrement, SVT_INT32, p);
    EXPECT_EQ(p.type(), SVT_POINTER);
    EXPECT_EQ(cells[0].toText(true), "int16: 10");
}

struct FoldCase
{
    int op;
    int type;
    // Order matters: OpMux takes the first value as the selector and the rest as the choices, and
    // operators that cannot be folded return the first value.
    std::vector<ScriptVariant> values;
    const char *expected;
};

// OpMux counts its choices from 0, so selector 2 picks the fourth value, 30. A selector outside
// the choices, 5 or -1 here, comes back itself as the result. Minimum compares in the given type:
// under SVT_UINT32, -1 reads as 4294967295, which leaves 2 as the smallest.
TEST(ValueOperations, FoldTable)
{
    // Sums and products wrap to the type's width: 100 + 100 + 1 is 201, which int8 holds as 201 -
    // 256 = -55, and 65536 * 65536 is 2^32, which int32 holds as 0. Subtraction, bitwise "or" on
    // floats and multiplication of texts do not fold and give the first value.
    const FoldCase cases[] = {
        {OpMux, SVT_INT32, {vmInt(2), vmInt(10), vmInt(20), vmInt(30)}, "int32: 30"},
        {OpMux, SVT_INT32, {vmInt(5), vmInt(10), vmInt(20)}, "int32: 5"},
        {OpMux, SVT_INT32, {vmInt(-1), vmInt(10), vmInt(20)}, "int32: -1"},
        {OpMux, SVT_STRING, {vmInt(0), vmText("a"), vmText("b")}, "string: a"},
        {OpMin, SVT_INT32, {vmInt(3), vmInt(-1), vmInt(2)}, "int32: -1"},
        {OpMin, SVT_UINT32, {vmInt(3), vmInt(-1), vmInt(2)}, "uint32: 2"},
        {OpMax, SVT_FLOAT64, {vmValue(1.5, SVT_FLOAT64), vmInt(7), vmInt(-3)}, "float64: 7"},
        {OpAdd, SVT_INT8, {vmInt(100), vmInt(100), vmInt(1)}, "int8: -55"},
        {OpMul, SVT_INT32, {vmInt(65536), vmInt(65536), vmInt(3)}, "int32: 0"},
        {OpAdd, SVT_STRING, {vmText("a"), vmInt(1), vmText("b")}, "string: a1b"},
        {OpMul, SVT_STRING, {vmText("a"), vmText("b")}, "string: a"},
        {OpLogicalXor, SVT_INT32, {vmInt(0), vmInt(5)}, "int32: 1"},
        {OpLogicalXor, SVT_INT32, {vmInt(3), vmInt(5)}, "int32: 0"},
        {OpLogicalAnd, SVT_FLOAT64, {vmInt(2), vmInt(3)}, "float64: 1"},
        {OpBitOr, SVT_FLOAT64, {vmInt(2), vmInt(3)}, "float64: 2"},
        {OpMax, SVT_BOOL, {ScriptVariant(false), ScriptVariant(true)}, "bool: true"},
        {OpSub, SVT_INT32, {vmInt(9), vmInt(3)}, "int32: 9"},
        {OpAdd, SVT_INT32, {vmInt(9)}, "int32: 9"},
        {OpAdd, SVT_POINTER, {vmInt(9)}, "UNDEFINED"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(binaryOperatorText(c.op)) + " type " + std::to_string(c.type));
        ScriptVariant out;
        ValueOperations::fold(c.op, c.type, c.values.data(), static_cast<std::int32_t>(c.values.size()), out);
        // Only as much of the result's text as the row spells out is compared, so "UNDEFINED"
        // matches whatever may follow it.
        EXPECT_EQ(out.toText(true).substr(0, std::string(c.expected).size()), c.expected);
    }
}

// The right value is converted to the left one's type before comparing, so equality is not
// symmetric: 257 cut to uint8 is 1 and equals a uint8 1 on the left, but with int32 257 on the
// left nothing is cut and the two differ. Swapping the arguments in a caller can therefore change
// the outcome.
TEST(ValueOperations, ElementEqualityIsTypedByTheLeftValue)
{
    EXPECT_TRUE(ValueOperations::elementsEqual(vmValue(1.0, SVT_FLOAT64), vmText("1")));
    EXPECT_TRUE(ValueOperations::elementsEqual(vmValue<std::uint8_t>(1, SVT_UINT8), vmInt(257)));
    EXPECT_FALSE(ValueOperations::elementsEqual(vmInt(257), vmValue<std::uint8_t>(1, SVT_UINT8)));
    EXPECT_TRUE(ValueOperations::elementsEqual(vmText("12"), vmInt(12)));
    EXPECT_FALSE(ValueOperations::elementsEqual(ScriptVariant(), ScriptVariant()));
    ScriptVariant array;
    array.appendElement(vmInt(1));
    // The same object stands on both sides: arrays do not compare equal even to themselves, so
    // there must be no shortcut for identical operands. Undefined values behave likewise.
    EXPECT_FALSE(ValueOperations::elementsEqual(array, array));
}

// The right value decides how the character is read: against a number it is its code, 97 for "a",
// and against a text it is a text of length one, so "ab" does not match.
TEST(ValueOperations, CharacterOfATextOnTheLeftComparesAsItReads)
{
    // Holds "a" at positions 0 and 3, so that two different references can name equal characters,
    // and ends with a byte above 127 for the sign checks.
    const ScriptVariant text = vmText("acga\xC8");
    auto at = [&](int i) {
        ScriptVariant c;
        c.setStringChar(text, i);
        return c;
    };
    struct Case
    {
        const char *name;
        ScriptVariant right;
        bool equal;
    };
    const Case cases[] = {
        {"the same character elsewhere", at(3), true},
        {"another character", at(1), false},
        {"its one-character text", vmText("a"), true},
        {"a longer text", vmText("ab"), false},
        {"its code", vmInt(97), true},
        {"another code", vmInt(98), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValueOperations::elementsEqual(at(0), c.right), c.equal) << c.name;
    // A byte past 127 reads as a signed byte on both sides.
    EXPECT_TRUE(ValueOperations::elementsEqual(at(4), vmInt(-56)));
    // The byte 0xC8 is 200 unsigned, and as a signed byte 200 - 256 = -56, so the unsigned reading
    // must not match.
    EXPECT_FALSE(ValueOperations::elementsEqual(at(4), vmInt(200)));
    // Past the end it is a reference to nothing, which reads as 0 and as
    // the empty text.
    EXPECT_TRUE(ValueOperations::elementsEqual(at(9), vmInt(0)));
    EXPECT_TRUE(ValueOperations::elementsEqual(at(9), vmText("")));
    // The missing character reads as 0 and "a" as 97, so they differ.
    EXPECT_FALSE(ValueOperations::elementsEqual(at(9), at(0)));
}

} // namespace
