#include "codegenfixture.h"

#include <gtest/gtest.h>

#include <QStringList>

using fixture::CodegenRun;

namespace {

struct ShapeCase
{
    const char *declarations;
    const char *statements;
    QStringList expected;
};

// The listing without the variable initialisation (the leading PUSHes) of
// the program's declarations.
QStringList bodyOf(const QStringList &all, int skip)
{
    return all.mid(skip);
}

class ExpressionShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ExpressionShapes, CompileToTheExpectedInstructions)
{
    const ShapeCase &c = GetParam();
    CodegenRun r;
    const QStringList decls = r.body(QString::fromUtf8(c.declarations), QString());
    const int init = decls.size();
    CodegenRun s;
    const QStringList all = s.body(QString::fromUtf8(c.declarations), QString::fromUtf8(c.statements));
    EXPECT_TRUE(s.errorTexts().isEmpty()) << s.errorTexts().join(QLatin1Char('\n')).toStdString();
    QStringList got = bodyOf(all, init);
    if (!got.isEmpty())
        got[0].remove(QStringLiteral(" {__start}"));
    EXPECT_EQ(got.join(QStringLiteral(" | ")).toStdString(), c.expected.join(QStringLiteral(" | ")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionShapes,
    ::testing::Values(
        ShapeCase{"var a, b: int32;", "a := a + b",
                  {"REF 0,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "BINOP 0,7,0", "MOVS 1,1"}},
        ShapeCase{"var a, b: int32; c: bool;", "c := a = b",
                  {"REF 2,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "CMPS 3,1", "MOVS 1,1"}},
        ShapeCase{"var a: int32; c: bool;", "c := a <> 1",
                  {"REF 1,1,1,true", "REF 0,1,1,true", "PUSH int64: 1,1", "CMPS 5,1", "MOVS 1,1"}},
        ShapeCase{"var x, y: int32; c: bool;", "c := (x and y) = 0",
                  {"REF 2,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "BINOP 6,7,0", "PUSH int64: 0,1",
                   "CMPS 0,1", "MOVS 1,1"}},
        ShapeCase{"var a, b, c: uint32;", "a := a xor (b and 255) or c",
                  {"REF 0,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "PUSH int64: 255,1", "BINOP 6,9,0",
                   "BINOP 10,9,0", "REF 2,1,1,true", "BINOP 9,9,0", "MOVS 1,1"}},
        ShapeCase{"var p, q: bool;", "p := p and q",
                  {"REF 0,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "BINOP 12,0,0", "MOVS 1,1"}},
        ShapeCase{"var p, q: float64;", "p := p or q",
                  {"REF 0,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "BINOP 14,2,0", "MOVS 1,1"}},
        ShapeCase{"var p: float64;", "p := 1.5 xor 2",
                  {"REF 0,1,1,true", "PUSH float64: 1.5,1", "PUSH int64: 2,1", "BINOP 15,2,0", "MOVS 1,1"}},
        ShapeCase{"var x: int32; c: bool;", "c := not x",
                  {"REF 1,1,1,true", "REF 0,1,1,true", "UNOP 2,7", "MOVS 1,1"}},
        ShapeCase{"var a: array[2..5] of int16; i: int32; v: int16;", "v := a[i]",
                  {"REF 5,1,1,true", "REF 0,1,4,true", "REF 4,1,1,true", "IDX 1,2,5", "MOVS 3,1"}},
        ShapeCase{"var s: string; i: int32; c: string;", "c := s[i]",
                  {"REF 2,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "IDX_ST", "MOVS 3,1"}},
        ShapeCase{"var a, b, c: int32; x: float64;", "x := add(a, b, c)",
                  {"REF 3,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "REF 2,1,1,true", "MULTO 0,7,3",
                   "MOVS 1,1"}},
        ShapeCase{"var a, b, c: int32; x: bool;", "x := eq(a, b, c)",
                  {"REF 3,1,1,true", "REF 0,1,1,true", "REF 1,1,1,true", "CMPS 0,1,7", "REF 1,1,1,true",
                   "REF 2,1,1,true", "CMPS 0,1,7", "BINOP 12,0,0", "MOVS 1,1"}},
        ShapeCase{"var i: int32;", "inc(i)", {"REF 0,1,1,true", "UNOP 4,7", "POP 1"}},
        ShapeCase{"var a: array[2..5] of int32; x: int32;", "x := low(a)",
                  {"REF 4,1,1,true", "PUSH int64: 2,1", "MOVS 1,1"}},
        ShapeCase{"var a: array[2..5] of int32; x: int32;", "x := high(a)",
                  {"REF 4,1,1,true", "PUSH int64: 5,1", "MOVS 1,1"}},
        ShapeCase{"var x: int32;", "x := -3", {"REF 0,1,1,true", "PUSH int64: -3,1", "MOVS 1,1"}},
        ShapeCase{"var r: float64;", "r := -2.25", {"REF 0,1,1,true", "PUSH float64: -2.25,1", "MOVS 1,1"}},
        ShapeCase{"var x: int32;", "case x of -2: x := 1 end",
                  {"REF 0,1,1,true", "PUSH int64: -2,1", "CMPS 0,1", "FJMP 5", "REF 0,1,1,true", "PUSH int64: 1,1",
                   "MOVS 1,1", "JMP 1"}},
        ShapeCase{"var x: int32;", "x := -x", {"REF 0,1,1,true", "REF 0,1,1,true", "UNOP 1,7", "MOVS 1,1"}},
        ShapeCase{"var x: int32;", "x := -(3)", {"REF 0,1,1,true", "PUSH int64: 3,1", "UNOP 1,9", "MOVS 1,1"}},
        // An index known when compiling moves the pointer as a field does:
        // past the low bound by the elements before it, not at all for the
        // first. One past the bounds, through a pointer or into a variable
        // wide enough to be held as a typed run keeps its IDX.
        ShapeCase{"var a: array[2..5] of int16; v: int16;", "v := a[4]",
                  {"REF 4,1,1,true", "REF 0,1,4,true", "ADDRF 2", "MOVS 3,1"}},
        ShapeCase{"var a: array[2..5] of int16; v: int16;", "v := a[2]",
                  {"REF 4,1,1,true", "REF 0,1,4,true", "MOVS 3,1"}},
        ShapeCase{"var a: array[2..5] of int16; v: int16;", "v := a[6]",
                  {"REF 4,1,1,true", "REF 0,1,4,true", "PUSH int64: 6,1", "IDX 1,2,5", "MOVS 3,1"}},
        ShapeCase{"var a: array[2..5] of int16; v: int16;", "v := a[1]",
                  {"REF 4,1,1,true", "REF 0,1,4,true", "PUSH int64: 1,1", "IDX 1,2,5", "MOVS 3,1"}},
        ShapeCase{"var a: array[0..99] of int32; v: int32;", "v := a[3]",
                  {"REF 100,1,1,true", "REF 0,1,100,true", "PUSH int64: 3,1", "IDX 1,0,99", "MOVS 3,1"}},
        ShapeCase{"var m: array[0..2] of array[1..3] of int32; v: int32;", "v := m[2][3]",
                  {"REF 9,1,1,true", "REF 0,1,9,true", "ADDRF 8", "MOVS 3,1"}},
        ShapeCase{"var m: array[0..2] of array[1..3] of int32; i, v: int32;", "v := m[i][3]",
                  {"REF 10,1,1,true", "REF 0,1,9,true", "REF 9,1,1,true", "IDX 3,0,2", "PUSH int64: 3,1",
                   "IDX 1,1,3", "MOVS 3,1"}},
        ShapeCase{"type t = array[0..3] of int32; var p: ^t; v: int32;", "v := p^[1]",
                  {"REF 1,1,1,true", "REF 0,1,1,false", "DEREF 1", "PUSH int64: 1,1", "IDX 1,0,3", "MOVS 3,1"}},
        ShapeCase{"type pt = record x, y: int32; end; var r: pt; v: int32;", "v := r.x + r.y",
                  {"REF 2,1,1,true", "REF 0,1,2,true", "REF 0,1,2,true", "ADDRF 1", "BINOP 0,7,0", "MOVS 1,1"}}));

// A negative number is folded into one constant; it must keep the value
// the sign gave it at run time, at the lowest value of each integer type
// and for a negative zero, in the lean loop and the general interpreter.
TEST(ExpressionValues, NegativeNumbersKeepTheirValues)
{
    CodegenRun r;
    r.body(QStringLiteral("var a: int8; b: int16; c: int32; d: int64; u: uint32; e, z: real; k: int32;"),
           QStringLiteral("a := -128; b := -32768; c := -2147483648; d := -9223372036854775807; u := -1; "
                          "e := -0.0; z := 1.0 / e; writeln(a); writeln(b); writeln(c); writeln(d); writeln(u); "
                          "writeln(z); writeln(-2.5e-3); "
                          "for k := -4 to 1 do case k of -3: write(k); -2, -1: write('n') else write('.') end"));
    ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(r.run()) << r.errors.str();
    EXPECT_EQ(r.output.str(), "-128 \n-32768 \n-2147483648 \n-9223372036854775807 \n4294967295 \n-inf \n-0.0025 \n"
                              ". -3 n n . . ");
}

TEST(ExpressionTyping, UndeclaredNameReportsAndCompilationGoesOn)
{
    CodegenRun r;
    r.body(QStringLiteral("var x: int32;"), QStringLiteral("x := Zed + 1;\nx := 2"));
    const QStringList errors = r.errorTexts();
    ASSERT_GE(errors.size(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("Undeclared symbol: Zed  zed"));
    EXPECT_EQ(errors[1], QStringLiteral("Left operand is undefined."));
}

TEST(ExpressionTyping, ModOnFloatIsReported)
{
    CodegenRun r;
    r.body(QStringLiteral("var x: float64;"), QStringLiteral("x := x mod 2"));
    EXPECT_TRUE(r.errorTexts().contains(QStringLiteral("Integral binary operation: Invalid type of arguments.")));
}

} // namespace
