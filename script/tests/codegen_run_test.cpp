/*
 * Compiles small scripts, runs them in the machine and compares the text they print. Each test
 * makes its own CodegenRun, calls compile(), checks errorTexts(), then links and runs the code and
 * reads the output and errors streams. run() also executes a copy of the machine in the general
 * interpreter and expects the same output, errors and final state, so the tests that use it cover
 * both ways of execution.
 */
#include "codegenfixture.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

using fixture::CodegenRun;

namespace {

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores, as googletest requires.
struct RunCase
{
    const char *name;
    const char *source;
    const char *output;
};

class RunPrograms : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(RunPrograms, PrintWhatTheScriptComputes)
{
    const RunCase &c = GetParam();
    CodegenRun r;
    r.compile(QString::fromUtf8(c.source));
    ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    // False when linking fails or when the run leaves text in errors; the listing is only built
    // for the failure message.
    EXPECT_TRUE(r.run()) << r.errors.str() << "\n" << fixture::listing(r.code).join(QLatin1Char('\n')).toStdString();
    // The whole stream is compared, including the space and line feed that end each writeln.
    EXPECT_EQ(r.output.str(), c.output);
}

// BreakContinue adds 1 + 2 + 4 + 5, as 3 is skipped and 6 ends the loop. BreakInnerLoopOnly counts
// 2 in each of 3 outer rounds. CharactersCompared indexes 'acgtac' from 0: two characters equal
// s[0] (2), two are 'c' (20), one has the code 103 of 'g' (100) and five are not 't' (5000), which
// makes 5122.
INSTANTIATE_TEST_SUITE_P(
    Table, RunPrograms,
    ::testing::Values(
        RunCase{"Assignment", "program p; var x: int32; begin x := 2 + 3; writeln(x) end.", "5 \n"},
        RunCase{"IfElse",
                "program p; var x: int32; begin x := 4; if x > 3 then writeln(1) else writeln(2); "
                "if x > 5 then writeln(3) else writeln(4) end.",
                "1 \n4 \n"},
        RunCase{"While", "program p; var i, s: int32; begin i := 0; s := 0; while i < 5 do begin s := s + i; i := i + 1 end; writeln(s) end.",
                "10 \n"},
        RunCase{"Repeat", "program p; var i: int32; begin i := 0; repeat i := i + 2 until i >= 7; writeln(i) end.", "8 \n"},
        RunCase{"For", "program p; var i, s: int32; begin s := 0; for i := 1 to 4 do s := s + i; writeln(s) end.", "10 \n"},
        RunCase{"ForDownto", "program p; var i, s: int32; begin s := 0; for i := 4 downto 1 do s := s * 10 + i; writeln(s) end.",
                "4321 \n"},
        RunCase{"BreakContinue",
                "program p; var i, s: int32; begin s := 0; for i := 1 to 10 do begin if i = 3 then continue; "
                "if i = 6 then break; s := s + i end; writeln(s) end.",
                "12 \n"},
        RunCase{"BreakInnerLoopOnly",
                "program p; var i, j, n: int32; begin n := 0; for i := 1 to 3 do begin j := 0; "
                "while true do begin j := j + 1; if j > 2 then break; n := n + 1 end end; writeln(n) end.",
                "6 \n"},
        RunCase{"Case",
                "program p; var i: int32; begin for i := 1 to 4 do case i of 1, 2: writeln(10); 3: writeln(30) else writeln(0) end "
                "end.",
                "10 \n10 \n30 \n0 \n"},
        RunCase{"Function",
                "program p; function plus(a, b: int32): int32; begin plus := a + b end; "
                "begin writeln(plus(2, 5)) end.",
                "7 \n"},
        RunCase{"Procedure",
                "program p; var g: int32; procedure setg(v: int32); begin g := v * 2 end; "
                "begin setg(21); writeln(g) end.",
                "42 \n"},
        RunCase{"VarParameter",
                "program p; var x: int32; procedure bump(var v: int32); begin v := v + 1 end; "
                "begin x := 1; bump(x); bump(x); writeln(x) end.",
                "3 \n"},
        RunCase{"FunctionsCallEachOther",
                "program p; function sq(n: int32): int32; begin Result := n * n end; "
                "function sumsq(a, b: int32): int32; begin sumsq := sq(a) + sq(b) end; begin writeln(sumsq(3, 4)) end.",
                "25 \n"},
        RunCase{"Record",
                "program p; type pt = record x, y: int32; end; var a: pt; begin a.x := 3; a.y := 4; "
                "writeln(a.x * a.y) end.",
                "12 \n"},
        RunCase{"ArrayLoop",
                "program p; var a: array[1..3] of int32; i, s: int32; begin for i := 1 to 3 do a[i] := i * i; "
                "s := 0; for i := 1 to 3 do s := s + a[i]; writeln(s) end.",
                "14 \n"},
        RunCase{"StringConcat", "program p; var s: string; begin s := 'ab'; s := s + 'cd'; writeln(s) end.", "abcd \n"},
        RunCase{"CharactersCompared",
                "program p; var s: string; i, n: int32; begin s := 'acgtac'; n := 0; "
                "for i := 0 to 5 do begin if s[i] = s[0] then n := n + 1; if s[i] = 'c' then n := n + 10; "
                "if s[i] = 103 then n := n + 100; if s[i] <> 't' then n := n + 1000 end; writeln(n) end.",
                "5122 \n"},
        RunCase{"Const", "program p; const k = 6; var x: int32; begin x := k * 7; writeln(x) end.", "42 \n"},
        RunCase{"Initializer", "program p; var x: int32 := 9; begin writeln(x) end.", "9 \n"}),
    [](const ::testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(RunHostFunctions, CallxPassesArgumentsAndTakesTheResult)
{
    CodegenRun r;
    // Must come before compile(), which needs the name in the symbol table. The callback is only
    // stored here; link() binds it when it reaches the CALLX that names it.
    r.hostFunction(QStringLiteral("twice"), {QStringLiteral("n:int32")}, QStringLiteral("int32"),
                   [](const ScriptSlots &results, const ScriptSlots &args) {
                       results[0]->setValue(args[0]->toInt32() * 2, SVT_KEEP);
                   });
    const QStringList listing = r.compile(QStringLiteral("program p; var x: int32; begin x := 4; writeln(twice(x)) end."));
    ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    // A reference argument for a by-value parameter is read before the call.
    EXPECT_TRUE(listing.contains(QStringLiteral("DEREF 1")));
    // The listing shows the code before link(): the first operand is still 0, and link() puts the
    // host function's index there, in the machine's own copy of the instructions.
    EXPECT_TRUE(listing.contains(QStringLiteral("CALLX 0,1,1,1 ->twice")));
    ASSERT_TRUE(r.run()) << r.errors.str();
    EXPECT_EQ(r.output.str(), "8 \n");
}

TEST(RunStructuredText, FunctionAndProgram)
{
    CodegenRun r;
    // The first call names only v, so hi keeps its default and 42 > 10 gives 10. The second passes
    // both by position: 3 is not above 5, so v itself comes back.
    r.compile(QStringLiteral("FUNCTION Clamp : INT\n  VAR_INPUT v : INT; hi : INT := 10; END_VAR\n"
                             "  IF v > hi THEN Clamp := hi; ELSE Clamp := v; END_IF\nEND_FUNCTION\n"
                             "PROGRAM Main\n  VAR i : INT; END_VAR\n  i := Clamp(v := 42);\n  WRITELN(i);\n"
                             "  i := Clamp(3, 5);\n  WRITELN(i);\nEND_PROGRAM"),
              true);
    ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    // link() starts the machine at the instruction with this label and falls back to the first one
    // without it, which could belong to a routine such as Clamp.
    EXPECT_EQ(r.generator.entryLabel(), "__start");
    ASSERT_TRUE(r.run()) << r.errors.str();
    EXPECT_EQ(r.output.str(), "10 \n3 \n");
}

} // namespace

namespace {

// Bools and numbers in an array take about their own width: declared,
// filled in and read by loops, 1,000,001 bools hold at most 2 MB of heap,
// ints 5 bytes an element and reals 9, and a bounded rest (the stack's
// other slots).
TEST(RunMemory, ScalarArraysTakeAboutTheirElementsWidth)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "needs the address sanitizer's allocator";
    constexpr long long rest = 128 * 1024;
    constexpr long long local = 30000; // the elements of the routine's own array
    // i mod 3 = 0 gives true, false, false and so on: element 1000000 is false, and neighbours
    // differ at 333334 + 333333 = 666667 places. The final upward copy a[i] := a[i - 1] carries
    // element 0 through the whole array, so the last line is true, or 0 for numbers. The limit
    // counts scratch's array too: 5 * 230001 + 131072 = 1281077 bytes for int32.
    const struct
    {
        const char *type;
        const char *value;
        int elements;
        long long most;
        const char *output;
    } cases[] = {
        {"bool", "i mod 3 = 0", 1000001, 2 * 1024 * 1024, "false \n666667 \ntrue \n"},
        {"int32", "i", 200001, 5LL * (200001 + local) + rest, "200000 \n200000 \n0 \n"},
        {"real", "i * 0.5", 200001, 9LL * (200001 + local) + rest, "100000 \n200000 \n0 \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The arg() calls below fill the lowest numbers left: %1 is the high bound, then %2 and %3
        // together the type and the value, then %4 the local high bound.
        CodegenRun r;
        // Elements read in expressions, passed by var, and a routine's own
        // array of 30,000 declared and dropped twice.
        r.compile(QStringLiteral("program p; var a: array[0..%1] of %2; i, n: int32; "
                                 "procedure touch(var v: %2); begin v := v end; "
                                 "procedure scratch; var b: array[0..%4] of %2; begin b[3] := a[3] end; "
                                 "begin for i := 0 to %1 do a[i] := %3; writeln(a[%1]); n := 0; "
                                 "for i := 1 to %1 do if a[i] <> a[i - 1] then n := n + 1; writeln(n); "
                                 "for i := 1 to %1 do a[i] := a[i - 1]; touch(a[7]); scratch(); scratch(); "
                                 "writeln(a[%1]) end.")
                      .arg(c.elements - 1)
                      .arg(QString::fromUtf8(c.type), QString::fromUtf8(c.value))
                      .arg(local - 1));
        ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
        // Linked and run in separate steps, because run() would execute a second machine, whose
        // arrays would count in the peak. The loops also need far more than the default limit of
        // 100000 instructions, hence the -1.
        ASSERT_TRUE(r.link(-1)) << r.errors.str();
        long long peak = 0;
        {
            // The block limits the watch to the run, after compiling and linking; the peak has to
            // be read before the watch goes out of scope.
            HeapWatch watch;
            r.machine.run();
            peak = watch.peakBytes();
        }
        EXPECT_EQ(r.errors.str(), "");
        EXPECT_EQ(r.output.str(), c.output);
        EXPECT_LE(peak, c.most) << "peak " << peak << " for " << c.elements << " elements";
    }
}

} // namespace

namespace {

// Arrays of at least 64 bools or numbers are held as typed runs, smaller
// ones as values: the same statements on the first elements of both
// print the same and fail alike, on either path (the last elements stay
// untouched).
TEST(RunTypedRuns, ComputeWhatArraysOfValuesCompute)
{
    // No expected text is given, only whether the run fails. The wrap case leaves the range of its
    // element types: b[7] gets 140 in an int8 and h[7] 35000 in an int16. In
    // ElementByVarAcrossCallsThatGrowTheStack the reference to a[2] must survive nested calls with
    // big arrays: 1 becomes 7, 19, 43 and then 44, and the second call ends at 388.
    const struct
    {
        const char *name;
        const char *source; // %1: the arrays' high bound
        bool fails;
    } cases[] = {
        {"WrapPerElementType",
         "program p; var b: array[0..%1] of int8; h: array[0..%1] of int16; u: array[0..%1] of uint32; "
         "l: array[0..%1] of lint; f: array[0..%1] of bool; r: array[0..%1] of real; i: int; begin "
         "for i := 0 to 7 do begin b[i] := i * 20; h[i] := i * 5000; u[i] := i; l[i] := i; f[i] := i > 4; "
         "r[i] := i * 0.25 end; for i := 0 to 7 do begin b[i] := b[i] + 100; h[i] := h[i] + 20000; "
         "u[i] := u[i] - 5; l[i] := l[i] * 3000000000 * 4000000000; f[i] := not f[i]; r[i] := r[i] * 3 end; "
         "for i := 0 to 7 do begin writeln(b[i]); writeln(h[i]); writeln(u[i]); writeln(l[i]); writeln(f[i]); "
         "writeln(r[i]) end; writeln(b[%1]); writeln(u[%1]) end.",
         false},
        {"WrittenPastTheHighBound",
         "program p; var a: array[0..%1] of int; i: int; begin for i := 0 to 9 do a[i] := i; i := %1 + 1; "
         "a[i] := 5; writeln(a[0]) end.",
         true},
        {"ReadBelowTheLowBound",
         "program p; var a: array[1..%1] of bool; i: int; begin a[1] := true; i := 0; writeln(a[i]) end.", true},
        {"ElementsByVarAndByValue",
         "program p; var a: array[0..%1] of int8; procedure bump(var v: int8); begin v := v + 100 end; "
         "procedure show(v: int8); begin writeln(v) end; "
         "begin bump(a[3]); bump(a[3]); bump(a[%1]); writeln(a[3]); writeln(a[%1]); show(a[3]) end.",
         false},
        {"ElementByVarAcrossCallsThatGrowTheStack",
         "program p; var a: array[0..%1] of int32; procedure inner(var v: int32); "
         "var big: array[0..200] of int32; begin big[3] := 5; v := v * 2 + big[3] end; "
         "procedure outer(var v: int32); var big: array[0..300] of int32; k: int; begin big[7] := 1; "
         "for k := 1 to 3 do inner(v); v := v + big[7] end; begin a[2] := 1; outer(a[2]); outer(a[2]); "
         "writeln(a[2]) end.",
         false},
        {"AnotherTypeStoredByTheHost",
         "program p; var a: array[0..%1] of int32; begin a[3] := 4; Stamp(a[3]); writeln(a[3]); "
         "a[3] := a[3] + 1; writeln(a[3]); writeln(a[4]) end.",
         false},
        {"WholeArraysCopied",
         "program p; var a, b: array[0..%1] of int16; i: int; begin for i := 0 to 9 do a[i] := i * 3000; "
         "b := a; b[1] := 7; writeln(b[9]); writeln(b[1]); writeln(a[1]) end.",
         false},
    };
    const auto run = [](const char *source, int high, bool checked) {
        CodegenRun r;
        // Writes a float64 of 2.5 through a reference to an int32 element. It is declared for
        // every program, though only one of them calls it.
        r.hostFunction(QStringLiteral("Stamp"), {QStringLiteral("var v:int32")}, QString(),
                       [](const ScriptSlots &, const ScriptSlots &args) {
                           ScriptVariant real;
                           real.setValue(2.5, SVT_FLOAT64);
                           args[0]->deref() = real;
                       });
        r.compile(QString::fromUtf8(source).arg(high));
        EXPECT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
        // Puts the machine itself on the general path; without the flag, run() compares the lean
        // path with a general copy.
        if (checked)
            r.machine.traceFlags = ScriptMachine::TraceGeneral;
        r.run();
        return std::make_pair(r.output.str(), r.errors.str());
    };
    for (const auto &c : cases) {
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (checked ? " checked" : " lean"));
            // High bound 99 gives at least 99 elements, held as a typed run, and 9 gives at most
            // 10, held as values. The small bound must stay between 9, which the loops up to index
            // 9 need, and 62, as 63 would make 64 elements.
            const auto runs = run(c.source, 99, checked);
            const auto values = run(c.source, 9, checked);
            EXPECT_EQ(runs.first, values.first);
            // Only the presence of an error is compared, not its text: the index past the high
            // bound, for one, is 100 in the first run and 10 in the second.
            EXPECT_EQ(runs.second.empty(), !c.fails) << runs.second;
            EXPECT_EQ(values.second.empty(), !c.fails) << values.second;
        }
    }
}

} // namespace
