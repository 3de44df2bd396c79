/*
 * Compiles small programs that each provoke one particular compiler message and checks that it is
 * reported with the right text and severity. The table at the end feeds one parameterized test:
 * every row becomes a separately named case with its own generator and message list, so rows share
 * no state and their order is free. Nothing is run; the messages collected during compilation are
 * all that is examined. Texts are compared whole, so rewording a message in the compiler means
 * changing its row here.
 */
#include "codegenfixture.h"

#include <gtest/gtest.h>

using fixture::CodegenRun;

namespace {

struct MessageCase
{
    // Becomes part of the gtest case name, so it must be unique in the table and made of letters,
    // digits or underscores. Its beginning also decides whether externals are forbidden for the
    // case.
    const char *name;
    const char *source;
    const char *text;
    int kind;
    // Handed to compile as its second argument; true for the rows written in the PROGRAM ...
    // END_PROGRAM form, false for the Pascal-like ones.
    bool st;
};

// One-letter names for the message kinds keep the table rows short. They are plain ints, as the
// kind field is.
constexpr int E = CompilerMessage::Error;
constexpr int W = CompilerMessage::Warning;
constexpr int I = CompilerMessage::Info;

class CompilerMessageTexts : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(CompilerMessageTexts, AreReportedWithTheirKind)
{
    const MessageCase &c = GetParam();
    CodegenRun r;
    // rfind with position 0 is a starts-with test, so both ExternalForbidden rows switch the
    // option on and the other rows switch it off. It has to be set before compile, which is what
    // reads it.
    r.generator.setOption(CodeGenerator::ExternalsForbidden, std::string(c.name).rfind("ExternalForbidden", 0) == 0);
    r.compile(QString::fromUtf8(c.source), c.st);
    // The whole list is searched, and text and kind must match in the same message. A source may
    // report more than the row asks for: the forbidden external gives both a warning about the
    // keyword and an error about the undeclared symbol, and two rows check one each.
    bool found = false;
    for (const CompilerMessage &m : r.messages.messages)
        found = found || (m.text == QString::fromUtf8(c.text) && m.kind == c.kind);
    EXPECT_TRUE(found) << r.allTexts().join(QLatin1Char('\n')).toStdString();
}

// Wraps a case in declarations shared by most rows. Both arguments must be string literals, since
// they are joined by literal concatenation. decls comes straight after the var section, so it may
// continue it, as "a1: array[0..0] of int32;" does, or open a routine; a name declared here, such
// as x or r, is already taken in the program's scope.
#define PROG(decls, body) "program p; type rec = record a, b: int32; end; var x, z: int32; y: int64; f64: float64; " \
                          "r: rec; q: ^int32; " decls " begin " body " end."

// Some rows are shaped to get past an earlier check. rec has two fields, so r := 1 stops at the
// size comparison, while a1 has a single element and the record one a single field: their sizes
// equal the right side's, and the scalar and pointer checks are reached instead. The lambda at the
// end names each case after its row, so a failure shows the row's name rather than an index.
INSTANTIATE_TEST_SUITE_P(
    Table, CompilerMessageTexts,
    ::testing::Values(
        MessageCase{"LabelPart", "program p; label 1; begin end.", "not implemented!", E, false},
        MessageCase{"Try", PROG("", "try x := 1 except end"), "tryst is not implemented!", E, false},
        MessageCase{"DuplicateVariable", PROG("procedure s; var x: int32; begin end;", ""), "Dublicate ident:x", E,
                    false},
        MessageCase{"DuplicateConstant", "program p; const k = 1; k = 2; begin end.", "Dublicate ident:k", E, false},
        MessageCase{"ExternalForbidden",
                    "PROGRAM main\n VAR_EXTERNAL lim : INT; END_VAR\n lim := 1;\nEND_PROGRAM",
                    "EXTERNAL keyword is useless for current script.", W, true},
        MessageCase{"ExternalForbiddenDeclaresNothing",
                    "PROGRAM main\n VAR_EXTERNAL lim : INT; END_VAR\n lim := 1;\nEND_PROGRAM",
                    "Undeclared symbol: lim  lim", E, true},
        MessageCase{"MissingClass", "program p; procedure zz.m; begin end; begin end.", "Class does not exist: zz", E,
                    false},
        MessageCase{"FunctionTwice", "program p; procedure s; begin end; procedure s; begin end; begin end.",
                    "Function exists:s", E, false},
        MessageCase{"IfOnRecord", PROG("", "if r then x := 1"), "condition should be scalar.", E, false},
        MessageCase{"WhileOnFloat", PROG("", "while f64 do x := 1"), "condition should be boolean.", E, false},
        MessageCase{"RepeatOnInt", PROG("", "repeat x := 1 until x"), "condition should be boolean.", E, false},
        MessageCase{"ForFromRecord", PROG("", "for x := r to 3 do z := 1"), "from should be scalar.", E, false},
        MessageCase{"ForToRecord", PROG("", "for x := 1 to r do z := 1"), "to should be scalar.", E, false},
        MessageCase{"ResultIgnored", PROG("function g(n: int32): int32; begin g := n end;", "g(1)"),
                    "Function result is ignored", W, false},
        MessageCase{"WriteAttributes", PROG("", "write(x:5)"), "write attributes unsupported", I, false},
        MessageCase{"SizesDiffer", PROG("", "r := 1"), "type sizes are not equal in assignment.", E, false},
        MessageCase{"Narrowing", PROG("", "x := y"), "Assignment types are inconsistent", W, false},
        MessageCase{"ScalarToArray", PROG("a1: array[0..0] of int32;", "a1 := 1"),
                    "Assigning scalar to non-scalar and reverse is not allowed.", E, false},
        MessageCase{"PointerToRecord", "program p; type one = record a: int32; end; var o: one; q: ^int32; "
                                       "begin o := q end.",
                    "Assigning pointer to non-pointer and reverse is not allowed.", E, false},
        MessageCase{"AssignToLiteral", PROG("", "5 := x"), "Assignment to constant is not allowed.", E, false},
        MessageCase{"AssignToValue", PROG("", "x + z := 1"), "Left side of assignment must be reference.", E, false},
        MessageCase{"CallOfVariable", PROG("", "x := x(1)"), "Only functions could be called.", E, false},
        MessageCase{"DerefOfScalar", PROG("", "x := x^"), "Failed to derefernce", E, false},
        MessageCase{"IndexOfScalar", PROG("", "x := x[1]"), "Only arrays and strings could be indexed.", E, false},
        MessageCase{"MemberOfFunction", PROG("function g(n: int32): int32; begin end;", "x := g.a"),
                    "Only variables or methods could accessed.", E, false},
        MessageCase{"UnknownMember", PROG("", "x := r.zz"), "Invalid member: zz", E, false},
        MessageCase{"FunctionWithoutCall", PROG("function g(n: int32): int32; begin end;", "x := g"),
                    "Function call expression missing.", E, false},
        MessageCase{"RecordArithmetic", PROG("", "r := r + r"), "Only compare allowed for non-scalar.", E, false},
        MessageCase{"TooManyArguments", PROG("function g(n: int32): int32; begin end;", "x := g(1, 2, 3)"),
                    "Passed 3 parameters, expected 1.", E, false},
        MessageCase{"UnknownArgumentName", PROG("function g(n: int32): int32; begin end;", "x := g(zz := 1)"),
                    "Undefined argument:zz", E, false},
        MessageCase{"TruncatedArgument", PROG("function g(n: int32): int32; begin end;", "x := g(f64)"),
                    "Function argument truncated: expected int32, get float64.", E, false},
        MessageCase{"MissingParameter", PROG("function g(n, m: int32): int32; begin end;", "x := g(1)"),
                    "Undefined parameter: m", E, false},
        // A forward heading's parameters stand: its body's defaults do not
        // fill an argument the heading gave none for.
        MessageCase{"DefaultOnlyAfterForward",
                    PROG("function g(n, m: int32): int32; forward; function g(n: int32; m: int32 = 5): int32; begin "
                         "end;",
                         "x := g(1)"),
                    "Undefined parameter: m", E, false},
        MessageCase{"ProcedureOwnName", PROG("procedure s; begin s := 1 end;", ""), "Undeclared symbol: s  Result",
                    E, false},
        MessageCase{"FunctionCallsItselfByName", PROG("function g(n: int32): int32; begin x := g(2) end;", ""),
                    "Only functions could be called.", E, false},
        MessageCase{"UndefinedType", "program p; var v: nosuch; begin end.", "Undefined type", E, false},
        MessageCase{"TwoDimensions", "program p; var v: array[1..2, 1..2] of int32; begin end.",
                    "Arrays with dimension other than 1 not supported", E, false},
        MessageCase{"VariableBound", "program p; var n: int32; v: array[n] of int32; begin end.",
                    "Arrays should have integral dimension", E, false},
        MessageCase{"VariableLowBound", "program p; var n: int32; v: array[n..3] of int32; begin end.",
                    "Arrays should have integral dimensions", E, false},
        MessageCase{"UnnamedClass", "program p; var v: class a: int32; end; begin end.",
                    "Unnamed classes are not allowed.", E, false},
        MessageCase{"UnknownBaseClass", "program p; type a = class(zz) v: int32; end; begin end.",
                    "Undefined base class:zz", E, false},
        MessageCase{"ClassNameTaken", "program p; type a = class v: int32; end; a = class w: int32; end; begin end.",
                    "Class name is already used: a", E, false},
        MessageCase{"SetType", "program p; var v: set of int32; begin end.", "set_type is not implemented!", E,
                    false},
        MessageCase{"UndefinedRight", PROG("", "x := x + nosuch"), "Right operand is undefined.", E, false}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.name); });

#undef PROG

} // namespace
