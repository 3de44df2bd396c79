// Every benchmark program (bench/scripts/*.pas), compiled and linked as a
// host does, must run alike on the machine's fast path and in its general
// interpreter (forced by TraceGeneral): the same output, errors, executed
// count, pc, stack top, call frames, stack slots and statics, at every
// stop of a run sliced by instruction limits, at the end of it, and at
// every stop at breakpoints. The programs are the ones the speed work is
// measured on, so they are the ones its translations must not change.

#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"
#include "breakpointrows.h"
#include "builtinsignatures.h"
#include "slotstext.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Program
{
    std::string name;
    std::string text;
};

void PrintTo(const Program &p, std::ostream *os)
{
    *os << p.name;
}

std::vector<Program> benchmarkPrograms()
{
    std::vector<Program> out;
    const QDir dir(QString::fromLocal8Bit(qgetenv("KORVEX_SOURCE_ROOT")) + QStringLiteral("/bench/scripts"));
    for (const QString &file : dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            out.push_back({file.chopped(4).toStdString(), f.readAll().toStdString()});
    }
    return out;
}

// Every other program, from the first (0) or the second (1): two suites
// that ctest runs side by side, since the general runs take a while.
std::vector<Program> everyOtherProgram(std::size_t from)
{
    const std::vector<Program> all = benchmarkPrograms();
    std::vector<Program> out;
    for (std::size_t k = from; k < all.size(); k += 2)
        out.push_back(all[k]);
    return out;
}

// One compiled and linked program with its own streams.
struct ProgramRun
{
    std::unique_ptr<ScriptCompiler> compiler = std::make_unique<ScriptCompiler>();
    std::ostringstream output, errors;
    ScriptMachine *machine = nullptr;

    ProgramRun(const std::string &text, bool general)
    {
        compiler->addFunctionDeclarations(builtinSignatures(), QString());
        if (!compiler->compileText(QString::fromStdString(text), false)) {
            ADD_FAILURE() << "the program does not compile";
            return;
        }
        if (!compiler->prepareRun(true, nullptr, &output, &errors)) {
            ADD_FAILURE() << "the program does not link: " << errors.str();
            return;
        }
        machine = compiler->machine();
        if (general)
            machine->traceFlags |= ScriptMachine::TraceGeneral;
    }

    // Where the last run() stopped.
    std::string stop() const
    {
        return std::to_string(machine->executedCount()) + "@" + std::to_string(machine->pc()) + " top " +
               std::to_string(machine->stackTop()) + " frames " + std::to_string(machine->frames().size()) +
               " state " + std::to_string(machine->runState());
    }

    // Everything a user can see of the machine.
    std::string state() const
    {
        return stop() + "\noutput\n" + output.str() + "errors\n" + errors.str() + "stack\n" +
               slotsText(machine->stackSlots(machine->stackTop()), static_cast<std::size_t>(std::max(0, machine->stackTop()))) +
               "statics\n" + slotsText(machine->statics(), machine->statics().size());
    }
};

// Two suites, so that the runner can take them side by side.
class ProgramsSlicedByLimits : public ::testing::TestWithParam<Program>
{
};

class ProgramsStoppedAtBreakpoints : public ::testing::TestWithParam<Program>
{
};

// Limits of growing width, from single steps to slices that hold whole
// loops and calls; the last slice runs to the end.
TEST_P(ProgramsSlicedByLimits, RunAlikeOnBothPaths)
{
    ProgramRun fast(GetParam().text, false), general(GetParam().text, true);
    ASSERT_TRUE(fast.machine && general.machine);
    const std::vector<std::int32_t> limits = {0, 1, 3, 7, 50, 211, 997, 4099, 65537, 1000003, -1};
    for (std::size_t k = 0; k < limits.size(); ++k) {
        SCOPED_TRACE("slice " + std::to_string(k) + " limit " + std::to_string(limits[k]));
        for (ProgramRun *r : {&fast, &general}) {
            r->machine->instructionLimit = limits[k];
            r->machine->run();
        }
        ASSERT_EQ(fast.stop(), general.stop());
        // Whole states where the stack is still small, and at the end.
        if (k == 2 || k == 5 || k == 8 || k + 1 == limits.size()) {
            ASSERT_EQ(fast.state(), general.state());
        }
        if (fast.machine->runState() != 1)
            break;
    }
    EXPECT_EQ(fast.machine->runState(), 0) << "the run ended";
    EXPECT_TRUE(fast.errors.str().empty()) << fast.errors.str();
    EXPECT_FALSE(fast.output.str().empty());
}

// A debugger's breakpoints: in the middle of the code, near the start of
// the first routines and in rows across it, alone or under a limit; the
// first stops are compared, the whole state at the first and the last.
TEST_P(ProgramsStoppedAtBreakpoints, RunAlikeOnBothPaths)
{
    for (const auto &[stride, limit] : {std::pair{0, -1}, {-5, 40}, {13, -1}, {37, 40}}) {
        SCOPED_TRACE("stride " + std::to_string(stride) + " limit " + std::to_string(limit));
        ProgramRun fast(GetParam().text, false), general(GetParam().text, true);
        ASSERT_TRUE(fast.machine && general.machine);
        const std::set<std::int32_t> stops =
            breakpointRows(stride, static_cast<std::int32_t>(fast.machine->instructions.size()));
        for (ProgramRun *r : {&fast, &general}) {
            r->machine->breakpointsOn = true;
            r->machine->breakpoints = stops;
            r->machine->instructionLimit = limit;
        }
        for (int stop = 0; stop < 60; ++stop) {
            for (ProgramRun *r : {&fast, &general})
                r->machine->run();
            ASSERT_EQ(fast.stop(), general.stop()) << "stop " << stop;
            const bool last = stop == 59 || fast.machine->runState() != 1;
            if (stop == 0 || last) {
                ASSERT_EQ(fast.state(), general.state()) << "stop " << stop;
            }
            if (last)
                break;
        }
    }
}

std::string programName(const ::testing::TestParamInfo<Program> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(BenchOdd, ProgramsSlicedByLimits, ::testing::ValuesIn(everyOtherProgram(0)), programName);
INSTANTIATE_TEST_SUITE_P(BenchEven, ProgramsSlicedByLimits, ::testing::ValuesIn(everyOtherProgram(1)), programName);
INSTANTIATE_TEST_SUITE_P(BenchOdd, ProgramsStoppedAtBreakpoints, ::testing::ValuesIn(everyOtherProgram(0)),
                         programName);
INSTANTIATE_TEST_SUITE_P(BenchEven, ProgramsStoppedAtBreakpoints, ::testing::ValuesIn(everyOtherProgram(1)),
                         programName);

TEST(BenchmarkProgramSet, IsFound)
{
    EXPECT_GE(benchmarkPrograms().size(), 20u) << "KORVEX_SOURCE_ROOT must name the source tree";
}

// A whole run of the program on the fast path and in the general
// interpreter, each checked as it ends: the states they leave must match.
void expectAlikeRuns(const std::string &text, const std::function<void(const ProgramRun &)> &check)
{
    std::string seen[2];
    for (const bool general : {false, true}) {
        ProgramRun run(text, general);
        ASSERT_NE(run.machine, nullptr);
        run.machine->run();
        seen[general] = run.state();
        check(run);
    }
    EXPECT_EQ(seen[0], seen[1]);
}

// More loops than a decoded entry numbers: those past the count run
// untranslated, alike on both paths, and every one of them runs.
TEST(ManyLoops, RunAlikeOnBothPaths)
{
    const int loops = 32768 + 40; // past what two bytes number
    std::string text = "program many;\nvar i, x: int;\nbegin\n";
    for (int k = 0; k < loops; ++k)
        text += "for i := 1 to 3 do x := x + i;\n";
    text += "writeln(x)\nend.\n";
    expectAlikeRuns(text, [&](const ProgramRun &run) {
        EXPECT_EQ(run.output.str(), std::to_string(6 * loops) + " \n");
    });
}

// Routines of a loop each, more than a head's marks number (the slots of
// a byte): the loops past them are found by their heads' pcs, each its own,
// alike on both paths. Each routine's step folds its own number into x in
// the order of the calls, so that a loop run at another's head, the marked
// ones included, changes the result.
TEST(ManyLoops, EachHeadFindsItsOwnLoop)
{
    const int routines = 300;
    std::string text = "program many;\nvar x: int;\n";
    for (int k = 0; k < routines; ++k)
        text += "procedure R" + std::to_string(k) + ";\nvar i: int;\nbegin\nfor i := 1 to 3 do x := (x * 31 + " +
                std::to_string(k + 1) + ") mod 1000003\nend;\n";
    text += "begin\n";
    for (int k = 0; k < routines; ++k)
        text += "R" + std::to_string(k) + "(); R" + std::to_string(k) + "();\n";
    text += "writeln(x)\nend.\n";
    std::int64_t x = 0;
    for (int k = 0; k < routines; ++k)
        for (int pass = 0; pass < 2 * 3; ++pass)
            x = (x * 31 + k + 1) % 1000003;
    expectAlikeRuns(text, [&](const ProgramRun &run) { EXPECT_EQ(run.output.str(), std::to_string(x) + " \n"); });
}

// A loop longer than 16 bits of pcs: its code leaves at a statement far
// past its head (a division by zero on the last pass), and the machine
// goes on from that statement's own pc, alike on both paths.
TEST(ALongLoop, LeavesAtAFarStatementAlikeOnBothPaths)
{
    std::string text = "program long;\nvar i, x, z: int;\nbegin\nz := 2;\nfor i := 1 to 3 do begin\n";
    for (int k = 0; k < 17000; ++k)
        text += "x := x + 1;\n";
    text += "if i = 3 then z := 0;\nx := x div z\nend;\nwriteln(x)\nend.\n";
    expectAlikeRuns(text, [](const ProgramRun &run) {
        EXPECT_GT(run.machine->instructions.size(), 70000u) << "the loop spans more than 16 bits of pcs";
        EXPECT_NE(run.errors.str().find("division by zero"), std::string::npos) << run.errors.str();
    });
}

// Elements named by indices known when compiling (moved to as fields are):
// in a loop and outside it, of nested arrays, of records and arrays in
// records, through a var parameter, and a pointer taken to one and moved
// on. One past the bounds still stops with the bounds report.
TEST(ConstantIndices, ReachTheirElementsAlikeOnBothPaths)
{
    const std::string text = R"(program ci;
type ta = array[2..5] of int32; pt = record x, y: int32; v: array[1..3] of int32; end;
var a: ta; m: array[0..2] of array[1..3] of int32; r: array[0..1] of pt; q: ^int32; i, s: int32;
procedure fill(var b: ta); begin b[3] := 7; b[5] := b[3] + 1 end;
begin
  a[2] := 1; a[4] := 3; fill(a);
  for i := 0 to 2 do begin m[i][1] := i; m[i][3] := i * 10 end;
  m[1][2] := 5; m[2][2] := m[1][2] + m[2][3];
  r[0].x := 4; r[1].y := 6; r[1].v[3] := 9; r[0].v[1] := r[1].v[3] + r[0].x;
  q := @a[4]; inc(q); q^ := q^ + 100;
  s := 0;
  for i := 1 to 1000 do s := s + a[2] + a[3] + a[4] + a[5] + m[2][2] + r[0].v[1];
  writeln(a[2]); writeln(a[3]); writeln(a[4]); writeln(a[5]);
  writeln(m[0][3]); writeln(m[2][2]); writeln(r[1].y); writeln(r[0].v[1]); writeln(s);
  a[6] := 0;
  writeln(0)
end.
)";
    expectAlikeRuns(text, [](const ProgramRun &run) {
        EXPECT_EQ(run.output.str(), "1 \n7 \n3 \n108 \n0 \n25 \n6 \n13 \n157000 \n");
        EXPECT_NE(run.errors.str().find("index 6 outside the bounds 2..5"), std::string::npos) << run.errors.str();
    });
}

// Routines a loop's code runs inline though they branch (tests, if/else,
// an early exit, else-if chains) or name globals, one of them passed as
// an argument the routine writes before it reads the argument. Each runs whole, sliced by limits of
// several widths (some stops land inside the routine) and stopped at rows
// of breakpoints, alike on both paths at every stop.
struct BranchingRoutine
{
    const char *name;
    const char *text;
    const char *output;
    const char *error; // part of the error the run ends with, "" for none
};

void PrintTo(const BranchingRoutine &c, std::ostream *os)
{
    *os << c.name;
}

class BranchingRoutinesInline : public ::testing::TestWithParam<BranchingRoutine>
{
};

// A program's whole run with its output and error, then its runs sliced
// by each limit and stopped at the breakpoints: alike on both paths at
// every stop. Whether some slice stopped inside a routine.
bool expectAlikeWhenStopped(const std::string &text, const char *output, const char *error,
                            std::initializer_list<std::int32_t> limits, const std::set<std::int32_t> &breakpoints)
{
    expectAlikeRuns(text, [&](const ProgramRun &run) {
        EXPECT_EQ(run.output.str(), output);
        EXPECT_NE(run.errors.str().find(error), std::string::npos) << run.errors.str();
        if (!*error) {
            EXPECT_TRUE(run.errors.str().empty()) << run.errors.str();
        }
    });
    bool insideRoutine = false;
    for (const std::int32_t limit : limits) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        ProgramRun fast(text, false), general(text, true);
        if (!fast.machine || !general.machine)
            return insideRoutine;
        for (int slice = 0; fast.machine->runState() == 1 || slice == 0; ++slice) {
            for (ProgramRun *r : {&fast, &general}) {
                r->machine->instructionLimit = limit;
                r->machine->run();
            }
            EXPECT_EQ(fast.stop(), general.stop()) << "slice " << slice;
            if (fast.stop() != general.stop())
                break;
            insideRoutine = insideRoutine || fast.machine->frames().size() > 1;
        }
        EXPECT_EQ(fast.state(), general.state());
    }
    ProgramRun fast(text, false), general(text, true);
    if (!fast.machine || !general.machine)
        return insideRoutine;
    for (ProgramRun *r : {&fast, &general}) {
        r->machine->breakpointsOn = true;
        r->machine->breakpoints = breakpoints.empty()
                                      ? breakpointRows(7, static_cast<std::int32_t>(fast.machine->instructions.size()))
                                      : breakpoints;
    }
    for (int stop = 0; stop < 400 && (stop == 0 || fast.machine->runState() == 1); ++stop) {
        for (ProgramRun *r : {&fast, &general})
            r->machine->run();
        EXPECT_EQ(fast.stop(), general.stop()) << "stop " << stop;
        if (fast.stop() != general.stop())
            break;
    }
    EXPECT_EQ(fast.state(), general.state());
    return insideRoutine;
}

TEST_P(BranchingRoutinesInline, RunAlikeOnBothPaths)
{
    const BranchingRoutine &c = GetParam();
    EXPECT_TRUE(expectAlikeWhenStopped(c.text, c.output, c.error, {37, 211, 1009}, {}))
        << "some limit stops inside a routine";
}

const BranchingRoutine branchingRoutines[] = {
    {"IfElseOfArgumentsOfTwoTypes", R"(program c;
var k, it, q: int; x, s: real;
function Step(v, a: real; p: int): real;
begin
  if p = 2 then Result := 0.5 * (v + a / v)
  else Result := (2.0 * v + a / (v * v)) / 3.0
end;
begin
  s := 1.0;
  for k := 1 to 30 do begin
    x := k; q := 2 + k mod 2;
    for it := 1 to 6 do x := Step(x, k, q);
    s := s + x;
    for it := 1 to 6 do x := Step(x, s, q);
    s := s + x
  end;
  writeln(Trunc(s * 1000.0))
end.
)", "310367 \n", ""},
    {"EarlyExit", R"(program c;
var i, s: int;
function Clamp(v, lo, hi: int): int;
begin
  Result := v;
  if v < lo then begin Result := lo; exit end;
  if v > hi then Result := hi
end;
begin
  s := 0;
  for i := -50 to 50 do s := s + Clamp(i, -20, 40);
  writeln(s)
end.
)", "410 \n", ""},
    {"ElseIfChainInARecursiveRoutine", R"(program c;
var t: int;
function Sign(v: int): int;
begin
  if v < 0 then Result := -1 else if v = 0 then Result := 0 else Result := 1
end;
procedure Walk(d: int); forward;
procedure Down(d: int);
begin
  if d > 0 then Walk(d - 1)
end;
procedure Walk(d: int);
var i, u: int;
begin
  i := -d;
  while i <= d do begin t := Sign(i) + t * 3; t := t mod 1000003; i := i + 1 end;
  Down(d);
  for i := 1 to d do begin u := t - 500000; t := Sign(u) + t end
end;
begin
  t := 1;
  Walk(12);
  writeln(t)
end.
)", "117194 \n", ""},
    {"DivisionByZeroInsideTheElse", R"(program c;
var i, s: int;
function Part(p: int): int;
begin
  if p > 5 then Result := 1 else Result := 100 div (p - 3)
end;
begin
  s := 0; i := 40;
  while i >= 0 do begin s := s + Part(i); i := i - 1 end;
  writeln(s)
end.
)", "", "division by zero"},
    {"GlobalsTheRoutineWrites", R"(program c;
var g, i, s: int; seed: lint; x, y: real;
function Next: real;
begin
  seed := (seed * 1103515245 + 12345) mod 2147483648;
  Result := seed / 2147483648.0
end;
function Bump(v: int): int;
begin
  g := g + 1;
  Result := v * 2 + g;
  if Result > 200 then Result := Result - v
end;
begin
  seed := 7; g := 3; s := 0; y := 0.0;
  for i := 1 to 60 do begin
    x := Next(); y := y + x;
    s := Bump(g) + s;
    s := s mod 100003
  end;
  writeln(s); writeln(g); writeln(Trunc(y * 1000.0))
end.
)", "5910 \n63 \n29430 \n", ""},
    {"NestedCallsInARecursionTestedAgainstConstants", R"(program c;
var i, j, s, hits: int; big: lint;
function Ack(m, n: int): int; forward;
function Step(m, n: int): int;
var k: int;
begin
  k := n - 1;
  if m = 0 then Result := n + 1
  else if n = 0 then Result := Ack(m - 1, 1)
  else if k <> -1 then Result := Ack(m - 1, Ack(m, k))
  else Result := -5
end;
function Ack(m, n: int): int;
begin
  Result := Step(m, n)
end;
procedure Tally(var c: int; v: int);
begin
  if c = 3 then hits := hits + 1;
  if v = -2 then hits := hits + 10;
  c := c + 1
end;
begin
  s := 0; hits := 0; big := 5000000000;
  for i := 0 to 5 do begin
    s := s + Ack(2, i) * (i + 1);
    Tally(s, i - 4)
  end;
  if big = 5000000000 then hits := hits + 100;
  if big <> 705032704 then hits := hits + 200;
  if i = 5000000006 then hits := hits + 5000;
  if i = 6 then hits := hits + 1000;
  j := 705032710;
  if j = 5000000006 then hits := hits + 20000;
  writeln(s); writeln(hits)
end.
)", "209 \n21311 \n", ""},
};

std::string branchingName(const ::testing::TestParamInfo<BranchingRoutine> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Loops, BranchingRoutinesInline, ::testing::ValuesIn(branchingRoutines), branchingName);

// Tests whose values call built-in functions of one real (Abs, Sqrt, Sqr)
// inside loops: the loop's code computes them in registers. An argument
// that fails (an element past its bounds) stops the run with the general
// path's report; Sqrt of a negative gives NaN, which compares false.
// Sliced by limits of several widths and stopped at a breakpoint on
// every instruction of the first such test, alike on both paths.
class CallsInTests : public ::testing::TestWithParam<BranchingRoutine>
{
};

// Breakpoints on the instructions around the program's first CALLX: the
// test holding it starts among them.
std::set<std::int32_t> aroundFirstCall(const std::string &text)
{
    ProgramRun run(text, false);
    std::set<std::int32_t> stops;
    for (std::size_t pc = 0; run.machine && pc < run.machine->instructions.size() && stops.empty(); ++pc)
        if (run.machine->instructions[pc].opcode == CALLX)
            for (std::int32_t k = std::max<std::int32_t>(0, static_cast<std::int32_t>(pc) - 12);
                 k <= static_cast<std::int32_t>(pc) + 12; ++k)
                stops.insert(k);
    return stops;
}

TEST_P(CallsInTests, RunAlikeOnBothPaths)
{
    const BranchingRoutine &c = GetParam();
    const std::set<std::int32_t> stops = aroundFirstCall(c.text);
    ASSERT_FALSE(stops.empty()) << "the program calls a built-in";
    expectAlikeWhenStopped(c.text, c.output, c.error, {1, 37, 211, 1009}, stops);
}

const BranchingRoutine callsInTests[] = {
    {"PivotOfTheLargestMagnitude", R"(program c;
var a: array[0..39] of real; i, k, p, s: int;
begin
  for i := 0 to 39 do a[i] := ((i * 37) mod 23 - 11) * 0.5;
  s := 0;
  for k := 0 to 30 do begin
    p := k;
    for i := k + 1 to 39 do if Abs(a[i]) > Abs(a[p]) then p := i;
    s := s * 7 + p;
    s := s mod 100003
  end;
  writeln(s)
end.
)", "82650 \n", ""},
    {"RootsAndSquaresOfSignedValues", R"(program c;
var i, n, m: int; x: real;
begin
  n := 0; m := 0;
  for i := -60 to 60 do begin
    x := i * 0.75;
    if Sqrt(x) > 2.5 then n := n + 1;
    if Sqr(x) - 3.0 * Abs(x) < 40.0 then m := m + i + 61
  end;
  writeln(n); writeln(m)
end.
)", "52 \n1281 \n", ""},
    {"ArgumentPastItsBounds", R"(program c;
var a: array[1..20] of real; i, n: int;
begin
  for i := 1 to 20 do a[i] := i - 10.5;
  n := 0;
  for i := 1 to 30 do if Abs(a[i]) < 5.0 then n := n + 1;
  writeln(n)
end.
)", "", "index 21 outside the bounds 1..20"},
};

INSTANTIATE_TEST_SUITE_P(Loops, CallsInTests, ::testing::ValuesIn(callsInTests), branchingName);

// Loops whose tests or statements call a function the loop cannot run
// inline (if Safe(r, c) then, a[i] := Sq(i) + i, if F(i) = (i mod 3 = 0)
// then), the function itself holding a loop, or calling back into the
// loop's own routine: deeper than the loop code's depth, and with more
// slots than an entry's own buffers hold.
const BranchingRoutine loopsCallingFunctions[] = {
    {"BacktrackingThroughATruthFunction", R"(program c;
var col: array[0..7] of int; n, tries: int;
function Safe(r, c: int): bool;
var k: int;
begin
  Result := true;
  k := 0;
  while Result and (k < r) do begin
    if (col[k] = c) or (col[k] - c = r - k) or (c - col[k] = r - k) then Result := false;
    k := k + 1
  end
end;
function Place(r: int): bool; forward;
function Deeper(r: int): bool;
begin
  Result := Place(r + 1)
end;
function Place(r: int): bool;
var c: int;
begin
  Result := false;
  if r = n then Result := true
  else begin
    c := 0;
    while (c < n) and not Result do begin
      tries := tries + 1;
      if Safe(r, c) then begin
        col[r] := c;
        if Deeper(r) then Result := true else col[r] := -1
      end;
      c := c + 1
    end
  end
end;
begin
  n := 8; tries := 0;
  if Place(0) then writeln(col[0] * 10000000 + col[3] * 1000 + col[7]);
  writeln(tries)
end.
)", "5003 \n876 \n", ""},
    {"RecursionDeeperThanTheLoopDepth", R"(program c;
var s, calls: int;
function Odd(v: int): bool;
begin
  Result := v mod 2 = 1
end;
function Walk(d: int): bool; forward;
function Down(d: int): bool;
begin
  Result := Walk(d + 1)
end;
function Walk(d: int): bool;
var i: int;
begin
  Result := false;
  calls := calls + 1;
  i := 0;
  while (i < 3) and not Result do begin
    if Odd(i + d) then s := s + i;
    if d >= 90 then Result := true
    else if i = 1 then begin
      if Down(d) then Result := true
    end;
    i := i + 1
  end
end;
begin
  s := 0; calls := 0;
  if Walk(0) then writeln(s);
  writeln(calls)
end.
)", "45 \n91 \n", ""},
    {"ManySlotsInARecursiveLoop", R"(program c;
var total: int;
function Walk(d: int): bool; forward;
function Down(d: int): bool;
begin
  Result := Walk(d + 1)
end;
function Walk(d: int): bool;
var i, v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19, v20, v21, v22, v23, v24, v25: int;
begin
  Result := false;
  i := 0; v0 := 0; v1 := 1; v2 := 2; v3 := 3; v4 := 4; v5 := 5; v6 := 6; v7 := 7; v8 := 8; v9 := 9; v10 := 10; v11 := 11; v12 := 12; v13 := 13; v14 := 14; v15 := 15; v16 := 16; v17 := 17; v18 := 18; v19 := 19; v20 := 20; v21 := 21; v22 := 22; v23 := 23; v24 := 24; v25 := 25;
  while (i < 3) and not Result do begin
    v0 := v0 + v1 mod 7 + i;
    v1 := v1 + v2 mod 7 + i;
    v2 := v2 + v3 mod 7 + i;
    v3 := v3 + v4 mod 7 + i;
    v4 := v4 + v5 mod 7 + i;
    v5 := v5 + v6 mod 7 + i;
    v6 := v6 + v7 mod 7 + i;
    v7 := v7 + v8 mod 7 + i;
    v8 := v8 + v9 mod 7 + i;
    v9 := v9 + v10 mod 7 + i;
    v10 := v10 + v11 mod 7 + i;
    v11 := v11 + v12 mod 7 + i;
    v12 := v12 + v13 mod 7 + i;
    v13 := v13 + v14 mod 7 + i;
    v14 := v14 + v15 mod 7 + i;
    v15 := v15 + v16 mod 7 + i;
    v16 := v16 + v17 mod 7 + i;
    v17 := v17 + v18 mod 7 + i;
    v18 := v18 + v19 mod 7 + i;
    v19 := v19 + v20 mod 7 + i;
    v20 := v20 + v21 mod 7 + i;
    v21 := v21 + v22 mod 7 + i;
    v22 := v22 + v23 mod 7 + i;
    v23 := v23 + v24 mod 7 + i;
    v24 := v24 + v25 mod 7 + i;
    v25 := v25 + v0 mod 7 + i;
    if d >= 12 then Result := true
    else if i = 1 then begin
      if Down(d) then Result := true
    end;
    i := i + 1
  end;
  total := (total * 31 + v0 + v1 + v2 + v3 + v4 + v5 + v6 + v7 + v8 + v9 + v10 + v11 + v12 + v13 + v14 + v15 + v16 + v17 + v18 + v19 + v20 + v21 + v22 + v23 + v24 + v25) mod 1000003
end;
begin
  total := 0;
  if Walk(0) then writeln(total)
end.
)", "561421 \n", ""},
    {"CallsWithStepsAfterThem", R"(program c;
var a: array[0..39] of int; i, s, t, u: int;
function Sq(v: int): int;
begin
  Result := v * v - 3 * v
end;
function Fits(v: int): bool;
var k: int;
begin
  Result := true;
  k := 2;
  while Result and (k * k <= v) do begin
    if v mod k = 0 then Result := false;
    k := k + 1
  end
end;
begin
  s := 0; i := 0; t := 1; u := 0;
  while i < 40 do begin
    a[i] := Sq(i) + i;
    if Fits(i + 2) = (i mod 3 = 0) then s := s + a[i];
    t := (t * 7 + i) mod 1009;
    u := u + t mod 13 - i mod 5;
    i := i + 1
  end;
  writeln(s); writeln(t + u)
end.
)", "12627 \n286 \n", ""},
    {"DivisionByZeroInsideATestCall", R"(program c;
var i, s: int;
function Ratio(v: int): bool;
begin
  Result := 100 div (v - 7) > 3
end;
begin
  s := 0; i := 0;
  while i < 20 do begin
    if Ratio(i) then s := s + i;
    i := i + 1
  end;
  writeln(s)
end.
)", "", "division by zero"},
};

INSTANTIATE_TEST_SUITE_P(LoopsCallingFunctions, BranchingRoutinesInline, ::testing::ValuesIn(loopsCallingFunctions),
                         branchingName);

// Call statements that push an array element, as a reference a call's
// result is stored through (left[n] := Build(...)) or as a value passed or
// added (item[n] + Check(left[n])): arrays large enough for a typed run
// and small ones of values, an element past its bounds in either place,
// and a var array parameter, whose element the single steps take; a
// routine's two statements before a call, one of them on elements, which
// run as the loops' code, past its bounds at the last entry. Sliced
// by limits of several widths and stopped at a breakpoint on every
// instruction of the routines, alike on both paths.
class ElementsInCalls : public ::testing::TestWithParam<BranchingRoutine>
{
};

TEST_P(ElementsInCalls, RunAlikeOnBothPaths)
{
    const BranchingRoutine &c = GetParam();
    std::set<std::int32_t> stops;
    for (std::int32_t pc = 0; pc < 140; ++pc)
        stops.insert(pc);
    EXPECT_TRUE(expectAlikeWhenStopped(c.text, c.output, c.error, {1, 5, 37, 211}, stops))
        << "some limit stops inside a routine";
}

const BranchingRoutine elementsInCalls[] = {
    {"ResultsStoredIntoElements", R"(program c;
var l, r, v: array[0..99] of int; s: array[0..9] of lint; free, k: int; t: lint;
function Build(x, d: int): int; forward;
function Node(x, d: int): int;
var n: int;
begin
  n := free; free := free + 1; v[n] := x;
  if d > 0 then begin l[n] := Build(2 * x - 1, d - 1); r[n] := Build(2 * x, d - 1) end
  else begin l[n] := -1; r[n] := -1 end;
  Result := n
end;
function Build(x, d: int): int;
begin
  Result := Node(x, d)
end;
function Sum(n: int): lint; forward;
function SumNode(n: int): lint;
begin
  if l[n] < 0 then Result := v[n] else Result := v[n] + Sum(l[n]) - Sum(r[n])
end;
function Sum(n: int): lint;
begin
  Result := SumNode(n)
end;
begin
  t := 0;
  for k := 0 to 9 do begin
    free := 0;
    s[k] := Sum(Build(k - 4, 4));
    t := t + s[k] * (k + 1)
  end;
  writeln(t); writeln(s[9])
end.
)", "55 \n4 \n", ""},
    {"StoredElementPastItsBounds", R"(program c;
var l, v: array[0..99] of int; free, step: int;
function Build(d: int): int; forward;
function Node(d: int): int;
var n: int;
begin
  n := free; free := free + step;
  if d > 0 then l[n] := Build(d - 1) else l[n] := -1;
  v[n] := d;
  Result := n
end;
function Build(d: int): int;
begin
  Result := Node(d)
end;
begin
  free := 0; step := 1;
  writeln(Build(20));
  free := 0; step := 7;
  writeln(Build(20))
end.
)", "0 \n", "index 105 outside the bounds 0..99"},
    {"ElementArgumentPastItsBounds", R"(program c;
var a: array[0..69] of int; k, t, s, last: int;
function Twice(x: int): int;
begin
  Result := x * 2
end;
function Walk(n: int): int; forward;
function Step(n: int): int;
begin
  if n > last then Result := 0 else Result := Twice(a[n]) + Walk(n + s)
end;
function Walk(n: int): int;
begin
  Result := Step(n)
end;
begin
  for k := 0 to 69 do a[k] := k - 30;
  s := 3; last := 66;
  writeln(Walk(0));
  s := 6; last := 80;
  writeln(Walk(1))
end.
)", "138 \n", "index 73 outside the bounds 0..69"},
    {"TwoStatementsOnElementsPastTheirBounds", R"(program c;
var a: array[0..79] of int; k, t: int;
function Walk(n: int): int; forward;
function Step(n: int): int;
begin
  if a[n] < 0 then t := t + a[n + 1] * n;
  Result := Walk(n + 1) + 1
end;
function Walk(n: int): int;
begin
  Result := Step(n)
end;
begin
  for k := 0 to 79 do a[k] := 40 - k;
  t := 0;
  writeln(Walk(0));
  writeln(t)
end.
)", "", "index 80 outside the bounds 0..79"},
    {"ElementsOfAVarArrayParameter", R"(program c;
type Row = array[0..79] of int;
var g: Row; k, t: int;
function Sq(x: int): int;
begin
  Result := x * x
end;
procedure Fill(var a: Row; n: int); forward;
procedure FillFrom(var a: Row; n: int);
begin
  if n >= 0 then begin a[n] := Sq(n - 40); Fill(a, n - 1) end
end;
procedure Fill(var a: Row; n: int);
begin
  FillFrom(a, n)
end;
begin
  Fill(g, 79);
  Fill(g, 79);
  t := 0;
  for k := 0 to 79 do t := t + g[k];
  writeln(t)
end.
)", "42680 \n", ""},
};

INSTANTIATE_TEST_SUITE_P(Loops, ElementsInCalls, ::testing::ValuesIn(elementsInCalls), branchingName);

} // namespace
