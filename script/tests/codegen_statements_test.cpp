/*
 * Pins down the exact instructions that statements, declarations and calls compile to; nothing
 * here is run. A case's source goes through CodegenRun::compile(), whose listing gives one text
 * per instruction, and joinedLines() turns that into a single string to compare with the expected
 * one. Since the code is not linked, the first operand of a CALL is still 0 and the routine's name
 * follows the arrow. A change to the instructions emitted, or to their order, means updating every
 * listing that contains them.
 */
#include "codegenfixture.h"

#include <gtest/gtest.h>

using fixture::CodegenRun;

namespace {

// Makes one string of a whole list, so that a mismatch shows all instructions at once; the
// separator must match the one written out in the expected listings.
std::string joinedLines(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// The name is used as the test's suffix, so two cases must not share one, and it cannot contain
// blanks or punctuation.
struct StatementCase
{
    const char *name;
    const char *source;
    // The whole program's code, including the PUSH instructions that declare its variables. Slots
    // are counted flat: in an array[0..1] of a record with three slots, a[1].y lies at 1 * 3 + 1,
    // hence ADDRF 4, and r.b.c comes after x, y and a, hence ADDRF 3.
    const char *listing;
};

class StatementShapes : public ::testing::TestWithParam<StatementCase>
{
};

TEST_P(StatementShapes, CompileToTheExpectedInstructions)
{
    CodegenRun r;
    const QStringList got = r.compile(QString::fromUtf8(GetParam().source));
    // Does not end the test: with errors the listing is still compared, so a failure shows both
    // the messages and the code.
    EXPECT_TRUE(r.errorTexts().isEmpty()) << joinedLines(r.errorTexts());
    EXPECT_EQ(joinedLines(got), GetParam().listing);
}

// Jump operands count from the jump's own position. In While, counted from 0, FJMP 7 stands at 4
// and leads to 11, just past the end, and JMP -9 at 10 leads back to the condition at 1. In
// CaseBranches JMP 16 at 9 and JMP 4 at 21 both lead to 25. A call pushes the result slot, then
// the arguments in parameter order, so f(y := 2, x := 1) pushes 1 before 2; inside f, slot 0 is
// the result and 1 and 2 are x and y.
INSTANTIATE_TEST_SUITE_P(
    Table, StatementShapes,
    ::testing::Values(
        StatementCase{"While", "program p; var i: int32; begin while i < 10 do i := i + 1 end.",
                  "PUSH int32: 0,1 {__start} | REF 0,1,1,true | PUSH int64: 10,1 | BINOP 16,9,0 | FJMP 7 | "
                  "REF 0,1,1,true | REF 0,1,1,true | PUSH int64: 1,1 | BINOP 0,9,0 | MOVS 1,1 | JMP -9"},
        StatementCase{"For", "program p; var i, x: int32; begin for i := 1 to 3 do x := i end.",
                  "PUSH int32: 0,1 {__start} | PUSH int32: 0,1 | REF 0,1,1,true | PUSH int64: 1,1 | MOVS 1,1 | "
                  "REF 0,1,1,true | PUSH int64: 3,1 | BINOP 18,9,0 | FJMP 8 | REF 1,1,1,true | REF 0,1,1,true | "
                  "MOVS 3,1 | REF 0,1,1,true | UNOP 4,7 | POP 1 | JMP -10"},
        StatementCase{"IfElse", "program p; var c: bool; a: int32; begin if c then a := 1 else a := 2 end.",
                  "PUSH bool: false,1 {__start} | PUSH int32: 0,1 | REF 0,1,1,true | FJMP 5 | REF 1,1,1,true | "
                  "PUSH int64: 1,1 | MOVS 1,1 | JMP 4 | REF 1,1,1,true | PUSH int64: 2,1 | MOVS 1,1"},
        StatementCase{"IfOnFloat", "program p; var c: float64; a: int32; begin if c then a := 1 end.",
                  "PUSH float64: 0,1 {__start} | PUSH int32: 0,1 | REF 0,1,1,true | FJMP 4 | REF 1,1,1,true | "
                  "PUSH int64: 1,1 | MOVS 1,1"},
        StatementCase{"Repeat", "program p; var i: int32; begin repeat i := i + 1 until i > 3 end.",
                  "PUSH int32: 0,1 {__start} | REF 0,1,1,true | REF 0,1,1,true | PUSH int64: 1,1 | BINOP 0,9,0 | "
                  "MOVS 1,1 | REF 0,1,1,true | PUSH int64: 3,1 | BINOP 17,9,0 | FJMP -8"},
        StatementCase{"Case", "program p; var i, x: int32; begin case i of 1, 2: x := 1 end end.",
                  "PUSH int32: 0,1 {__start} | PUSH int32: 0,1 | REF 0,1,1,true | PUSH int64: 1,1 | CMPS 0,1 | "
                  "REF 0,1,1,true | PUSH int64: 2,1 | CMPS 0,1 | BINOP 14,0,0 | FJMP 5 | REF 1,1,1,true | "
                  "PUSH int64: 1,1 | MOVS 1,1 | JMP 1"},
        // Each branch's jump leads past the else part, the last branch's too.
        StatementCase{"CaseBranches",
                  "program p; var i, x: int32; begin case i of 1: x := 1; 2, 3: x := 2 else x := 3 end end.",
                  "PUSH int32: 0,1 {__start} | PUSH int32: 0,1 | REF 0,1,1,true | PUSH int64: 1,1 | CMPS 0,1 | "
                  "FJMP 5 | REF 1,1,1,true | PUSH int64: 1,1 | MOVS 1,1 | JMP 16 | REF 0,1,1,true | "
                  "PUSH int64: 2,1 | CMPS 0,1 | REF 0,1,1,true | PUSH int64: 3,1 | CMPS 0,1 | BINOP 14,0,0 | "
                  "FJMP 5 | REF 1,1,1,true | PUSH int64: 2,1 | MOVS 1,1 | JMP 4 | REF 1,1,1,true | "
                  "PUSH int64: 3,1 | MOVS 1,1"},
        StatementCase{"Narrowing", "program p; var x: int32; y: int64; begin x := y end.",
                  "PUSH int32: 0,1 {__start} | PUSH int64: 0,1 | REF 0,1,1,true | REF 1,1,1,true | MOVS 3,1"},
        StatementCase{"Declarations", "program p; var a, b: int32; s: string; r: array[1..3] of int16; begin end.",
                  "PUSH int32: 0,1 {__start} | PUSH int32: 0,1 | PUSH string: ,1 | PUSH int16: 0,3"},
        StatementCase{"RoutineAndCall",
                  "program p; var r: int32; function f(x, y: int32): int32; begin f := x + y end; "
                  "begin r := f(1, 2) end.",
                  "REF 0,2,1,true {f} | REF 1,2,1,true | REF 2,2,1,true | BINOP 0,7,0 | MOVS 1,1 | RET | "
                  "PUSH int32: 0,1 {__start} | REF 0,1,1,true | PUSH int32: 0,1 | PUSH int64: 1,1 | "
                  "PUSH int64: 2,1 | CALL 0,2,1,2 ->f | MOVS 1,1"},
        StatementCase{"NamedArgumentsInParameterOrder",
                  "program p; var r: int32; function f(x, y: int32): int32; begin end; "
                  "begin r := f(y := 2, x := 1) end.",
                  "RET {f} | PUSH int32: 0,1 {__start} | REF 0,1,1,true | PUSH int32: 0,1 | PUSH int64: 1,1 | "
                  "PUSH int64: 2,1 | CALL 0,2,1,2 ->f | MOVS 1,1"},
        StatementCase{"FieldsMergeIntoOneOffset",
                  "program p; type inner = record a, c: int32; end; outer = record x, y: int32; b: inner; end; "
                  "var r: outer; v: int32; begin v := r.b.c end.",
                  "PUSH int32: 0,4 {__start} | PUSH int32: 0,1 | REF 4,1,1,true | REF 0,1,4,true | ADDRF 3 | "
                  "MOVS 3,1"},
        StatementCase{"NeighbouringSlotsOfOneTypeTakeOnePush",
                  "program p; type pt = record x, y: int32; f: float64; end; var a: array[0..1] of pt; "
                  "begin a[1].y := 3 end.",
                  "PUSH int32: 0,2 {__start} | PUSH float64: 0,1 | PUSH int32: 0,2 | PUSH float64: 0,1 | "
                  "REF 0,1,6,true | ADDRF 4 | PUSH int64: 3,1 | MOVS 1,1"},
        StatementCase{"Complement", "program p; var f: float64; x: int64; begin x := ~f end.",
                  "PUSH float64: 0,1 {__start} | PUSH int64: 0,1 | REF 1,1,1,true | REF 0,1,1,true | DEREF 1 | "
                  "UNOP 3,9 | MOVS 1,1"},
        StatementCase{"WithStatement",
                  "program p; type pt = record x, y: int32; end; var a: pt; begin with a do y := 3 end.",
                  "PUSH int32: 0,2 {__start} | REF 0,1,2,true | ADDRF 1 | PUSH int64: 3,1 | MOVS 1,1"},
        StatementCase{"PointerIncrement",
                  "program p; var a: array[0..3] of int32; q: ^int32; begin q := @a[1]; inc(q) end.",
                  "PUSH int32: 0,4 {__start} | PUSH int32: 0,1 | REF 4,1,1,false | REF 0,1,4,true | "
                  "ADDRF 1 | MOVS 5,1 | REF 4,1,1,false | REF 4,1,1,true | ADDRF 1 | MOVS 5,1"},
        StatementCase{"Write", "program p; var x: int32; begin write(x, 1); writeln(x) end.",
                  "PUSH int32: 0,1 {__start} | REF 0,1,1,true | WRITE 1,0 | PUSH int64: 1,1 | WRITE 1,0 | "
                  "REF 0,1,1,true | WRITE 1,1"}),
    [](const ::testing::TestParamInfo<StatementCase> &info) { return std::string(info.param.name); });

} // namespace
