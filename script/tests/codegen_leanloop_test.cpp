// The machine's lean loop (plain forms of the common instructions, the
// fused runs and their typed direct forms, taken when nothing traces or
// stops, with or without an instruction limit) must leave every
// observable thing as the checked loop does: output, errors and where they
// were reported, the executed count, the call frames, and every stack slot
// and static with its type, value and changed flag. Slots above the top are
// scratch: nothing reads them before pushing over them, so they are not
// compared.

#include "breakpointrows.h"
#include "codegenfixture.h"
#include "script/vm/externalslots.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

using fixture::CodegenRun;

namespace {

struct LeanCase
{
    const char *name;
    const char *source;
};

struct Outcome
{
    std::string output, errors, stack, statics;
    std::uint32_t executed = 0;
    std::int32_t pc = 0, top = 0, state = 0;
    std::size_t frames = 0;
};

Outcome outcomeOf(CodegenRun &r)
{
    return Outcome{r.output.str(),
                   r.errors.str(),
                   slotsText(r.machine.stackSlots(r.machine.stackTop()), static_cast<std::size_t>(std::max(0, r.machine.stackTop()))),
                   slotsText(r.machine.statics(), r.machine.statics().size()),
                   r.machine.executedCount(),
                   r.machine.pc(),
                   r.machine.stackTop(),
                   r.machine.runState(),
                   r.machine.frames().size()};
}

void expectSame(const Outcome &lean, const Outcome &checked)
{
    EXPECT_EQ(lean.output, checked.output);
    EXPECT_EQ(lean.errors, checked.errors);
    EXPECT_EQ(lean.executed, checked.executed);
    EXPECT_EQ(lean.pc, checked.pc);
    EXPECT_EQ(lean.top, checked.top);
    EXPECT_EQ(lean.state, checked.state);
    EXPECT_EQ(lean.frames, checked.frames);
    EXPECT_EQ(lean.stack, checked.stack);
    EXPECT_EQ(lean.statics, checked.statics);
}

// The program run in the checked loop or the lean one, in slices under an
// instruction limit (-1: none), each further run() going on where the last
// stopped; the trail records where every slice ended.
Outcome runInSlices(const char *source, bool checked, std::int32_t limit, std::string &trail)
{
    CodegenRun r;
    r.hostRealFunction(QStringLiteral("Root"), [](double x) { return std::sqrt(x); });
    r.hostRealFunction(QStringLiteral("Halve"), [](double x) { return x / 2; });
    r.hostLength();
    r.compile(QString::fromUtf8(source));
    EXPECT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    if (checked)
        r.machine.traceFlags = ScriptMachine::TraceGeneral;
    r.run(limit);
    for (int slice = 0; r.machine.runState() == 1 && slice < 100000; ++slice) {
        trail += std::to_string(r.machine.executedCount()) + "@" + std::to_string(r.machine.pc()) + " ";
        r.machine.run();
    }
    return outcomeOf(r);
}

// The program run whole in the checked loop or the lean one, the machine
// bounded to `cap` stack slots and `depth` frames (0: its default), in
// slices of `limit` instructions where that is not -1.
Outcome runBounded(const std::string &source, bool checked, std::int32_t cap, std::int32_t depth,
                   std::int32_t limit = -1)
{
    CodegenRun r;
    r.compile(QString::fromStdString(source));
    EXPECT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    if (cap > 0)
        r.machine.maxStackSlots = cap;
    if (depth > 0)
        r.machine.maxCallDepth = depth;
    if (checked)
        r.machine.traceFlags = ScriptMachine::TraceGeneral;
    r.run(limit);
    for (int slice = 0; r.machine.runState() == 1 && slice < 100000; ++slice)
        r.machine.run();
    return outcomeOf(r);
}

// The program run whole in the lean loop or the general interpreter, the
// machine's `bound` (frames or stack slots) `before` until the host
// function Depth sets it to `after`.
Outcome runWithBoundChange(const char *source, std::int32_t ScriptMachine::*bound, std::int32_t before,
                           std::int32_t after, bool checked)
{
    CodegenRun r;
    r.hostFunction(QStringLiteral("Depth"), {}, QString(),
                   [&r, bound, after](const ScriptSlots &, const ScriptSlots &) { r.machine.*bound = after; });
    r.compile(QString::fromUtf8(source));
    EXPECT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.link(-1));
    r.machine.*bound = before;
    if (checked)
        r.machine.traceFlags = ScriptMachine::TraceGeneral;
    r.machine.run();
    return outcomeOf(r);
}

// The program run whole in the lean loop or the general interpreter, its
// output and errors in `output`: the calls that reach Len's callback, which
// only the loop code does not make (it reads Len itself while it stays
// bound as Len).
std::uint32_t lengthCallsOf(const std::string &source, bool general, std::string &output)
{
    std::uint32_t calls = 0;
    CodegenRun r;
    r.hostLength();
    r.compile(QString::fromStdString(source));
    EXPECT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.link(-1));
    for (ExternalFunction &f : r.machine.functions)
        if (f.name == "len")
            f.callback = [&calls, length = f.callback](const ScriptSlots &results, const ScriptSlots &arguments) {
                ++calls;
                length(results, arguments);
            };
    if (general)
        r.machine.traceFlags = ScriptMachine::TraceGeneral;
    r.machine.run();
    output = r.output.str() + r.errors.str();
    return calls;
}

// The calls to Len's callback in the lean loop, then in the general
// interpreter, which must give the same output.
std::array<std::uint32_t, 2> lengthCalls(const std::string &source)
{
    std::string outputs[2];
    const std::array<std::uint32_t, 2> calls = {lengthCallsOf(source, false, outputs[0]),
                                                lengthCallsOf(source, true, outputs[1])};
    EXPECT_EQ(outputs[0], outputs[1]);
    return calls;
}

// Bool arrays the cases below read and write past an end of the middle one:
// what lies there are bools too.
#define BOOLS "program p; var before: array[0..3] of bool; f: array[2..31] of bool; next: array[0..3] of bool; "

// An array of arrays of arrays, filled: the cases below read it past each
// level's bounds.
#define THREE_LEVELS                                                                                                   \
    "program p; var b: array[0..69] of array[1..2] of array[0..2] of int; i, j, k, s: int; "                         \
    "begin s := 0; for i := 0 to 69 do for j := 1 to 2 do for k := 0 to 2 do b[i][j][k] := i + j + k; "

class LeanLoop : public ::testing::TestWithParam<LeanCase>
{
};

// Fused runs and loops also serve a run with a limit, as long as the whole
// run or pass fits in what remains: every slice must stop at the same count
// and pc.
TEST_P(LeanLoop, StopsWhereTheCheckedLoopStopsUnderALimit)
{
    for (const std::int32_t limit : {0, 1, 3, 4, 6, 50, 97, 211}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        std::string leanTrail, checkedTrail;
        const Outcome lean = runInSlices(GetParam().source, false, limit, leanTrail);
        const Outcome checked = runInSlices(GetParam().source, true, limit, checkedTrail);
        EXPECT_EQ(leanTrail, checkedTrail);
        expectSame(lean, checked);
        // The widest slices let loops run several passes in one go; the
        // shortest programs end within one of them.
        if (limit <= 50) {
            EXPECT_FALSE(leanTrail.empty());
        }
    }
}

// With the stack capped just above what the variables take, a whole
// statement must not run past the cap: the step that overflows reports it.
TEST(LeanLoopStackCap, OverflowsAtTheStepTheCheckedLoopOverflowsAt)
{
    for (const char *source :
         {"program p; var i, s, a, b: int; begin s := 0; a := 3; b := 4; "
          "for i := 1 to 10 do s := s + a * (b - i) * (a + b); writeln(s) end.",
          "program p; var i, s: int; function f(x, y: int): int; begin Result := x * y + 1 end; "
          "begin s := 0; for i := 1 to 10 do s := s + f(i, s); writeln(s) end.",
          // A function run inline failing inside: the loop leaves with its
          // statement's slots written to the stack.
          "program p; var i, s: int; function f(x, y: int): int; begin Result := 100 div (x - 6) + y end; "
          "begin s := 0; for i := 1 to 10 do s := s + f(i, s); writeln(s) end.",
          "program p; var i, s: int; procedure q(var v: int; by: int); begin v := v * 2 + by end; "
          "begin s := 0; for i := 1 to 10 do q(s, i); writeln(s) end.",
          "program p; var s: int; function f(n, m: int): int; forward; function g(n, m: int): int; "
          "begin if n < 1 then Result := m else Result := f(n - 1, m * 2 + 1) + n end; "
          "function f(n, m: int): int; begin Result := g(n, m) end; begin s := g(6, 1); writeln(s) end."})
    for (std::int32_t cap = 1; cap <= 24; ++cap) {
        SCOPED_TRACE(std::string(source) + " cap " + std::to_string(cap));
        expectSame(runBounded(source, false, cap, 0), runBounded(source, true, cap, 0));
    }
}

// A recursion's calls under a stack cap, the stack already as long as the
// cap (Warm's frame of w + 1 slots took it there): the call whose pushes
// pass the cap fails at the push that passes it.
TEST(LeanLoopStackCap, ARecursionOverflowsAtTheStepTheCheckedLoopOverflowsAt)
{
    std::string locals = "w0";
    for (int w = 0; w <= 8; locals += ", w" + std::to_string(++w)) {
        const std::string source = "program p; var s: int; procedure Warm; var " + locals +
                                   ": int; begin end; function f(n: int): int; forward; "
                                   "function g(n: int): int; begin if n < 1 then Result := 0 "
                                   "else Result := f(n - 1) + n end; function f(n: int): int; begin Result := g(n) end; "
                                   "begin Warm(); s := g(4); writeln(s) end.";
        for (std::int32_t cap = 4; cap <= 30; ++cap) {
            SCOPED_TRACE("w " + std::to_string(w) + " cap " + std::to_string(cap));
            expectSame(runBounded(source, false, cap, 0), runBounded(source, true, cap, 0));
        }
    }
}

// A recursion through a twin whose calls sit inside a value (Result :=
// f(n - 1) + f(n - 2)), each call's target, result slot and argument pushed
// by one form, under every stack cap and call depth around what it needs:
// the push or call past the bound fails as its own step does.
TEST(LeanLoopStackCap, ARecursionInsideValuesFailsWhereTheCheckedLoopFails)
{
    const std::string source =
        "program p; procedure Warm; var w: array[0..39] of int; begin w[0] := 1 end; "
        "function Fib(n: int): int; forward; function Fib2(n: int): int; begin "
        "if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end; "
        "function Fib(n: int): int; begin if n < 2 then Result := n else Result := Fib2(n - 1) + Fib2(n - 2) end; "
        "begin Warm(); writeln(Fib(6)) end.";
    for (std::int32_t cap = 4; cap <= 48; ++cap) {
        SCOPED_TRACE("cap " + std::to_string(cap));
        expectSame(runBounded(source, false, cap, 0), runBounded(source, true, cap, 0));
    }
    for (std::int32_t depth = 1; depth <= 8; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const Outcome lean = runBounded(source, false, 0, depth);
        expectSame(lean, runBounded(source, true, 0, depth));
        EXPECT_EQ(lean.output, depth < 7 ? "" : "8 \n");
    }
}

// With no room for another call frame, a routine the loop would run inline
// fails at its CALL, reported by that step.
TEST(LeanLoopCallDepth, ARoutineBeyondTheDepthFailsAtItsCall)
{
    // The text value before the loop, step by step, leaves the stack deep
    // enough for the loop's call statement.
    for (const char *source :
         {"program p; var i, s: int; w: string; function f(x: int): int; begin Result := x + 1 end; "
          "begin w := w + (w + (w + w)); s := 0; for i := 1 to 10 do s := s + f(i); writeln(s) end.",
          "program p; var i, s: int; w: string; procedure q(var v: int; by: int); begin v := v + by end; "
          "begin w := w + (w + (w + w)); s := 0; for i := 1 to 10 do q(s, i); writeln(s) end."}) {
        SCOPED_TRACE(source);
        Outcome outcomes[2];
        for (const bool checked : {false, true}) {
            CodegenRun r;
            r.hostRealFunction(QStringLiteral("Root"), [](double x) { return std::sqrt(x); });
            r.compile(QString::fromUtf8(source));
            ASSERT_TRUE(r.errorTexts().isEmpty());
            r.machine.maxCallDepth = 1;
            if (checked)
                r.machine.traceFlags = ScriptMachine::TraceGeneral;
            r.run(-1);
            outcomes[checked ? 1 : 0] = outcomeOf(r);
        }
        expectSame(outcomes[0], outcomes[1]);
        EXPECT_NE(outcomes[0].errors.find("call depth exceeded"), std::string::npos);
    }
}

// A recursion deeper than the call depth fails at the call that goes past
// it, whether that call's pushes and frame go in one step or one by one.
TEST(LeanLoopCallDepth, ARecursionFailsAtTheCallPastTheDepth)
{
    // Warm's frame leaves the stack long enough for the recursion's pushes,
    // so that its calls are not left to the single steps for want of slots.
    const char *source = "program p; var s: int; procedure Warm; var w: array[0..99] of int; begin w[0] := 1 end; "
                         "function f(n: int): int; forward; "
                         "function g(n: int): int; begin if n < 1 then Result := 0 else Result := f(n - 1) + n end; "
                         "function f(n: int): int; begin Result := g(n) end; begin Warm(); s := g(9); writeln(s) end.";
    // The deepest call is g(0): the main frame and nineteen frames.
    for (const std::int32_t depth : {1, 2, 3, 7, 19, 20, 21}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const Outcome outcomes[2] = {runBounded(source, false, 0, depth), runBounded(source, true, 0, depth)};
        expectSame(outcomes[0], outcomes[1]);
        EXPECT_EQ(outcomes[0].errors.find("call depth exceeded") != std::string::npos, depth < 20);
        EXPECT_EQ(outcomes[0].output, depth < 20 ? "" : "45 \n");
    }
}

// A recursion whose calls nest as arguments (Result := f(m - 1, f(m, n -
// 1))) and whose routine tests its slots against constants fails at the
// same call past the depth on both paths, run whole or in slices; its
// straight run, entered again while under way, stops being tried on the
// way down.
TEST(LeanLoopCallDepth, ANestedRecursionFailsAtTheSameCallWholeOrSliced)
{
    const char *source = "program p; var i, s: int; function Ack(m, n: int): int; forward; "
                         "function Step(m, n: int): int; var k: int; begin k := n - 1; "
                         "if m = 0 then Result := n + 1 else if n = 0 then Result := Ack(m - 1, 1) "
                         "else if k <> -1 then Result := Ack(m - 1, Ack(m, k)) else Result := -5 end; "
                         "function Ack(m, n: int): int; begin Result := Step(m, n) end; "
                         "begin s := 0; for i := 0 to 4 do s := s + Ack(2, i) * (i + 1); writeln(s) end.";
    // Ack(2, 4) goes deepest: the main frame and twenty-four frames.
    for (const std::int32_t depth : {2, 9, 20, 24, 25, 0}) {
        for (const std::int32_t limit : {-1, 13, 101}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + " limit " + std::to_string(limit));
            const Outcome outcomes[2] = {runBounded(source, false, 0, depth, limit),
                                         runBounded(source, true, 0, depth, limit)};
            expectSame(outcomes[0], outcomes[1]);
            const bool fails = depth > 0 && depth < 25;
            EXPECT_EQ(outcomes[0].errors.find("call depth exceeded") != std::string::npos, fails);
            EXPECT_EQ(outcomes[0].output, fails ? "" : "125 \n");
        }
    }
}

// A host function may change the call depth during a run: the calls after
// it hold to the new depth, also where a deeper recursion before left room
// for more frames (lowered below the second recursion's, which then fails)
// and where the depth was just enough for the first (raised).
TEST(LeanLoopCallDepth, ADepthAHostChangesHoldsFromTheNextCall)
{
    const char *source = "program p; var s: int; procedure Warm; var w: array[0..99] of int; begin w[0] := 1 end; "
                         "function f(n: int): int; forward; "
                         "function g(n: int): int; begin if n < 1 then Result := 0 else Result := f(n - 1) + n end; "
                         "function f(n: int): int; begin Result := g(n) end; "
                         "begin Warm(); s := g(12); Depth(); s := s + g(9); writeln(s) end.";
    struct Change
    {
        std::int32_t before, after;
    };
    // g(12) needs twenty-six frames, g(9) twenty.
    for (const Change change : {Change{40, 6}, Change{40, 19}, Change{40, 20}, Change{26, 40}}) {
        SCOPED_TRACE(std::to_string(change.before) + " then " + std::to_string(change.after));
        const Outcome outcomes[2] = {runWithBoundChange(source, &ScriptMachine::maxCallDepth, change.before, change.after, false),
                                     runWithBoundChange(source, &ScriptMachine::maxCallDepth, change.before, change.after, true)};
        expectSame(outcomes[0], outcomes[1]);
        EXPECT_EQ(outcomes[0].errors.find("call depth exceeded") != std::string::npos, change.after < 20);
        EXPECT_EQ(outcomes[0].output, change.after < 20 ? "" : "123 \n");
    }
}

// A recursion through twins whose argument is an array element has its
// CALL alone in a form of its own: it fails at the call past the depth,
// also where a host function lowered or raised the depth after a deeper
// recursion.
TEST(LeanLoopCallDepth, ALoneCallHoldsToTheDepthAsItStands)
{
    const char *source = "program p; var s: int; vals: array[0..20] of int; "
                         "procedure Warm; var w: array[0..99] of int; begin w[0] := 1 end; "
                         "function f(n: int): int; forward; "
                         "function g(n: int): int; "
                         "begin if n < 1 then Result := 0 else Result := f(vals[n - 1]) + n end; "
                         "function f(n: int): int; "
                         "begin if n < 1 then Result := 0 else Result := g(vals[n - 1]) + n end; "
                         "begin Warm(); for s := 0 to 20 do vals[s] := s; "
                         "s := g(vals[12]); Depth(); s := s + g(vals[9]); writeln(s) end.";
    // g(12) needs fourteen frames, g(9) eleven.
    struct Change
    {
        std::int32_t before, after;
        bool fails;
    };
    for (const Change change : {Change{13, 40, true}, Change{14, 10, true}, Change{40, 10, true},
                                Change{40, 11, false}, Change{14, 14, false}, Change{14, 40, false}}) {
        SCOPED_TRACE(std::to_string(change.before) + " then " + std::to_string(change.after));
        const Outcome outcomes[2] = {runWithBoundChange(source, &ScriptMachine::maxCallDepth, change.before, change.after, false),
                                     runWithBoundChange(source, &ScriptMachine::maxCallDepth, change.before, change.after, true)};
        expectSame(outcomes[0], outcomes[1]);
        EXPECT_EQ(outcomes[0].errors.find("call depth exceeded") != std::string::npos, change.fails);
        EXPECT_EQ(outcomes[0].output, change.fails ? "" : "123 \n");
    }
}

// A host function may lower the stack's cap during a run, called
// by a loop's routine or by a statement of its own: the recursion after it
// overflows at the push the general interpreter overflows at, the forms
// keeping no room worked out under the cap before.
TEST(LeanLoopStackCap, ACapAHostChangesHoldsFromTheNextForm)
{
    const std::string routines = "program p; var s, i: int; procedure Warm; var w: array[0..9] of int; "
                                 "begin w[0] := 1 end; procedure Tick(n: int); begin if n = 3 then Depth() end; "
                                 "function f(n: int): int; forward; "
                                 "function g(n: int): int; begin if n < 1 then Result := 0 else Result := f(n - 1) + n end; "
                                 "function f(n: int): int; begin Result := g(n) end; begin Warm(); s := 0; ";
    struct Change
    {
        const char *statements, *output;
    };
    for (const Change change :
         {Change{"for i := 1 to 4 do Tick(i); ", "45 \n"}, Change{"for i := 1 to 4 do s := s + i; Depth(); ", "55 \n"}}) {
        const std::string source = routines + change.statements + "s := s + g(9); writeln(s) end.";
        bool failed = false, passed = false;
        // From 2: a cap under the slots the loop already holds too.
        for (std::int32_t after = 2; after <= 100; ++after) {
            SCOPED_TRACE(std::string(change.statements) + "cap " + std::to_string(after));
            const Outcome outcomes[2] = {
                runWithBoundChange(source.c_str(), &ScriptMachine::maxStackSlots, 1000, after, false),
                runWithBoundChange(source.c_str(), &ScriptMachine::maxStackSlots, 1000, after, true)};
            expectSame(outcomes[0], outcomes[1]);
            const bool overflow = outcomes[1].errors.find("stack overflow") != std::string::npos;
            failed = failed || overflow;
            passed = passed || outcomes[1].output == change.output;
        }
        EXPECT_TRUE(failed && passed);
    }
}

// A host may lower the stack's cap between two runs, a slice under a
// limit (a host function called in it) and the rest without: the rest
// holds to the new cap.
TEST(LeanLoopStackCap, ACapLoweredBetweenRunsHoldsForTheNextRun)
{
    const char *source = "program p; var s, i: int; function f(n: int): int; forward; "
                         "function g(n: int): int; begin if n < 1 then Result := 0 else Result := f(n - 1) + n end; "
                         "function f(n: int): int; begin Result := g(n) end; "
                         "begin Mark(); s := 0; for i := 1 to 4 do s := s + i; s := s + g(9); writeln(s) end.";
    bool failed = false, passed = false;
    for (std::int32_t cap = 2; cap <= 100; ++cap) {
        SCOPED_TRACE("cap " + std::to_string(cap));
        Outcome outcomes[2];
        for (const bool checked : {false, true}) {
            CodegenRun r;
            r.hostFunction(QStringLiteral("Mark"), {}, QString(), [](const ScriptSlots &, const ScriptSlots &) {});
            r.compile(QString::fromUtf8(source));
            ASSERT_TRUE(r.errorTexts().isEmpty());
            if (checked)
                r.machine.traceFlags = ScriptMachine::TraceGeneral;
            r.run(4);
            ASSERT_EQ(r.machine.runState(), 1);
            r.machine.maxStackSlots = cap;
            r.machine.instructionLimit = -1;
            r.machine.run();
            outcomes[checked ? 1 : 0] = outcomeOf(r);
        }
        expectSame(outcomes[0], outcomes[1]);
        failed = failed || outcomes[1].errors.find("stack overflow") != std::string::npos;
        passed = passed || outcomes[1].output == "55 \n";
    }
    EXPECT_TRUE(failed && passed);
}

// A routine the loop cannot run inline runs in the machine's steps; when it
// turns a variable of the loop into a pointer (an address move, which no
// script statement makes, so the bytecode is patched), the loop code built
// for an integer there must not go on.
TEST(LeanLoopCalls, ARoutineChangingALoopVariablesKindStopsTheLoopCode)
{
    const char *source = "program p; var i, s, t: int; function f(x: int): int; begin if x = 3 then t := i; "
                         "Result := x + 1 end; "
                         "begin s := 0; t := 0; for i := 1 to 10 do s := s + f(i) + t; writeln(s); writeln(t) end.";
    Outcome outcomes[2];
    for (const bool checked : {false, true}) {
        CodegenRun r;
        const QStringList code = r.compile(QString::fromUtf8(source));
        ASSERT_TRUE(r.errorTexts().isEmpty());
        // t := i in f: REF t, REF i, MOVS 3,1 becomes t := @i.
        const int move = static_cast<int>(code.indexOf(QStringLiteral("MOVS 3,1")));
        ASSERT_GE(move, 2) << code.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(code.at(move - 2).startsWith(QLatin1String("REF 2,1,1,true")));
        ASSERT_TRUE(code.at(move - 1).startsWith(QLatin1String("REF 0,1,1,true")));
        ScriptVariant flags;
        flags.setValue(std::int32_t(5), SVT_INT32);
        r.code.instructions[static_cast<std::size_t>(move)].operands.set(0, flags);
        if (checked)
            r.machine.traceFlags = ScriptMachine::TraceGeneral;
        r.run(-1);
        outcomes[checked ? 1 : 0] = outcomeOf(r);
    }
    expectSame(outcomes[0], outcomes[1]);
    // t follows i from the third call on.
    EXPECT_EQ(outcomes[1].output, "117 \n11 \n");
}

// A recursion through a loop (the loop calls a routine that enters the
// loop again) whose routine calls a host procedure on some entries: the
// routine's forms run as one chain from the loop's call back to it. What
// the host does on one of its calls (halt, report an error, throw, lower
// the call depth or the stack's cap) must leave the machine as the
// general interpreter leaves it, the loop's variables and arrays too.
TEST(LeanLoopCalls, ARecursionThroughALoopMeetsWhatItsHostDoes)
{
    const char *source = "program p; var col: array[0..7] of bool; hits, k: int; "
                         "procedure Place(row: int); forward; "
                         "procedure TryRow(row: int); var c: int; begin if row = 3 then Visit(row); "
                         "if row = 5 then hits := hits + 1 else for c := 0 to 4 do if not col[c] then begin "
                         "col[c] := true; Place(row + 1); col[c] := false end end; "
                         "procedure Place(row: int); begin TryRow(row) end; "
                         "begin for k := 0 to 7 do col[k] := false; hits := 0; Place(0); writeln(hits) end.";
    enum class Host { Nothing, Halts, Reports, Throws, LowersDepth, LowersCap };
    struct Case
    {
        const char *name;
        Host host;
        int visits;
        const char *output, *error;
    };
    // An error the host reports leaves the run going.
    const Case cases[] = {{"nothing", Host::Nothing, 60, "120 \n", ""},
                          {"halts", Host::Halts, 7, "", ""},
                          {"reports", Host::Reports, 60, "120 \n", "visit complains"},
                          {"throws", Host::Throws, 7, "", "visit failed"},
                          {"lowers the depth", Host::LowersDepth, 7, "", "call depth exceeded"},
                          {"lowers the cap", Host::LowersCap, 7, "", "stack overflow"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcomes[2];
        for (const bool checked : {false, true}) {
            CodegenRun r;
            int visits = 0;
            r.hostFunction(QStringLiteral("Visit"), {QStringLiteral("n:int")}, QString(),
                           [&](const ScriptSlots &, const ScriptSlots &) {
                               // The seventh visit: deep in the recursion, after
                               // whole calls of it ran as chains.
                               if (++visits != 7)
                                   return;
                               ScriptMachine &m = r.machine;
                               switch (c.host) {
                               case Host::Halts: m.halted = true; break;
                               case Host::Reports: m.runtimeError("visit complains"); break;
                               case Host::Throws: throw std::runtime_error("visit failed");
                               case Host::LowersDepth: m.maxCallDepth = static_cast<std::int32_t>(m.frames().size()) + 1; break;
                               case Host::LowersCap: m.maxStackSlots = m.stackTop() + 4; break;
                               case Host::Nothing: break;
                               }
                           });
            r.compile(QString::fromUtf8(source));
            ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(r.link(-1));
            if (checked)
                r.machine.traceFlags = ScriptMachine::TraceGeneral;
            r.machine.run();
            outcomes[checked ? 1 : 0] = outcomeOf(r);
            EXPECT_EQ(visits, c.visits);
        }
        expectSame(outcomes[0], outcomes[1]);
        EXPECT_EQ(outcomes[1].output, c.output);
        EXPECT_NE(outcomes[1].errors.find(c.error), std::string::npos) << outcomes[1].errors;
    }
}

// A chain of call statements, in a build whose forms hand over to each
// other by jumps, runs in the native stack it started on however long it
// is: a hand-over made by a call would nest a native frame per call. Run on
// a thread of a small stack: a quarter million calls, their pushes done in
// place, in one chain.
TEST(LeanLoopCalls, ALongChainOfCallsRunsInTheNativeStackItStartedOn)
{
    struct Job
    {
        std::string output;
        std::uint32_t executed = 0;
    } job;
    const auto run = [](void *arg) -> void * {
        auto *j = static_cast<Job *>(arg);
        CodegenRun r;
        r.compile(QStringLiteral("program p; function F(n: int): int; forward; "
                                 "function G(n: int): int; begin if n < 2 then Result := n "
                                 "else Result := F(n - 1) + F(n - 2) end; "
                                 "function F(n: int): int; begin Result := G(n) end; "
                                 "begin writeln(F(25)) end."));
        r.run(-1);
        j->output = r.output.str() + r.errors.str();
        j->executed = r.machine.executedCount();
        return nullptr;
    };
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{2} << 20), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(job.output, "75025 \n");
    EXPECT_GT(job.executed, 2000000u);
}

// The loop code reads Len itself only while the function stays bound as
// Len: a callback put in its place between two slices answers from then on.
TEST(LeanLoopText, ALengthFunctionReplacedMidRunAnswersFromThenOn)
{
    const char *source = "program p; var s: string; i, n, j: int; begin s := 'abcdef'; n := 0; "
                         "for j := 1 to 40 do for i := 0 to Len(s) - 1 do n := n + 1; writeln(n) end.";
    Outcome outcomes[2];
    for (const bool checked : {false, true}) {
        CodegenRun r;
        r.hostLength();
        r.compile(QString::fromUtf8(source));
        ASSERT_TRUE(r.errorTexts().isEmpty());
        if (checked)
            r.machine.traceFlags = ScriptMachine::TraceGeneral;
        r.run(300);
        ASSERT_EQ(r.machine.runState(), 1);
        for (ExternalFunction &f : r.machine.functions)
            if (f.name == "len") {
                f.callback = [](const ScriptSlots &results, const ScriptSlots &) { setResult(results, 2); };
                f.textLength = false;
            }
        for (int slice = 0; r.machine.runState() == 1 && slice < 1000; ++slice)
            r.machine.run();
        outcomes[checked ? 1 : 0] = outcomeOf(r);
    }
    expectSame(outcomes[0], outcomes[1]);
    EXPECT_NE(outcomes[0].output, "240 \n");
}

// Loops whose tests compare texts (elements, slots, a constant) run as loop
// code: the passes that reach Len's callback are the few run in steps.
TEST(LeanLoopText, TextsComparedForEqualityRunAsLoopCode)
{
    struct Case
    {
        const char *source;
        const char *output;
    };
    const Case cases[] = {
        {"program p; var w: array[0..99] of string; t: string; i, j, n: int; begin t := 'abc'; "
         "for i := 0 to 99 do w[i] := t + t; w[7] := 'x'; w[70] := 'x'; n := 0; "
         "for i := 0 to 99 do for j := 0 to i - 1 do if Len(t) = 3 then if w[j] = w[i] then n := n + 1; "
         "writeln(n) end.",
         "4754 \n"},
        {"program p; var w: array[0..99] of string; t, u: string; i, n: int; begin t := 'abc'; u := 'xy'; "
         "for i := 0 to 99 do w[i] := t; w[5] := u; w[50] := u; n := 0; "
         "for i := 0 to 99 do if Len(t) = 3 then begin if u = w[i] then n := n + 1; "
         "if w[i] <> t then n := n + 10; if w[i] = 'xy' then n := n + 100 end; writeln(n) end.",
         "222 \n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        std::string output;
        const std::uint32_t lean = lengthCallsOf(c.source, false, output);
        EXPECT_EQ(output, c.output);
        const std::array<std::uint32_t, 2> calls = lengthCalls(c.source);
        EXPECT_EQ(calls[0], lean);
        EXPECT_GE(calls[1], 100u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// Tests reading elements indexed by characters of texts (c[s[i]],
// c[s[i mod 7]], g[s[i]][j]) run as loop code, not in the loop's steps:
// only the statements run in steps reach Len's callback.
TEST(LeanLoopText, ElementsIndexedByCharactersRunAsLoopCode)
{
    const char *const statements[] = {"if Len(t) = c[s[i]] + 3 then n := n + 1",
                                      "if Len(t) = c[s[i mod 7]] + 3 then n := n + 1",
                                      "if Len(t) = g[s[i]][i mod 2] + 3 then n := n + 1"};
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const std::string source =
            std::string("program p; var s, t: string; i, n: int; c: array[-128..127] of int; "
                        "g: array[0..127] of array[0..1] of int; begin t := 'abc'; "
                        "s := ''; for i := 0 to 99 do s := s + 'x'; n := 0; for i := 0 to 99 do "
                        "if Len(t) = 3 then ") +
            statement + "; writeln(n) end.";
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 100u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// Tests reading elements indexed by elements (a[c[i]], a[c[i mod 10]]
// alone or in a sum, w[c[i]] of a narrow type) run as loop code, not in
// the loop's steps: only the statements run in steps reach Len's callback.
TEST(LeanLoopElements, ElementsIndexedByElementsRunAsLoopCode)
{
    const char *const statements[] = {"if Len(t) = a[c[i]] + 3 then n := n + 1",
                                      "if Len(t) = a[c[i mod 10]] then n := n + 1",
                                      "if Len(t) = w[c[i]] * 2 + 1 then n := n + 1"};
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const std::string source =
            std::string("program p; var t: string; i, n: int; a: array[0..9] of int; c: array[0..99] of int; "
                        "w: array[0..9] of int8; begin t := 'abc'; for i := 0 to 9 do begin a[i] := i mod 4; "
                        "w[i] := i mod 3 end; for i := 0 to 99 do c[i] := (i * 7) mod 10; n := 0; "
                        "for i := 0 to 99 do if Len(t) = 3 then ") +
            statement + "; writeln(n) end.";
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 100u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// Tests comparing a character of a text on the left (with a character, a
// constant text of one character or more, a number, an integer slot of
// another width, inside a joined truth or a truth assigned) and tests
// reading an element whose index mixes integer types run as loop code.
TEST(LeanLoopText, ComparedCharactersAndMixedIndicesRunAsLoopCode)
{
    const char *const statements[] = {"if Len(t) = 3 then if s[i] = t[i mod 3] then n := n + 1",
                                      "if Len(t) = 3 then if s[i] <> 'x' then n := n + 1",
                                      "if Len(t) = 3 then if s[i] = 'xy' then n := n + 1",
                                      "if Len(t) = 3 then if s[i] = 120 then n := n + 1",
                                      "if Len(t) = 3 then if s[i] = u then n := n + 1",
                                      "if Len(t) = 3 then if (s[i] = 'x') or (t[i mod 3] = 'b') then n := n + 1",
                                      "if Len(t) = 3 then f := s[i] = t[i mod 3]",
                                      "if Len(t) = c[(u xor v) and 7] + 3 then n := n + 1"};
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const std::string source =
            std::string("program p; var s, t: string; i, n: int; u, v: uint32; f: bool; c: array[0..7] of int; "
                        "begin t := 'abc'; u := 120; v := 4294967295; s := ''; for i := 0 to 99 do s := s + 'x'; "
                        "n := 0; for i := 0 to 99 do ") +
            statement + "; writeln(n) end.";
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 100u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// Only the loop code reads Len itself (while it stays bound as Len): the
// calls that reach its callback tell the passes that ran as loop code from
// those that ran one step at a time.
// Only the loop code reads Len itself (while it stays bound as Len): the
// passes that reach its callback are those that ran one step at a time.
// Variables pushed before a typed run lie below the stack's inline part;
// a loop over them must run as loop code all the same.
TEST(LeanLoopSlotsBeforeRuns, LoopsOverThemRunAsLoopCode)
{
    const char *const sources[] = {
        // Globals: a small array, a text and scalars before the run, a
        // small array after it.
        "program p; var g: array[0..9] of lint; t: string; n: int; h: array[0..99] of int; "
        "e: array[0..3] of int; i: int; begin t := 'abc'; n := 0; for i := 0 to 99 do begin h[i] := i; "
        "if Len(t) = 3 then begin g[i mod 10] := g[i mod 10] + h[i]; e[i mod 4] := e[i mod 4] + 1; "
        "n := n + g[i mod 10] end end; writeln(n); writeln(g[9]); writeln(e[3]) end.",
        // A routine's locals, entered twice.
        "program p; var t: string; s: lint; procedure q(m: int); var g: array[0..7] of int; k, c: int; "
        "h: array[0..79] of int; begin c := 0; for k := 0 to 79 do begin h[k] := k * m; "
        "if Len(t) = 3 then begin g[k mod 8] := g[k mod 8] + h[k]; c := c + g[k mod 8] end end; "
        "s := s + c end; begin t := 'abc'; s := 0; q(1); q(3); writeln(s) end.",
        // A var parameter whose target lies below the run.
        "program p; var n: int; t: string; h: array[0..99] of int; procedure q(var v: int); var k: int; "
        "begin for k := 0 to 79 do if Len(t) = 3 then v := v + k end; "
        "begin t := 'abc'; n := 5; q(n); q(n); writeln(n) end."};
    for (const char *source : sources) {
        SCOPED_TRACE(source);
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 80u);
        // A few passes run in steps before the code is built.
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// A statement or test the decode takes as a form but whose operands the
// registers do not compare (a character with a text slot, a real or a
// bool; an integer with a real on its right; a long text constant) runs
// in steps inside the loop code: the loop is not refused for it, and the
// passes that reach Len's callback are the few run before the code.
TEST(LeanLoopSteppedForms, ADeclinedFormRunsInStepsInsideTheLoopCode)
{
    const char *const statements[] = {"if s[i] = w then n := n + 1",
                                      "if s[i] = 1.5 then n := n + 1",
                                      "f := s[i] = g",
                                      "if i = x then n := n + 1",
                                      "if x = i then n := n + 1",
                                      "if w = 'a text longer than any the registers hold whole' then n := n + 1",
                                      "if s[i] = w then n := n + 1 else n := n + 2",
                                      "if i mod 3 = 0 then f := s[i] = g else n := n + 2"};
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const std::string source =
            std::string("program p; var s, t, w: string; i, n: int; x: real; f, g: bool; "
                        "begin t := 'abc'; w := 'x'; x := 7.0; g := true; s := ''; "
                        "for i := 0 to 99 do s := s + 'x'; n := 0; for i := 0 to 99 do "
                        "if Len(t) = 3 then ") +
            statement + "; writeln(n); writeln(f) end.";
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 100u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// A comparison (CMPS) with a computed value on either side, alone before
// its jump, joined with other truths or assigned, runs as loop code: Len's
// callback, which only the loop code skips, counts the passes run in steps.
TEST(LeanLoopComparisons, ComputedSidesRunAsLoopCode)
{
    const char *const statements[] = {
        "if d * d <> i then n := n + 1",
        "if i = d * d then n := n + 1",
        "if a * b = w then n := n + 1",
        "if w <> a * b then n := n + 1",
        "if x * 3.0 = y then n := n + 1",
        "if i * 0.5 = d then n := n + 1",
        "if Len(t) = i - 37 then n := n + 1",
        "f := (i * 7 + d) mod 5 = 0; if f then n := n + 1",
        "if ((i mod 5 = 0) or (d * 2 = 6)) and not f then n := n + 1",
        "f := (i + d) * 2 <> d * a; if f then n := n + 1",
    };
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const std::string source =
            std::string("program p; var i, d, n, a, b: int; w: lint; x, y: real; f: bool; t: string; begin "
                        "t := 'abc'; n := 0; a := 65536; b := 65537; w := 4295032832; x := 0.1; y := 0.3; "
                        "f := false; for i := 1 to 40 do if Len(t) = 3 then begin d := i mod 7; ") +
            statement + " end; writeln(n); writeln(f) end.";
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 40u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// A truth negated and stored back runs as loop code: a pass of five of
// them, which steps would take most of, reaches Len's callback only in the
// passes run in steps.
TEST(LeanLoopNegations, TruthsStoredBackRunAsLoopCode)
{
    const char *const statements[] = {
        "f := not f",
        "g[i mod 5] := not g[i mod 5]",
        "a[i mod 3].frozen := not a[i mod 3].frozen",
        "f := not g[i mod 5]",
    };
    for (const char *statement : statements) {
        SCOPED_TRACE(statement);
        const std::string source =
            std::string("program p; type Acc = record n: int; frozen: bool; end; var a: array[0..2] of Acc; "
                        "g: array[0..4] of bool; f: bool; i: int; t: string; begin t := 'abc'; f := false; "
                        "for i := 1 to 40 do if Len(t) = 3 then begin ") +
            statement + "; " + statement + "; " + statement + "; " + statement + "; " + statement +
            " end; writeln(f); writeln(g[2]); writeln(a[1].frozen) end.";
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 40u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// A loop's code is built for at most ScriptMachine's maxLoopOperands slots
// and arrays (its per-instruction operand numbers are bytes); a loop of more
// runs its statements one by one, as the general interpreter does. Only
// the loop code reads Len itself: its callback counts the passes run in
// steps.
TEST(LeanLoopOperands, ALoopOfMoreOperandsThanItsCodeTakesRunsInSteps)
{
    struct Case
    {
        int variables;
        bool built;
    };
    for (const Case c : {Case{60, true}, Case{130, false}}) {
        SCOPED_TRACE(c.variables);
        std::string names, body, sum = "0";
        for (int v = 0; v < c.variables; ++v) {
            const std::string name = "v" + std::to_string(v);
            names += name + ", ";
            body += name + " := " + name + " + i * " + std::to_string(v % 7 + 1) + "; ";
            sum += " + " + name;
        }
        const std::string source = "program p; var " + names + "i: int; t: string; begin t := 'abc'; " +
                                   "for i := 1 to 40 do if Len(t) = 3 then begin " + body + "end; writeln(" + sum +
                                   ") end.";
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_EQ(calls[1], 40u);
        if (c.built)
            EXPECT_LT(calls[0], calls[1] / 4);
        else
            EXPECT_EQ(calls[0], calls[1]);
    }
}

// The build numbers each statement's first operation in two bytes: a loop
// whose code would take more operations than they number runs in steps,
// where a branch past them would land on an operation a wrapped number
// names (one of the increments, which would then run again) where the
// test skips the statement after it.
TEST(LeanLoopOperands, ALoopOfMoreOperationsThanItsStatementsNumberRunsInSteps)
{
    std::string source = "program p; var a, b, i: int; begin a := 0; b := 0; for i := 1 to 20 do begin ";
    for (int n = 0; n < 66000; ++n)
        source += "a := a + 1; ";
    source += "if i > 10 then b := b + 2; b := b + 3 end; writeln(a); writeln(b) end.";
    CodegenRun r;
    r.compile(QString::fromStdString(source));
    ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    // A limit far past the run's own count: a wrong branch would loop.
    EXPECT_TRUE(r.run(20000000));
    EXPECT_EQ(r.output.str(), "1320000 \n80 \n");
}

// Loops over elements of arrays of arrays run as loop code: only passes
// run in steps reach Len's callback.
TEST(LeanLoopArraysOfArrays, LoopsOverTheirElementsRunAsLoopCode)
{
    const char *const sources[] = {
        // Each level's index a slot; an element written and read in one
        // statement, rows swapped element by element.
        "program p; var a: array[0..9] of array[0..10] of real; t: string; i, j: int; x: real; begin t := 'abc'; "
        "for i := 0 to 9 do for j := 0 to 10 do if Len(t) = 3 then a[i][j] := i * 0.5 + j; "
        "for j := 0 to 10 do if Len(t) = 3 then begin x := a[1][j]; a[1][j] := a[8][j]; a[8][j] := x end; "
        "for i := 1 to 9 do for j := 0 to 10 do if Len(t) = 3 then a[i][j] := a[i][j] - 0.5 * a[i - 1][j]; "
        "writeln(a[9][10]) end.",
        // Each level's index a slot, in a test of a bool element.
        "program p; var g: array[0..7] of array[0..7] of bool; t: string; i, j, di, c: int; begin t := 'abc'; "
        "for i := 0 to 7 do g[i][(i * 5) mod 8] := true; c := 0; for di := -1 to 1 do for i := 0 to 7 do "
        "for j := 0 to 7 do if Len(t) = 3 then if g[i][j] then c := c + di + 2; writeln(c) end.",
        // Three levels, as a typed run.
        "program p; var b: array[0..3] of array[0..3] of array[0..7] of int; t: string; i, j, k, s: int; "
        "begin t := 'abc'; s := 0; for i := 0 to 3 do for j := 0 to 3 do for k := 0 to 7 do "
        "if Len(t) = 3 then b[i][j][k] := i * j + k; for i := 0 to 3 do for j := 0 to 3 do for k := 0 to 7 do "
        "if Len(t) = 3 then s := s + b[3 - i][j][k]; writeln(s) end."};
    for (const char *source : sources) {
        SCOPED_TRACE(source);
        const std::array<std::uint32_t, 2> calls = lengthCalls(source);
        EXPECT_GE(calls[1], 100u);
        EXPECT_LT(calls[0], calls[1] / 4);
    }
}

// Under the debugger the fast path runs wherever no breakpoint falls inside
// what it translated: every run() must stop at the same breakpoint after the
// same count, with the same stack and statics, alone and under a limit.
TEST_P(LeanLoop, StopsAtTheBreakpointsTheGeneralInterpreterStopsAt)
{
    CodegenRun probe;
    probe.hostRealFunction(QStringLiteral("Root"), [](double x) { return std::sqrt(x); });
    probe.hostRealFunction(QStringLiteral("Halve"), [](double x) { return x / 2; });
    probe.hostLength();
    probe.compile(QString::fromUtf8(GetParam().source));
    const auto size = static_cast<std::int32_t>(probe.code.instructions.size());
    // One breakpoint in the middle, one in the first routines, and rows of
    // them.
    for (const std::int32_t stride : {0, -3, -7, 5, 11, 29}) {
        const std::set<std::int32_t> stops = breakpointRows(stride, size);
        for (const std::int32_t limit : {-1, 40}) {
            SCOPED_TRACE("stride " + std::to_string(stride) + " limit " + std::to_string(limit));
            std::string trails[2];
            Outcome outcomes[2];
            for (const bool general : {false, true}) {
                CodegenRun r;
                r.hostRealFunction(QStringLiteral("Root"), [](double x) { return std::sqrt(x); });
                r.hostRealFunction(QStringLiteral("Halve"), [](double x) { return x / 2; });
                r.hostLength();
                r.compile(QString::fromUtf8(GetParam().source));
                r.machine.breakpointsOn = true;
                r.machine.breakpoints = stops;
                if (general)
                    r.machine.traceFlags = ScriptMachine::TraceGeneral;
                r.run(limit);
                std::string &trail = trails[general ? 1 : 0];
                for (int slice = 0; r.machine.runState() == 1 && slice < 20000; ++slice) {
                    trail += std::to_string(r.machine.executedCount()) + "@" + std::to_string(r.machine.pc()) + " " +
                             std::to_string(r.machine.stackTop()) + " ";
                    r.machine.run();
                }
                outcomes[general ? 1 : 0] = outcomeOf(r);
            }
            EXPECT_EQ(trails[0], trails[1]);
            expectSame(outcomes[0], outcomes[1]);
        }
    }
}

TEST_P(LeanLoop, LeavesTheMachineAsTheCheckedLoopDoes)
{
    std::string trail;
    const Outcome lean = runInSlices(GetParam().source, false, -1, trail);
    const Outcome checked = runInSlices(GetParam().source, true, -1, trail);
    expectSame(lean, checked);
    EXPECT_FALSE(lean.output.empty() && lean.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeanLoop,
    ::testing::Values(
        LeanCase{"IntegerLoop", "program p; var i: int; s: lint; begin s := 0; for i := 1 to 1000 do s := s + i; "
                                "writeln(s) end."},
        LeanCase{"WrapAndNarrowTypes",
                 "program p; var a: int8; b: uint8; c: int16; d: uint32; e: lint; i: int; begin "
                 "a := 120; b := 250; c := 32000; d := 4294967290; e := 9223372036854775800; "
                 "for i := 1 to 20 do begin a := a + 1; b := b + 1; c := c + 7; d := d + 1; e := e + 1 end; "
                 "writeln(a); writeln(b); writeln(c); writeln(d); writeln(e) end."},
        // Loops stepping by a constant, down and up: those within 16 bits
        // and past them, to the edges of both, and wrapping an unsigned.
        LeanCase{"WhileLoopsSteppingByConstants",
                 "program p; var i, s, c: int; j: lint; u: uint32; begin s := 0; "
                 "i := 100; while i > 0 do begin s := s + i; i := i - 3 end; "
                 "j := 0; while j < 5000000 do begin s := s + 1; j := j + 200000 end; "
                 "c := 0; while c < 200000 do begin s := s xor c; c := c + 32767 end; "
                 "c := 300000; while c > 0 do begin s := s + c mod 7; c := c - 32768 end; "
                 "c := 0; while c > -100000 do begin s := s + 1; c := c - 32769 end; "
                 "u := 10; while u <> 4294967290 do begin s := s + 1; u := u - 1 end; "
                 "writeln(s); writeln(i); writeln(j); writeln(c); writeln(u) end."},
        LeanCase{"ShiftsAndXor",
                 "program p; var x: uint32; i: int; begin x := 2463534242; for i := 1 to 50 do begin "
                 "x := x xor (x shl 13); x := x xor (x shr 17); x := x xor (x shl 5) end; writeln(x) end."},
        LeanCase{"RealsAndMixedOperands",
                 "program p; var i: int; s, t: real; begin s := 0.0; t := 1; for i := 1 to 100 do begin "
                 "s := s + 1.0 / (i * 1.0 * i); t := t * 1.5 - i end; if s = 1.6349839001848923 then writeln(1); "
                 "writeln(s); writeln(t) end."},
        LeanCase{"NegativeNumbersInLoops",
                 "program p; var i, k, s: int; a: int8; r: real; begin s := 0; a := 0; r := 0.0; "
                 "for i := 1 to 60 do begin k := i mod 7 - 3; case k of -3: s := s - 1; -2, -1: s := s + k * -2; "
                 "0: a := -128; 3: a := a + -1 else s := s + -2147483647 div 1000000 end; r := r * -0.5 + -1.25; "
                 "if k < -2 then s := s - -5 end; writeln(s); writeln(a); writeln(r) end."},
        LeanCase{"CaseAndComparisons",
                 "program p; var i, s: int; begin s := 0; for i := 1 to 50 do case i mod 4 of 0: s := s + 1; "
                 "1: s := s - 2; 2: s := s * 2 else s := s + i end; if s <> 3 then writeln(s) end."},
        LeanCase{"RecordsAndArrays",
                 "program p; type Pt = record x, y: int; end; var p: Pt; a: array[2..9] of int; f: array[0..9] of bool; "
                 "i: int; begin p.x := 1; p.y := 2; for i := 2 to 9 do begin a[i] := i * p.x; f[i] := i mod 3 = 0; "
                 "p.x := p.x + p.y end; for i := 2 to 9 do if f[i] then writeln(a[i]); writeln(p.x) end."},
        // Records passed to routines: a var parameter aliased with a by-value
        // one (AddTo(p, p, s)), a copy of a whole record, an element of an
        // array of records, and a function of two records.
        LeanCase{"RecordParametersAliasedAndCopied",
                 "program p; type Vec = record x, y, z: real; end; var p, v, f: Vec; w: array[0..3] of Vec; "
                 "k: int; e: real; procedure Scale(var a: Vec; s: real); begin a.x := a.x * s; a.y := a.y * s; "
                 "a.z := a.z * s end; procedure AddTo(var a: Vec; b: Vec; s: real); begin a.x := a.x + b.x * s; "
                 "a.y := a.y + b.y * s; a.z := a.z + b.z * s end; function Dot(a, b: Vec): real; "
                 "begin Result := a.x * b.x + a.y * b.y + a.z * b.z end; begin p.x := 1.0; p.y := 0.5; "
                 "p.z := -0.25; v.x := 0.0; v.y := 0.1; v.z := 0.2; e := 0.0; for k := 0 to 3 do begin "
                 "w[k].x := k * 1.0; w[k].y := 1.0; w[k].z := k * -1.0 end; for k := 1 to 40 do begin f := p; Scale(f, -0.5); "
                 "AddTo(v, f, 0.01); AddTo(p, v, 0.01); AddTo(p, p, 0.25); e := e + Dot(p, p) * 0.001 end; "
                 "for k := 1 to 40 do begin Scale(w[k mod 4], 2.0); e := e + Dot(w[k mod 4], p) end; writeln(e); writeln(p.x); writeln(v.z); "
                 "writeln(w[1].y) end."},
        // Records of fields of mixed types passed by reference and by value,
        // copied whole, and elements of an array of them passed.
        LeanCase{"RecordParametersOfMixedFields",
                 "program p; type Item = record n: int; r: real; b: bool; s: string; end; var it, cp: Item; "
                 "list: array[0..2] of Item; i, j, t: int; procedure Bump(var x: Item; k: int); begin x.n := x.n + k; "
                 "x.r := x.r * 0.5 + k end; procedure Flag(var x: Item); begin x.b := x.n mod 2 = 0 end; "
                 "procedure Take(var x: Item; y: Item); begin x.n := x.n + y.n mod 7; x.r := x.r + y.r; x.b := y.b end; "
                 "function Weight(x: Item): int; begin Result := x.n * 2 + 1 end; begin it.n := 1; it.r := 2.0; "
                 "it.b := false; it.s := 'ab'; t := 0; j := 0; for i := 0 to 2 do begin list[i].n := i; "
                 "list[i].s := 'x' end; for i := 1 to 50 do begin cp := it; Bump(it, i); Flag(it); Take(it, cp); "
                 "Bump(list[j], 1); Take(list[j], it); t := t + Weight(it); t := t - Weight(cp); "
                 "j := i mod 3 end; for i := 0 to 2 do t := t + Weight(list[i]); writeln(it.n); writeln(it.r); writeln(it.b); "
                 "writeln(cp.s); writeln(list[2].n); writeln(list[1].b); writeln(t) end."},
        // A division by zero in a routine on a var record parameter, after
        // passes that ran through it.
        LeanCase{"RecordParameterRoutineFailing",
                 "program p; type Pt = record n, d: int; end; var q: Pt; i, s: int; procedure Cut(var x: Pt; k: int); "
                 "begin x.n := x.n + 100 div (x.d - k); x.d := x.d + 1 end; begin q.n := 0; q.d := 0; s := 0; "
                 "for i := 1 to 30 do begin Cut(q, 20); s := s + q.n end; writeln(s) end."},
        // Functions given var records and records whole, storing through
        // them, in loops of the main part and of a routine that passes its
        // own var parameter on.
        LeanCase{"FunctionsOfRecordParameters",
                 "program p; type Pt = record x, y: int; r: real; end; var a, b: Pt; i, s, c, d, m: int; t: real; "
                 "function Grow(var q: Pt; k: int): int; begin q.x := q.x + k; q.r := q.r * 0.5 + q.y; "
                 "Result := q.x * 2 end; function Sum(q, o: Pt): int; begin Result := q.x + o.y - q.y end; "
                 "function Outer(q: Pt): int; begin Result := Sum(q, q) + 1 end; "
                 "function Bump(var v: int; w: int): int; begin v := v + 3; Result := w * 2 + v end; "
                 "procedure Twice(var q: Pt); var j: int; begin for j := 1 to 20 do begin s := s + Grow(q, j); "
                 "s := s + Sum(q, q) end end; begin a.x := 1; a.y := 2; a.r := 1.0; b.x := -3; b.y := 5; b.r := 0.0; "
                 "s := 0; t := 0.0; c := 1; d := 0; m := -1; for i := 1 to 40 do begin s := s + Grow(a, d); "
                 "s := s + Sum(a, b); s := s - Sum(b, b); s := s + Grow(b, 1); s := s - Grow(a, m); t := t + a.r; "
                 "s := s + Outer(b); s := s + Bump(c, c); d := i mod 5 end; Twice(a); Twice(b); writeln(s); "
                 "writeln(t); writeln(a.x); writeln(b.r); writeln(c) end."},
        // A division by zero in a function on a var record parameter.
        LeanCase{"RecordParameterFunctionFailing",
                 "program p; type Pt = record x, y: int; end; var a: Pt; i, s: int; "
                 "function Ratio(var q: Pt; k: int): int; begin q.x := q.x + k; Result := 100 div (q.y - q.x) end; "
                 "begin a.x := 0; a.y := 25; s := 0; for i := 1 to 30 do s := s + Ratio(a, 1); writeln(s) end."},
        LeanCase{"RoutinesAndVarParameters",
                 "program p; var x, n, t: int; procedure bump(var v: int); begin v := v + 1 end; "
                 "function sq(k: int): int; begin sq := k * k end; "
                 "begin x := 0; t := 0; for n := 1 to 10 do begin bump(x); t := t + sq(n) end; writeln(x); writeln(t) end."},
        // A routine's tests of one comparison, each operator on int and
        // lint slots and constants, recursive so that they run as forms;
        // a var parameter's slot holds a pointer, which the settled test
        // leaves to the general search.
        LeanCase{"RoutineTestsOfOneComparison",
                 "program p; var s: lint; k: int; function R(n: int; m: lint; var v: int): int; forward; "
                 "function T(n: int; m: lint; var v: int): int; var a, b: int; begin a := n; b := 3; "
                 "if n < 1 then Result := 0 else Result := R(n - 1, m + 1, v) + 1; "
                 "if n > m then s := s + 1; if n <= 3 then s := s + 2; if m >= n then s := s + 4; "
                 "if n = m then s := s + 8; if n <> 2 then s := s + 16; if m < 5 then s := s + 32; "
                 "if a < b then s := s + 64; if a >= b then s := s + 128; if a <> b then s := s * 3; "
                 "if a = b then s := s - 5; if b > a then s := s + 256; if a <= b then s := s - 7; "
                 "if n = v then s := s + 512; if a < v then s := s + 1024; if a > v then s := s - 2048; "
                 "if v > a then v := v - 1 end; "
                 "function R(n: int; m: lint; var v: int): int; begin Result := T(n, m, v) end; "
                 "begin s := 0; k := 9; writeln(R(12, -3, k)); writeln(s); writeln(k); "
                 "writeln(R(20, 2147483640, k)); writeln(s); writeln(k) end."},
        // A routine's sums, differences and copies of int, lint and int8
        // slots and constants, to itself and to other slots, wrapping and
        // cut to the target; a var parameter's slot holds a pointer, which
        // the settled forms leave to the general search.
        LeanCase{"RoutineSumsAndCopies",
                 "program p; var s: lint; k: int; function R(n: int; m: lint; var v: int): int; forward; "
                 "function T(n: int; m: lint; var v: int): int; var a, b: int; c: lint; d: int8; begin "
                 "a := n; b := 2147483600; c := m; d := 5; "
                 "if n < 1 then Result := 0 else Result := R(n - 1, m + 1, v); "
                 "a := a + 7; b := b + n; c := c - 3; c := c + a; a := b - n; b := b + 100; d := d + 120; "
                 "s := s + a; s := s - c; s := s + b; v := v + 1; v := v - n; "
                 "a := v; v := a; d := c; c := d; s := s + d; a := 7; c := 9; s := s + c; "
                 "Result := Result + a end; "
                 "function R(n: int; m: lint; var v: int): int; begin Result := T(n, m, v) end; "
                 "begin s := 0; k := 9; writeln(R(12, -3, k)); writeln(s); writeln(k); "
                 "writeln(R(30, 2147483640, k)); writeln(s); writeln(k) end."},
        // A routine's copies into an int from slots of every integer width
        // and its tests of int slots holding lints, as an int parameter
        // given n + 1 holds one: lints and unsigned values cut to the int,
        // narrower values widened by their signedness, past the int's range
        // too.
        LeanCase{"RoutineCopiesAndTestsOfIntsFromOtherWidths",
                 "program p; var s: lint; lim: int; function R(n: int; m: lint): int; forward; "
                 "function T(n: int; m: lint): int; var a, k: int; b: int8; c: uint8; d: int16; u: uint32; w: lint; "
                 "begin b := -5; c := 250; d := -30000; u := 4294967295; w := m; k := n; "
                 "if n < lim then Result := 0 else Result := R(n + 1, m + 1); "
                 "if n < 5 then s := s + 1; if k < n then s := s + 2; if n >= k then s := s + 4; "
                 "a := b; s := s + a; a := c; s := s + a; a := d; s := s + a; a := u; s := s + a; "
                 "a := w; s := s + a; a := n; s := s + a; Result := Result + a end; "
                 "function R(n: int; m: lint): int; begin Result := T(n, m) end; "
                 "begin s := 0; lim := 2147483000; writeln(R(2147483630, 2147483640)); writeln(s); "
                 "writeln(R(-7, -5)); writeln(s) end."},
        // A routine's last statement on its calls' results and its return
        // in one form: sums and differences of int and lint that wrap, a
        // result alone, at the end of a branch (its jump to the RET) or
        // not; a product, and targets of another type than the sum's, go
        // the lean steps. The copies that end a routine return with it: a
        // slot, a constant, a lint cut to an int.
        LeanCase{"RoutineResultsOfTwoCalls",
                 "program p; function A(n: int): int; forward; function B(n: lint): lint; forward; "
                 "function Q(n: int): int8; forward; "
                 "function A2(n: int): int; begin if n < 2 then Result := n + 1073741824 "
                 "else Result := A(n - 1) + A(n - 2) end; "
                 "function A(n: int): int; begin if n >= 2 then Result := A2(n - 1) - A2(n - 3) "
                 "else Result := 1 end; "
                 "function D(n: int): int; begin if n < 2 then Result := n else Result := A(n - 1) - A2(n - 2) end; "
                 "function E(n: int): int; begin if n >= 2 then Result := A(n - 1) + A2(n - 2) else Result := 5 end; "
                 "function B2(n: lint): lint; begin if n < 2 then Result := n + 4611686018427387904 "
                 "else Result := B(n - 1) - B(n - 2) end; "
                 "function B(n: lint): lint; begin if n > 1 then Result := B2(n - 1) + B2(n - 2) "
                 "else Result := 7 - n end; "
                 "function C(n: lint): lint; begin if n > 1 then Result := B(n - 1) - B2(n - 2) else Result := n end; "
                 "function F(n: lint): lint; begin if n < 2 then Result := n else Result := C(n - 1) + B(n - 2) end; "
                 "function M(n: int): int; begin if n > 0 then Result := E(n) else Result := D(n + 9) end; "
                 "function P(n: int): int8; begin if n < 1 then Result := 3 else Result := Q(n - 1) * Q(n - 1) end; "
                 "function Q(n: int): int8; begin if n < 1 then Result := 100 else Result := P(n - 1) + P(n - 1) end; "
                 "function K(w: lint): int; begin if w > 0 then Result := w else Result := A(3) end; "
                 "function G(n: int): int8; begin Result := A(n) + A2(n) end; "
                 "function H(n: int): lint; begin if n > 0 then Result := A(n - 4) - A(n - 3) else Result := 0 end; "
                 "begin writeln(A2(9)); writeln(A(8)); writeln(D(1)); writeln(D(7)); writeln(E(7)); writeln(E(1)); "
                 "writeln(B(9)); writeln(B2(8)); writeln(C(8)); writeln(C(1)); writeln(F(8)); writeln(F(1)); "
                 "writeln(M(4)); writeln(M(-3)); writeln(P(4)); writeln(Q(3)); writeln(K(5000000123)); "
                 "writeln(K(-1)); writeln(G(4)); writeln(H(5)) end."},
        LeanCase{"StringsBesidePlainSlots",
                 "program p; var s: string; i: int; begin s := ''; for i := 1 to 20 do begin s := s + 'ab'; "
                 "if i mod 5 = 0 then writeln(s) end; writeln(i) end."},
        LeanCase{"TextLengthAndComparedTruths",
                 "program p; var s, t, e: string; i, k, n, g, m: int; c: int8; w: lint; r: real; begin "
                 "s := 'a,bc,,def,g'; t := 'xyz'; e := ''; n := 0; g := 0; m := 0; w := 0; k := 3; r := 0.0; "
                 "for i := 0 to Len(s) - 1 do begin c := s[i]; "
                 "if (c = 44) or (i = 3) then n := n + 1; "
                 "if (c <> 98) and (w = k) then g := g + 1; "
                 "if Len(t) = k then w := w + i; "
                 "if Len(t) <> 3 then w := w - 100; "
                 "if Len(s) * 0.5 > i then r := r + 0.25; "
                 "if (Len(e) = 0) and (c = s[0]) then m := m + 1 end; "
                 "for i := 0 to Len(e) - 1 do n := n + 1000; "
                 "writeln(n); writeln(g); writeln(w); writeln(m); writeln(r) end."},
        // Slots of one tag compared for equality, in a loop and outside:
        // equal values, and values that differ only in their high bits.
        LeanCase{"EqualityOfSlotsOfOneTag",
                 "program p; var a1, a2, a3: int8; b1, b2, b3: uint16; c1, c2, c3: int32; d1, d2, d3: uint32; "
                 "e1, e2, e3: lint; f1, f2, f3: uint64; t1, t2, t3: bool; i, n: int; begin "
                 "a1 := -3; a2 := -3; a3 := 125; b1 := 65535; b2 := 65535; b3 := 255; "
                 "c1 := 65541; c2 := 65541; c3 := 5; d1 := 4294967295; d2 := 4294967295; d3 := 65535; "
                 "e1 := 4294967301; e2 := 4294967301; e3 := 5; f1 := 9223372036854775807; "
                 "f2 := 9223372036854775807; f3 := 4294967295; t1 := true; t2 := true; t3 := false; n := 0; "
                 "for i := 1 to 3 do begin if a1 = a2 then n := n + 1; if a1 = a3 then n := n + 2; "
                 "if b1 = b2 then n := n + 4; if b1 <> b3 then n := n + 8; if c1 = c2 then n := n + 16; "
                 "if c1 = c3 then n := n + 32; if d1 = d2 then n := n + 64; if d1 <> d3 then n := n + 128; "
                 "if e1 = e2 then n := n + 256; if e1 = e3 then n := n + 512; if f1 = f2 then n := n + 1024; "
                 "if f1 = f3 then n := n + 2048; if t1 = t2 then n := n + 4096; if t1 = t3 then n := n + 8192; "
                 "c3 := c3 + 65536; e3 := e3 + 4294967296; t3 := true end; writeln(n) end."},
        // Texts compared as whole: empty ones, equal prefixes, lengths
        // either side of 4, 8 and 16 bytes differing at their first, a
        // middle and their last byte, non-ASCII bytes, one text shared
        // and one copied; elements, slots and a constant on either side.
        LeanCase{"TextsComparedForEquality",
                 "program p; var w: array[0..17] of string; t: string; i, j, n, m: int; begin "
                 "w[0] := ''; w[1] := 'a'; w[2] := 'abc'; w[3] := 'abd'; w[4] := 'abcde'; w[5] := 'abXde'; "
                 "w[6] := 'abcdefgh'; w[7] := 'abcdefgX'; w[8] := 'abcdefXhijkl'; w[9] := 'abcdefghijkl'; "
                 "w[10] := 'abcdefghijklmnop'; w[11] := 'Xbcdefghijklmnop'; w[12] := 'abcdefghijklmnopq'; "
                 "w[13] := 'abcdefghijklmnoX'; w[14] := '\xC3\xA9'; w[15] := '\xC3\xA8'; w[16] := w[9]; "
                 "w[17] := w[6] + ''; t := 'abcdefgh'; n := 0; m := 0; "
                 "for i := 0 to 17 do for j := 0 to 17 do begin if w[i] = w[j] then n := n + 1; "
                 "if w[j] <> w[i] then m := m + 1; if w[(i + j) mod 18] = t then n := n + 100; "
                 "if t <> w[j] then m := m + 100; if w[j] = 'abcdefgX' then n := n + 10000; "
                 "if w[i] <> '' then m := m + 10000 end; writeln(n); writeln(m) end."},
        // A text appended to while the loop compares it: each test reads
        // the text as it stands.
        LeanCase{"TextElementsChangedWhileCompared",
                 "program p; var w: array[0..5] of string; i, j, n: int; begin for i := 0 to 5 do w[i] := ''; "
                 "n := 0; for i := 0 to 5 do for j := 0 to 5 do begin if w[j] = w[i] then n := n + 1; "
                 "w[j] := w[j] + 'a'; if w[i] <> w[j] then n := n + 10 end; writeln(n); writeln(w[3]) end."},
        LeanCase{"ComparedTextElementPastItsBound",
                 "program p; var w: array[0..3] of string; t: string; i, n: int; begin t := 'x'; n := 0; "
                 "w[2] := 'x'; for i := 0 to 5 do if w[i] = t then n := n + 1; writeln(n) end."},
        LeanCase{"LinesOfTextsBuiltInALoop",
                 "program p; var codes, line, text: string; i, k: int; begin codes := 'acgt'; text := ''; "
                 "line := 'x'; for i := 1 to 60 do begin k := i mod 4; line := line + codes[k]; "
                 "if Len(line) = 7 then begin text := text + line + ';'; line := '' end else line := line + '' "
                 "end; writeln(text); writeln(line); for i := 1 to 9 do line := line + codes[i]; writeln(line) end."},
        LeanCase{"SlotsComparedWithElementsTurnedRound",
                 "program p; var a: array[0..7] of int; b: array[0..7] of real; i, j, n: int; x: real; begin "
                 "n := 0; x := 2.5; for i := 0 to 7 do begin a[i] := (i * 5) mod 7; b[i] := i * 0.75 end; "
                 "for i := 0 to 7 do for j := 0 to 7 do begin if i < a[j] then n := n + 1; "
                 "if i > a[j] then n := n + 10; if i <= a[j] then n := n + 100; if i >= a[j] then n := n + 1000; "
                 "if i = a[j] then n := n + 10000; if i <> a[j] then n := n + 100000; "
                 "if x < b[j] then n := n + 1000000; if i >= b[j] then n := n - 3 end; "
                 "j := 7; while j >= a[j] do j := j - 1; writeln(n); writeln(j); "
                 "for i := 0 to 9 do if i < a[i] then n := n + 1; writeln(n) end."},
        LeanCase{"SlotsComparedWithValuesTurnedRound",
                 "program p; var i, j, k, n: int; w: lint; x: real; begin n := 0; k := 6; w := 3; x := 1.5; "
                 "for i := 0 to k * 2 - 1 do begin j := 7 - i; if j > i * 2 - 5 then n := n + 1; "
                 "if j <= -i + 4 then n := n + 10; if w >= i - 2 then n := n + 100; "
                 "if x < i * 0.5 then n := n + 1000; if j <> i + 1 then n := n + 10000 end; "
                 "writeln(n); writeln(i) end."},
        // CMPS of computed values on either side: an int32 product that
        // wraps compared with a lint (in the left's low 32 bits) and the
        // other way round, reals approximately, an integer slot with a
        // real value (the steps' way), and truths of them assigned.
        LeanCase{"ComputedValuesCompared",
                 "program p; var i, d, n, a, b: int; w: lint; x, y: real; u: uint32; f: array[0..9] of bool; "
                 "t: bool; begin n := 0; w := 4295032832; x := 0.1; y := 0.3; u := 4294967295; b := 65537; "
                 "for i := 0 to 39 do begin a := 65536 + i mod 3; d := i mod 7; "
                 "if d * d <> i then n := n + 1; if a * b = w then n := n + 10; "
                 "if w = a * b then n := n + 100; if x * 3.0 = y then n := n + 1000; "
                 "if y <> x * 3 then n := n + 10000; if i * 0.5 = d then n := n + 100000; "
                 "if u = i - 40 then n := n - 1; if (i + 1) * 2 = d + d then n := n - 7; "
                 "f[i mod 10] := ((i * 7 + d * 13) mod 5 = 0) or (i * x = 1.5); "
                 "t := not (d * d = i) and ((a * b <> w) or (i mod 4 = 0)); if t then n := n + 3 end; "
                 "for i := 0 to 9 do if f[i] then n := n + i * 1000000; "
                 "for i := 0 to 9 do if d = i * 0.5 then n := n + 7; writeln(n) end."},
        LeanCase{"ComparedComputedValuesInARoutine",
                 "program p; var n, s: int; total: lint; function Sum(m: int): int; var d, r: int; begin r := 1; "
                 "d := 2; while d * d <= m do begin if m mod d = 0 then begin r := r + d; "
                 "if d * d <> m then r := r + m div d end; d := d + 1 end; Result := r end; "
                 "begin total := 0; s := 0; for n := 2 to 300 do begin total := total + Sum(n); "
                 "if Sum(n) = n then s := s + 1 end; writeln(total); writeln(s) end."},
        LeanCase{"ComparedElementPastItsBound",
                 "program p; var a: array[0..3] of int; i, n: int; begin n := 0; a[1] := 1; "
                 "for i := 0 to 5 do if (i = 9) or (a[i] = 1) then n := n + 1; writeln(n) end."},
        LeanCase{"DivisionByZeroMidLoop",
                 "program p; var i, s, z: int; begin s := 0; z := 5; for i := 1 to 10 do begin z := z - 1; "
                 "s := s + 100 div z end; writeln(s) end."},
        LeanCase{"FusedAssignmentDividingByZero",
                 "program p; var x, y, z, i: int; begin y := 7; z := 3; for i := 1 to 5 do begin z := z - 1; "
                 "x := y div z end; writeln(x) end."},
        // An append whose character the loop code indexes by a value has
        // no run of its own: the loop must leave it to the single steps,
        // not run its first step as the whole statement.
        LeanCase{"AppendOfAComputedCharacterInALoop",
                 "program p; var i: int; l, w: string; begin l := 'acgtnu'; w := ''; "
                 "for i := 1 to 30 do w := w + l[(i * 7) mod 6]; writeln(w) end."},
        // Forms the registers decline for their operands' types run in
        // steps inside the loop code: a character with a text slot, a
        // bool or a real, an integer with a real; one dividing by zero.
        LeanCase{"DeclinedFormsInStepsInsideALoop",
                 "program p; var s, w: string; i, n: int; x: real; f, g: bool; begin w := 'x'; x := 7.0; "
                 "g := false; s := 'xyxxzx'; n := 0; for i := 0 to 40 do begin if s[i mod 6] = w then n := n + 1 "
                 "else n := n + 2; if i mod 4 = 1 then f := s[i mod 6] = g else n := n + 7; if f then n := n + 5; "
                 "if i = x then n := n + 10; if x = i * 2 then n := n + 100; if s[i mod 6] = 1.5 then n := n - 1; "
                 "n := n * 3 mod 100003 end; "
                 "writeln(n); writeln(f) end."},
        LeanCase{"DeclinedFormFailingInStepsInsideALoop",
                 "program p; var s, w: string; i, n, z: int; x: real; begin w := 'x'; s := 'xyxxzx'; n := 0; "
                 "z := 30; x := 5.0; for i := 0 to 40 do begin n := n + i; z := z - 1; if s[i mod 6] = w then "
                 "n := n + 1; if 100 div z = x then n := n + 10 end; writeln(n) end."},
        LeanCase{"LoopsOfEveryKind",
                 "program p; var i: lint; k: int; u: uint32; r: real; begin r := 0.5; k := 0; "
                 "while r < 10.5 do begin r := r * 1.5 + 0.25; k := k + 1 end; repeat k := k - 3 until k < -7; "
                 "for i := 10 downto 1 do u := u - i; for i := 1 to 3 do u := u * 3 + i; "
                 "writeln(r); writeln(k); writeln(u) end."},
        LeanCase{"NarrowTargetsOfWideOperations",
                 "program p; var a: int8; b: uint16; c: bool; x: lint; i: int; begin x := 1; "
                 "for i := 1 to 40 do begin x := x * 3; a := x + i; b := x - i; c := i > 20 end; "
                 "writeln(a); writeln(b); writeln(c); writeln(x) end."},
        LeanCase{"LongExpressionDividingByZeroMidway",
                 "program p; var x, y, z: lint; i: int; b: int8; begin y := 5; z := 4; for i := 1 to 6 do begin "
                 "z := z - 1; b := y * 40 + i; x := y + 100 div (z - 1) * 2 - i end; writeln(x) end."},
        // Constant divisors of 0 and -1 and 64-bit shifts by 64 or more
        // take the checked forms; the most negative values divided by -1
        // wrap, constant or slot.
        LeanCase{"ConstantDivisorsAndShiftCounts",
                 "program p; var i, m, d: int; s, w: lint; u: ulint; begin s := 0; m := -2147483646; d := -1; "
                 "w := -9223372036854775806; u := 5; for i := 1 to 4 do begin m := m - 1; w := w - 1; "
                 "s := s + i mod 4 + i div -1 + m div -1 + m mod -1 + m div d + m mod d; "
                 "s := s + w div -1 mod 1000 + w mod -1 + (w shl 70) mod 1000 + (w shl 300) mod 1000 + (w shr 64) + "
                 "(w shr 300) + (w shr 63); u := u shl 200 + (u shr 64) + (u shl 63) shr 62 + 3 end; "
                 "writeln(s); writeln(m); writeln(w); writeln(u); "
                 "for i := 1 to 3 do s := s + 10 div i + i mod 0; writeln(s) end."},
        LeanCase{"WideRemainderByAConstantZero",
                 "program p; var i: int; s: lint; begin s := 5; for i := 1 to 30 do s := s + i; writeln(s); "
                 "for i := 1 to 3 do s := s + 10 div i + s mod 0; writeln(s) end."},
        // Copies between slots in a row run as one, but not into a copy
        // a branch goes to (the end of an if).
        LeanCase{"CopiesInARowAndIntoOne",
                 "program p; var i, a, b, t, x, y: int; s: lint; begin s := 0; for i := 1 to 60 do begin "
                 "a := i * 7 + 3; b := i * 11 + 5; while b <> 0 do begin t := a mod b; a := b; b := t end; "
                 "s := s + a; x := i; if i mod 3 = 0 then x := a; y := x; t := y; s := s + t * 2 end; "
                 "writeln(s); writeln(t) end."},
        LeanCase{"RemainderByZero",
                 "program p; var i, s: lint; begin s := 0; for i := 3 downto 0 do s := s + 7 mod i; writeln(s) end."},
        LeanCase{"FieldsElementsAndCopies",
                 "program p; type Pt = record x, y: lint; r: real; end; var p: Pt; q: array[1..3] of Pt; "
                 "a: array[-2..5] of int16; f: array[0..7] of bool; i, n: int; w: real; c: int8; begin "
                 "p.x := 3; p.y := 0; p.r := 0.5; for i := -2 to 5 do a[i] := i * 1000; "
                 "for i := 0 to 7 do f[i] := i mod 3 = 1; n := 0; "
                 "for i := 1 to 3 do begin q[i].x := i; q[i].r := i * 0.25; q[i].y := q[i].x * p.x end; "
                 "for i := 0 to 7 do begin if f[i] then n := n + a[i - 2]; p.y := p.y + a[i - 2] mod 7; "
                 "w := n; c := p.y; p.r := p.r * 1.5 + w; a[i - 2] := a[i - 2] + 30000; n := a[i - 2] end; "
                 "writeln(n); writeln(p.y); writeln(p.r); writeln(c); writeln(q[3].y); writeln(a[0]) end."},
        LeanCase{"IndexBelowTheLowBoundMidLoop",
                 "program p; var a: array[1..4] of int; i, s: int; begin s := 0; "
                 "for i := 4 downto 0 do begin a[i] := i; s := s + a[i] end; writeln(s) end."},
        LeanCase{"CaseOfTruthsAndWideValues",
                 "program p; var i: int; s: lint; b: bool; begin s := 0; b := false; "
                 "for i := 1 to 40 do begin case i mod 5 of 0: s := s + 1; 1: s := s * 3; 2: b := not b; "
                 "3: s := s - i else s := s + 2 end; if b then s := s + 100; "
                 "case s mod 3 of 0: s := s + 1 end end; writeln(s); writeln(b) end."},
        // Case statements over every integer selector type, with values
        // below, inside and above their labels, with and without an else,
        // dense (looked up) and sparse, negative, wide and repeated labels.
        LeanCase{"CaseOverEverySelectorType",
                 "program p; var i, s, a: int; b: int8; c: uint32; d: lint; e: char; begin s := 0; "
                 "for i := 1 to 60 do begin a := i mod 11 - 4; "
                 "case a of -2: s := s + 1; -1: s := s + 2; 0: s := s * 3 mod 1000; 1: s := s - 5; 2: s := s + a; "
                 "3: s := s + 7 end; b := i mod 9 - 4; "
                 "case b of -3: s := s + 11; -2: s := s - 1; 0: s := s + 2; 1: s := s + 3; 2: s := s + b "
                 "else s := s - 2 end; c := i mod 8; "
                 "case c of 1: s := s + 1; 2: s := s + 2; 3: s := s + 3; 4: s := s + 4; 5: s := s + 5 end; "
                 "d := i mod 10 + 5000000000; "
                 "case d of 5000000001: s := s + 1; 5000000002: s := s + 2; 5000000003: s := s + 3; "
                 "5000000004: s := s * 2 mod 1000; 5000000006: s := s - 4 else s := s + 1 end; e := i mod 6; "
                 "case e of 0: s := s + 1; 1: s := s + 2; 2: s := s + 3; 3: s := s + 4 end end; writeln(s) end."},
        LeanCase{"CaseOfSparseRepeatedAndNestedLabels",
                 "program p; var i, s, k: int; begin s := 0; "
                 "for i := 1 to 50 do begin k := i * 37 mod 101 - 50; "
                 "case k of -50: s := s + 1; -7: s := s + 2; 0: s := s + 3; 13: s := s + 4; 49: s := s + 5; "
                 "1000: s := 0 else s := s + 1 end; k := i mod 7; "
                 "case k of 1: s := s + 1; 2: s := s + 2; 3: s := s + 3; 2: s := 0; 4: s := s - 1; 5: s := s + 9 end; "
                 "case k of 0: case i mod 3 of 0: s := s + 1; 1: s := s + 2; 2: s := s + 3; 3: s := 0 end; "
                 "1: s := s - 1; 2: s := s + 9; 3: s := s + 4 else s := s - 3 end end; writeln(s) end."},
        // An if-chain is a case statement too; a label the selector's type
        // never holds (past int32) ends the chain before it.
        LeanCase{"IfChainsAndNarrowSelectors",
                 "program p; var i, k, s: int; h: int16; u: uint8; w: uint16; begin s := 0; "
                 "for i := 1 to 60 do begin k := i mod 7; h := i mod 9 - 4; u := i * 5; w := 65530 + i mod 8; "
                 "if k = 2 then s := s + 2 else if k = 3 then s := s + 3 else if k = 0 then s := s * 2 mod 1000 "
                 "else if k = 4 then s := s - 1 else if k = 5 then s := s + 5 else if k = 4294967297 then "
                 "s := s + 100 else s := s + 7; "
                 "case u of 250: s := s + 1; 251: s := s + 2; 252: s := s + 3; 253: s := s - 4; 255: s := s + 5 end; "
                 "case h of -3: s := s + 1; -2: s := s - 2; -1: s := s + 3; 0: s := s + 4; 1: s := s + h "
                 "else s := s - 1 end; "
                 "case w of 65532: s := s + 1; 65533: s := s + 2; 65534: s := s + 3; 65535: s := s + 4 "
                 "else s := s - 1 end end; writeln(s) end."},
        LeanCase{"CaseOfGroupedLabels",
                 "program p; var i, s: int; begin s := 0; for i := 1 to 50 do "
                 "case i mod 8 of 0, 1: s := s + 1; 2, 4, 6: s := s * 2 mod 997; 3: s := s - 1 end; "
                 "writeln(s) end."},
        LeanCase{"CopiesBetweenEveryScalarType",
                 "program p; var a: int8; b: uint8; c: int16; d: uint16; e: int; f: uint32; g: lint; h: ulint; "
                 "r: real; s: single; t: bool; i: int; begin a := -3; s := 1.5; t := true; "
                 "for i := 1 to 6 do begin b := a; c := b; d := c; e := d; f := e; g := f; h := g; r := h; "
                 "a := i - 200; s := s; g := a; h := a; r := a; t := t; r := r; c := -i * 1000; d := c; e := c; "
                 "f := c; b := c; g := c end; writeln(a); writeln(b); writeln(c); writeln(d); writeln(e); "
                 "writeln(f); writeln(g); writeln(h); writeln(r); writeln(s); writeln(t) end."},
        LeanCase{"TruthsIntoBoolsAndCounters",
                 "program p; var i, j: int; t, u: bool; n: lint; w: uint32; begin n := 0; w := 0; "
                 "for i := 1 to 30 do begin t := i mod 3 = 0; u := (i > 10) and t; if u then n := n + i; "
                 "if not t then w := w - 1 else w := w + 2; j := i; while j > 25 do j := j - 7 end; "
                 "writeln(n); writeln(w); writeln(t); writeln(j) end."},
        LeanCase{"LoopsInsideRoutines",
                 "program p; var g: lint; k: int; a: array[1..5] of int; "
                 "function sum(n: int): lint; var i: int; s: lint; begin s := 0; for i := 1 to n do "
                 "begin s := s + i * g; a[i mod 5 + 1] := a[i mod 5 + 1] + i end; sum := s end; "
                 "procedure nest(d: int); var m: int; begin m := d; while m > 0 do m := m - 2; g := g + m + sum(d) end; "
                 "begin g := 2; for k := 1 to 4 do begin g := g + sum(k * 3); nest(k) end; writeln(g); "
                 "writeln(a[1]); writeln(a[5]) end."},
        // The loop code runs these whole: the variable declared before the
        // array must stay as it is, and the checked loop's error must come.
        LeanCase{"WhileWritingBelowTheLowBound",
                 "program p; var before: int; a: array[1..4] of int; i, s, stop: int; begin before := 7; "
                 "i := 4; s := 0; stop := -2; while i > stop do begin a[i] := i * 10; s := s + a[i]; "
                 "i := i - 1 end; writeln(before); writeln(s) end."},
        LeanCase{"StatementsIndexingBelowTheLowBound",
                 "program p; var before: int; a: array[1..4] of int; i, s: int; begin before := 7; "
                 "for i := 1 to 20 do s := s + i; i := 0; s := a[i] * 2 + 1; writeln(s); a[i] := i * 3 + 1; "
                 "writeln(before) end."},
        LeanCase{"WhileReadingBelowTheLowBound",
                 "program p; var before: int; a: array[1..4] of int; i, s, stop: int; begin before := 7; "
                 "i := 4; s := 0; stop := -2; while i > stop do begin s := s + a[i] * 2; i := i - 1 end; "
                 "writeln(s) end."},
        LeanCase{"IndexAboveTheHighBoundMidLoop",
                 "program p; var a: array[1..4] of int; i, s: int; begin s := 0; "
                 "for i := 1 to 6 do begin a[i] := i * 2; s := s + a[i] end; writeln(s) end."},
        LeanCase{"ElementReadBelowTheLowBoundMidLoop",
                 "program p; var a: array[1..4] of int; i, s: int; begin s := 0; "
                 "for i := 4 downto 1 do a[i] := i + 0; "
                 "for i := 4 downto 0 do begin s := s + a[i] * 2; a[i] := s + 1 end; writeln(s) end."},
        LeanCase{"IntegersIntoReals",
                 "program p; var i: int; u: uint32; g: lint; h: ulint; r, q, t, v: real; begin u := 4000000000; g := 0; "
                 "h := 9000000000000000000; h := h + h; for i := 1 to 12 do begin r := i - 10; g := g - i * 1000000000; "
                 "q := g * 4; t := u + i; v := h + u; u := u + 100000000 end; writeln(r); writeln(q); writeln(t); "
                 "writeln(v); writeln(u) end."},
        LeanCase{"FunctionCallsInsideLoops",
                 "program p; var i, s, t: int; r: real; "
                 "function f(x: int): int; var k, a: int; begin a := 0; for k := 1 to x mod 4 do a := a + k; "
                 "Result := a + x end; function g(x: int): int; begin Result := 100 div (x - 7) end; "
                 "function h(x: real): real; begin Result := x * 0.5 end; begin s := 0; t := 0; r := 1.0; "
                 "for i := 1 to 12 do begin s := s + f(i); r := r + h(r); t := t + g(i) end; "
                 "writeln(s); writeln(r); writeln(t) end."},
        LeanCase{"InlineRoutinesOverManyPasses",
                 "program p; var i, s, t: int; function f(x: int): int; begin Result := x * 2 + 1 end; "
                 "function g(x, y: int): int; begin Result := x - y; Result := Result * 3 end; "
                 "begin s := 0; t := 0; for i := 1 to 90 do begin s := s + f(i); t := g(t, s) end; "
                 "writeln(s); writeln(t) end."},
        LeanCase{"InlineFunctionStoringIntoOneArgumentFailingInside",
                 "program p; var i, s, d: int; function f(x, y: int): int; begin x := x * 2; "
                 "Result := 1000 div (y - 5) + x end; begin s := 0; for i := 1 to 12 do begin d := i + 1; "
                 "s := s + f(i, d) end; writeln(s) end."},
        LeanCase{"InlineFunctionsOfConstantArguments",
                 "program p; var i, s: int; r: real; function f(x, y: int): int; begin Result := x * 10 + y end; "
                 "function g(q: real): real; begin Result := q * 2.5 end; begin s := 0; r := 0.0; "
                 "for i := 1 to 20 do begin s := s + f(i, 7); s := s - f(3, i); r := r + g(0.75) end; "
                 "writeln(s); writeln(r) end."},
        LeanCase{"InlineProceduresWithVarArguments",
                 "program p; var i, s, t: int; g: lint; b: int8; procedure Bump(var v: int; by: int); "
                 "begin v := v + by end; procedure Both(var x: int; var y: lint; k: int); begin k := k * 2; "
                 "x := x - k; y := y + x end; procedure Wrap(var w: int8); begin w := w + 100 end; "
                 "begin s := 1; t := 0; g := 0; b := 0; for i := 1 to 60 do begin Bump(s, 1); Bump(t, i); "
                 "Both(s, g, 3); Bump(s, t); Wrap(b) end; writeln(s); writeln(t); writeln(g); writeln(b) end."},
        LeanCase{"InlineProcedureFailingInside",
                 "program p; var i, s, d: int; procedure Cut(var v: int; by: int); begin v := v + 1; "
                 "v := 1000 div by end; begin s := 0; for i := 1 to 12 do begin d := 7 - i; Cut(s, d) end; "
                 "writeln(s) end."},
        LeanCase{"VarArgumentThroughAVarParameter",
                 "program p; var s: int; procedure Bump(var v: int; by: int); begin v := v + 100 div by end; "
                 "procedure Run(var r: int); var i: int; begin for i := -30 to 10 do Bump(r, i) end; "
                 "begin s := 5; Run(s); writeln(s) end."},
        LeanCase{"VarArgumentElementPastItsBound",
                 "program p; var a: array[1..4] of int; i, s: int; procedure Bump(var v: int; by: int); "
                 "begin v := v + by end; begin s := 0; for i := 1 to 4 do a[i] := i; "
                 "for i := 1 to 6 do begin Bump(a[i], i); Bump(s, a[i]) end; writeln(s) end."},
        LeanCase{"RoutineResultFailingAfterItsReturn",
                 "program p; var i, s, t: int; function z(x: int): int; begin Result := x mod 5 end; "
                 "begin writeln('a text that stays above the top'); s := 0; t := 1000; "
                 "for i := 1 to 12 do begin s := s + z(i); t := t div z(i) end; "
                 "writeln(s); writeln(t) end."},
        LeanCase{"RealFunctionsInsideLoops",
                 "program p; var i: int; b: int8; g: lint; s, t, u, w: real; c: bool; begin s := 0.0; t := 0.0; "
                 "b := -3; g := 10000000000; c := false; for i := 1 to 12 do begin s := s + Root(i); t := Halve(s); "
                 "u := Root(2.0); c := Root(g) * 0.5 > t - s; w := u - Halve(b) * u; b := b + 1 end; "
                 "writeln(s); writeln(t); writeln(u); writeln(c); writeln(w) end."},
        LeanCase{"SeveralRealCallsInOneValue",
                 "program p; var a: array[1..4] of real; i, n: int; g: lint; s, t: real; c: bool; begin s := 0.0; "
                 "n := 0; g := 10000000000; for i := 1 to 4 do a[i] := i * 0.5; for i := 1 to 30 do begin "
                 "t := i * 0.25; s := s + Root(t) + Halve(t) * Root(t + 1.0); s := s - Halve(Root(i)) + -Root(a[i mod 4 + 1]); "
                 "c := Root(t) * Halve(g) > s - Halve(n); t := Halve(Halve(t - 8.0)) * -1.0 + Halve(t > 2.0); "
                 "n := n + 1 end; "
                 "for i := 1 to 3 do s := Halve(g * 3000000000) + s; writeln(s); writeln(c); writeln(t) end."},
        LeanCase{"RealCallsOnElementsPastTheirBound",
                 "program p; var a: array[1..4] of real; i, n: int; s: real; begin s := 1.0; n := 0; "
                 "for i := 1 to 4 do a[i] := i * 1.0; for i := 1 to 3 do n := Root(i) + Halve(n); "
                 "for i := 1 to 9 do begin s := s + Root(a[i]) * Halve(s) - Root(i); n := Root(i) end; writeln(s); "
                 "writeln(n) end."},
        LeanCase{"RealCallsBesideTexts",
                 "program p; var i: int; s, t: real; w: string; begin t := Root(2.0) + Halve(3.0) * -Root(9.0); "
                 "s := 0.0; w := ''; for i := 1 to 12 do begin w := w + 'x'; "
                 "s := s + Root(i * 1.0 + t) - Halve(Root(s + 4.0)) end; writeln(s); writeln(t); writeln(w) end."},
        LeanCase{"WideCountersAgainstConstants",
                 "program p; var g: lint; n: int; w: uint32; begin g := 5000000000; n := 0; w := 4000000000; "
                 "while g > 4999999990 do begin g := g - 1; n := n + 1 end; "
                 "while w >= 3999999995 do w := w - 1; writeln(g); writeln(n); writeln(w) end."},
        // A uint32 counter steps as an int32's bits do: across 2^31 and
        // down past it, against a constant and against a limit kept on
        // entry, of its own type and of a wider one that extends it.
        LeanCase{"UnsignedCountersAcrossTheSignBit",
                 "program p; var u, m: uint32; g: lint; n: int; s: lint; begin s := 0; n := 0; "
                 "for u := 2147483640 to 2147483655 do s := s + 1; "
                 "for u := 2147483652 downto 2147483643 do n := n + 2; "
                 "m := 2147483650; for u := 2147483645 to m - 1 do n := n + 3; "
                 "g := 4294967295; for u := 4294967280 to g - 1 do s := s + 5; "
                 "for u := 3 downto 1 do n := n + 1; "
                 "writeln(s); writeln(n); writeln(u) end."},
        LeanCase{"HeadTestsTakenAtTheTransferBack",
                 "program p; var i, n: int; g: lint; u: uint32; w: uint64; s: lint; begin s := 0; "
                 "for i := -5 to 5 do s := s + i; for i := 5 downto -5 do s := s * 3 + i; "
                 "for g := 3 to 6 do s := s + g; for g := 3 downto -2 do s := s - g; for u := 2 to 5 do s := s + u; "
                 "g := -3; while g < 4 do begin s := s + g; g := g + 2 end; "
                 "g := 10; while g > -4 do begin s := s - g; g := g - 3 end; "
                 "n := 0; while n <> 7 do n := n + 1; n := 9; while n = 9 do n := 1; "
                 "u := 4294967290; while u >= 4294967290 do u := u + 1; w := 3; while w > 0 do w := w - 1; "
                 "n := 0; while n < 12 do n := n + 5; while n >= -7 do n := n - 4; "
                 "n := 5; while n > 2147483647 do n := 0; g := 5; while g > 9223372036854775807 do g := 0; "
                 "n := 2147483640; while n < 2147483647 do begin n := n + 1; s := s + 1 end; "
                 "writeln(s); writeln(n); writeln(u); writeln(w) end."},
        LeanCase{"TestsTrueForEveryValueOfTheirWidth",
                 "program p; var n, i: int; h: lint; begin n := 0; h := 9223372036854775800; "
                 "while h <= 9223372036854775807 do begin n := n + 1; if n > 30 then break; h := h + 1 end; "
                 "i := 2147483600; while i >= -2147483648 do begin n := n + 2; if n > 300 then break; i := i + 1 end; "
                 "h := -9223372036854775807; while h >= -9223372036854775807 - 1 do begin n := n + 3; "
                 "if n > 600 then break; h := h - 1 end; writeln(n); writeln(i); writeln(h) end."},
        LeanCase{"StepsAndTestsAcrossWidthsAndNames",
                 "program p; var i, n, g: int; h: lint; procedure q(var v: int); var k: int; begin k := 0; "
                 "while g < 40 do begin k := k + 2; v := v + 1 end; "
                 "while v > 30 do begin k := k + 1; g := g - 1 end; writeln(k) end; begin n := 0; "
                 "i := 2147483645; while i > 0 do begin n := n + 1; i := i + 1 end; writeln(i); "
                 "i := -3; while i < 10000000000 do begin n := n + 1; if n > 40 then break; i := i + 1 end; "
                 "i := 5; while i >= -5000000000 do begin n := n + 1; if i < -20 then break; i := i - 7 end; "
                 "h := 9223372036854775805; while h > 0 do begin n := n + 1; h := h + 1 end; "
                 "for i := 2147483640 to 2147483646 do n := n + 1; for i := -2147483643 downto -2147483647 do n := n - 1; "
                 "i := 2147483600; while i <= 2147483647 do begin n := n + 3; if n > 400 then break; i := i + 1 end; "
                 "g := 3; q(g); writeln(n); writeln(i); writeln(h); writeln(g) end."},
        LeanCase{"BranchesEndingAtTheLoopsStep",
                 "program p; var i, n, steps: int; g: lint; s: lint; procedure q(var v: lint; by: int); "
                 "begin v := v * 3 + by end; begin s := 0; "
                 "for i := 1 to 30 do if i mod 3 = 0 then s := s + i else s := s - 1; "
                 "for i := 1 to 12 do if i mod 2 = 0 then q(s, i) else s := s + 2; "
                 "for n := 1 to 40 do begin g := n; steps := 0; while g <> 1 do begin "
                 "if g mod 2 = 0 then g := g div 2 else g := 3 * g + 1; steps := steps + 1 end; s := s + steps end; "
                 "g := 20; while g > 0 do if g mod 4 = 0 then g := g - 3 else g := g - 1; "
                 "writeln(s); writeln(g) end."},
        LeanCase{"FloatSeriesWithAnIntegerTerm",
                 "program p; var k: int; sgn, s: real; begin s := 0.0; sgn := 1.0; for k := 0 to 300 do begin "
                 "s := s + sgn / (2 * k + 1); sgn := -sgn end; writeln(s * 4.0) end."},
        LeanCase{"MixedIntegerAndDoubleValues",
                 "program p; var k: int; u: uint32; g: lint; sgn, s, r: real; b: bool; begin s := 0.0; sgn := 1.0; "
                 "r := 0.0; u := 4294967290; g := 9223372036854775800; for k := 0 to 30 do begin "
                 "s := s + sgn / (2 * k + 1); sgn := 0.0 - sgn; r := r + (u + 3) * 0.5 + (g + k) / 3.0; u := u + 1; "
                 "b := k * 2 + 1 > s * 10.0; if (k * 3) mod 7 < s * 10.0 then r := r - 1.0 end; "
                 "writeln(s); writeln(r); writeln(b); writeln(u) end."},
        LeanCase{"NegatedOperandsOfEveryType",
                 "program p; var k, a: int; u: uint32; g: lint; h: ulint; r, sgn: real; begin a := -2147483647; "
                 "u := 5; g := -9223372036854775807; h := 3; r := 0.0; sgn := 1.0; for k := 1 to 12 do begin "
                 "a := -a - 1; u := -u + 7; g := -g - 1; h := -h * 3; sgn := -sgn; r := r + -sgn * -(k * 2) / 3.0 "
                 "end; writeln(a); writeln(u); writeln(g); writeln(h); writeln(r); writeln(sgn) end."},
        LeanCase{"MixedValueDividingByZeroMidLoop",
                 "program p; var k: int; s: real; begin s := 0.0; for k := 0 to 8 do "
                 "s := s + (100 div (5 - k)) * 0.5; writeln(s) end."},
        LeanCase{"SieveOfBools",
                 "program p; var f: array[0..2000] of bool; i, j, n: int; begin for i := 0 to 2000 do f[i] := true; "
                 "n := 0; for i := 2 to 2000 do if f[i] then begin n := n + 1; j := i * i; "
                 "while j <= 2000 do begin f[j] := false; j := j + i end end; writeln(n) end."},
        // Arrays of 64 elements or more live as typed runs.
        LeanCase{"ConstantsIntoElementsOfRunsOfEveryTag",
                 "program p; var a: array[0..99] of int8; b: array[0..99] of uint16; c: array[0..99] of int; "
                 "d: array[0..99] of lint; w: array[0..99] of uint32; r: array[0..99] of real; "
                 "f: array[0..99] of bool; i: int; begin for i := 0 to 99 do begin a[i] := -7; b[i] := 65000; "
                 "c[i] := -100000; d[i] := -5000000000; w[i] := 4000000000; r[i] := 0.375; f[i] := true end; "
                 "for i := 0 to 99 do if i mod 3 = 0 then begin f[i] := false; c[i] := 0 end; "
                 "writeln(a[5]); writeln(b[6]); writeln(c[7]); writeln(d[8]); writeln(w[9]); writeln(r[10]); "
                 "writeln(f[11]); writeln(f[12]); for i := 90 to 105 do f[i] := true; writeln(i) end."},
        // An element of a run copied one place up within its run, for
        // every width a run holds; the last copy runs off the run's end.
        LeanCase{"ElementsShiftedWithinRunsOfEveryWidth",
                 "program p; var a: array[0..99] of int8; b: array[0..99] of int16; c: array[0..99] of int; "
                 "d: array[0..99] of lint; r: array[0..99] of real; f: array[0..99] of bool; i, j: int; begin "
                 "for i := 0 to 99 do begin a[i] := i - 50; b[i] := i * -300; c[i] := i * -70000; "
                 "d[i] := i * -90000000000; r[i] := i * 0.5; f[i] := i mod 3 = 0 end; "
                 "for j := 60 downto 40 do begin a[j + 1] := a[j]; b[j + 1] := b[j]; c[j + 1] := c[j]; "
                 "d[j + 1] := d[j]; r[j + 1] := r[j]; f[j + 1] := f[j] end; "
                 "writeln(a[41]); writeln(a[61]); writeln(b[41]); writeln(b[61]); writeln(c[41]); writeln(c[61]); "
                 "writeln(d[41]); writeln(d[61]); writeln(r[41]); writeln(r[62]); writeln(f[41]); writeln(f[43]); "
                 "j := 98; while j < 200 do begin c[j + 1] := c[j]; j := j + 1 end; writeln(j) end."},
        // 64-bit arithmetic on a negative int and on a wide value past 32
        // bits, read from their slots; an int against constants past its
        // range.
        LeanCase{"WideArithmeticOnIntSlots",
                 "program p; var i, k: int; w, x, y, z, q, v: lint; n: int; begin w := 0; x := 0; y := 0; z := 0; "
                 "q := 5000000000; n := 0; v := 0; for i := -40 to 40 do begin k := i * 1000; w := k + 5; x := k - 7; "
                 "v := k - v div 2; "
                 "y := k mod 7; z := k div 3; q := q + k * 3; q := q - w; q := q * 1; "
                 "if k < 3000000000 then n := n + 1; if k > -3000000000 then n := n + 2; "
                 "if k < 0 then n := n + 4 end; writeln(w); writeln(x); writeln(y); writeln(z); writeln(q); "
                 "writeln(v); writeln(n) end."},
        // A case lookup missing below and above its labels' range.
        LeanCase{"CaseLookupMissingOnBothSides",
                 "program p; var i, s: int; begin s := 0; for i := -5 to 20 do case i of 0: s := s + 1; 1: s := s + 2; "
                 "2: s := s + 4; 3: s := s + 8; 4: s := s + 16; 6: s := s + 32 else s := s + 100 end; "
                 "writeln(s) end."},
        LeanCase{"ElementsReadInTheirOwnAssignment",
                 "program p; var h: array[0..99] of int; q: array[0..99] of real; x: array[1..70] of uint8; "
                 "w: array[0..99] of uint32; d: array[0..99] of lint; g: array[0..9] of lint; i, r: int; begin "
                 "r := 7; for i := 1 to 300 do begin r := (r * 31 + 11) mod 1000; h[r mod 100] := h[r mod 100] + 1; "
                 "w[r mod 100] := w[r mod 100] + 4000000000; d[i mod 100] := d[i mod 100] - 9000000000000000000; "
                 "g[r mod 10] := g[r mod 10] * 3 + i; "
                 "q[r mod 100] := q[r mod 100] * 0.5 + r; x[i mod 70 + 1] := x[i mod 70 + 1] + 200; "
                 "h[r mod 50] := h[r mod 90] + 2; h[i mod 100] := h[r mod 100] - h[i mod 100]; "
                 "g[i mod 10] := g[i mod 10] - g[r mod 10] end; "
                 "writeln(h[3]); writeln(h[77]); writeln(g[4]); writeln(q[9]); writeln(x[12]); writeln(w[11]); "
                 "writeln(d[5]); "
                 "for i := 95 to 104 do h[i] := h[i] - 1; writeln(h[99]) end."},
        LeanCase{"ElementsReadInTheirOwnAssignmentDividingByZero",
                 "program p; var h: array[0..99] of int; a: array[0..9] of int; i, z: int; begin z := 4; "
                 "for i := 1 to 8 do begin z := z - 1; a[i] := a[i] + 1; h[99 div (z + 3)] := h[99 div (z + 3)] + i "
                 "end; writeln(h[33]) end."},
        LeanCase{"ConstantsIntoSlotsAndElementsOfEveryTag",
                 "program p; var a: int8; b: uint8; c: int16; d: uint32; g: lint; r: real; t: bool; "
                 "xs: array[0..3] of real; bs: array[0..3] of bool; gs: array[0..3] of lint; i: int; begin "
                 "for i := 0 to 3 do begin a := -5; b := 200; c := -300; d := 4000000000; g := -5000000000; "
                 "r := -2.25; t := false; xs[i] := 0.125; bs[i] := true; gs[i] := 7 end; "
                 "writeln(a); writeln(b); writeln(c); writeln(d); writeln(g); writeln(r); writeln(t); "
                 "writeln(xs[2]); writeln(bs[1]); writeln(gs[3]) end."},
        LeanCase{"RecordsInArrays",
                 "program p; type Body = record x, v: real; n: int; end; var b: array[1..8] of Body; i, k: int; "
                 "e: real; begin for i := 1 to 8 do begin b[i].x := i * 0.5; b[i].v := 0.0; b[i].n := i end; "
                 "for k := 1 to 40 do for i := 1 to 8 do begin b[i].v := b[i].v - b[i].x * 0.01; "
                 "b[i].x := b[i].x + b[i].v; b[i].n := b[i].n + k mod 3 end; e := 0.0; "
                 "for i := 1 to 8 do e := e + b[i].x + b[i].n; writeln(e) end."},
        LeanCase{"NBodyPairs",
                 "program p; var x, y, vx, vy: array[0..3] of real; i, j, s: int; dx, dy, d, e: real; begin "
                 "for i := 0 to 3 do begin x[i] := i * 1.5; y[i] := 3 - i; vx[i] := 0.0; vy[i] := 0.1 * i end; "
                 "for s := 1 to 20 do begin for i := 0 to 2 do for j := i + 1 to 3 do begin "
                 "dx := x[i] - x[j]; dy := y[i] - y[j]; d := Root(dx * dx + dy * dy + 0.01); d := 0.01 / (d * d * d); "
                 "vx[i] := vx[i] - dx * d; vy[i] := vy[i] - dy * d; vx[j] := vx[j] + dx * d; vy[j] := vy[j] + dy * d "
                 "end; for i := 0 to 3 do begin x[i] := x[i] + 0.01 * vx[i]; y[i] := y[i] + 0.01 * vy[i] end end; "
                 "e := 0.0; for i := 0 to 3 do e := e + vx[i] * vx[i] + vy[i] * vy[i]; writeln(e) end."},
        LeanCase{"SpectralNorm",
                 "program p; var u, v, t: array[0..7] of real; i, j, k: int; vbv, vv: real; "
                 "function a(r, c: int): real; begin Result := 1.0 / ((r + c) * (r + c + 1) div 2 + r + 1) end; "
                 "begin for i := 0 to 7 do u[i] := 1.0; for k := 1 to 4 do begin "
                 "for i := 0 to 7 do begin t[i] := 0.0; for j := 0 to 7 do t[i] := t[i] + a(i, j) * u[j] end; "
                 "for i := 0 to 7 do begin v[i] := 0.0; for j := 0 to 7 do v[i] := v[i] + a(j, i) * t[j] end; "
                 "for i := 0 to 7 do u[i] := v[i] end; vbv := 0.0; vv := 0.0; "
                 "for i := 0 to 7 do begin vbv := vbv + u[i] * v[i]; vv := vv + v[i] * v[i] end; "
                 "writeln(Root(vbv / vv)) end."},
        LeanCase{"FannkuchOfFive",
                 "program p; var perm, count, q: array[0..4] of int; n, i, j, r, flips, most, t, k, sum, sign: int; "
                 "done: bool; begin n := 5; for i := 0 to n - 1 do perm[i] := i; r := n; most := 0; sum := 0; "
                 "sign := 1; done := false; while not done do begin while r <> 1 do begin count[r - 1] := r; "
                 "r := r - 1 end; for i := 0 to n - 1 do q[i] := perm[i]; flips := 0; k := q[0]; "
                 "while k <> 0 do begin i := 0; j := k; while i < j do begin t := q[i]; q[i] := q[j]; q[j] := t; "
                 "i := i + 1; j := j - 1 end; flips := flips + 1; k := q[0] end; if flips > most then most := flips; "
                 "sum := sum + sign * flips; sign := -sign; r := 1; k := 0; while (r < n) and (k = 0) do begin "
                 "t := perm[0]; for i := 0 to r - 1 do perm[i] := perm[i + 1]; perm[r] := t; "
                 "count[r] := count[r] - 1; if count[r] > 0 then k := 1 else r := r + 1 end; "
                 "if r = n then done := true end; writeln(sum); writeln(most) end."},
        LeanCase{"MandelbrotCount",
                 "program p; var x, y, i, n: int; cr, ci, zr, zi, t: real; begin n := 0; for y := 0 to 11 do "
                 "for x := 0 to 11 do begin cr := 2.0 * x / 12 - 1.5; ci := 2.0 * y / 12 - 1.0; zr := 0.0; zi := 0.0; "
                 "i := 0; while (i < 30) and (zr * zr + zi * zi <= 4.0) do begin t := zr * zr - zi * zi + cr; "
                 "zi := 2.0 * zr * zi + ci; zr := t; i := i + 1 end; if i = 30 then n := n + 1 end; writeln(n) end."},
        // Tests of two truths joined by and or or, each side branching on
        // its own where the second cannot fail; NaNs and infinities among
        // them.
        LeanCase{"TruthsJoinedInTests",
                 "program p; var a: array[0..9] of int; i, k, s: int; r, z, w: real; f: bool; begin "
                 "for i := 0 to 9 do a[i] := i * 3 - 4; s := 0; r := 0.0; z := 0.0; w := 0.0; f := false; "
                 "for i := 0 to 20 do begin if (i > 3) and (i < 12) then s := s + 1; "
                 "if (i < 2) or (i * 2 > 30) then s := s + 100; if (i mod 3 = 0) and (r < 4.5) then s := s + 7; "
                 "if (s > 50) or f then s := s + 1000; "
                 "if (a[i mod 10] > 2) and (i * 0.5 > r) then r := r + 0.75 else r := r - 0.25; "
                 "if f or (z / w <= 4.0) then s := s - 1; if (z / w <> 1.0) and (1.0 / w > 1.0e300) then s := s + 3; "
                 "f := i > 15 end; k := 0; repeat k := k + 1; r := r + 0.5 until (k > 6) and (r > 2.0); "
                 "while (k < 50) and (r * r < 1.0e6) do begin r := r * 3.0; k := k + 1 end; "
                 "while (k > 100) or (k < 70) do k := k + 1; writeln(s); writeln(r); writeln(k) end."},
        // The second side of a join read past its array's bound, or
        // dividing by zero, where the first side alone decides: the steps
        // read it all the same and report it.
        LeanCase{"JoinedTestReadingPastTheBound",
                 "program p; var a: array[0..9] of int; i, s: int; begin for i := 0 to 9 do a[i] := i + 1; "
                 "s := 0; i := 0; while (i < 10) and (a[i] > 0) do begin s := s + a[i]; i := i + 1 end; "
                 "writeln(s) end."},
        LeanCase{"JoinedTestDividingByZero",
                 "program p; var k, s: int; begin s := 0; for k := 0 to 9 do "
                 "if (k = 4) or (100 div (4 - k) > 30) then s := s + k; writeln(s) end."},
        LeanCase{"DoublesOverflowingIntoInfinitiesAndNaNs",
                 "program p; var k: int; g: lint; x, y, z, n, m: real; begin x := 1.0e300; y := -0.0; z := 0.0; "
                 "g := 9223372036854775807; m := 0.0; for k := 1 to 40 do begin x := x * 1.0e5; y := y * -2.0; "
                 "z := x - x; n := g + k * 0.5; m := m - x / 0.0; g := g - 1 end; "
                 "writeln(x); writeln(y); writeln(z); writeln(n); writeln(m) end."},
        // An integer computed as the right operand of double arithmetic,
        // widened by that operation: each operator, its left operand in a
        // register or a slot, its result kept or stored, dividing by zero.
        LeanCase{"IntegersWidenedByTheDoubleArithmeticTakingThem",
                 "program p; var k: int; g: lint; s, t, w, z, q: real; begin s := 0.0; t := 1.0; w := 1.0; "
                 "z := 0.0; q := 0.0; g := 9223372036854775000; for k := -20 to 20 do begin "
                 "s := s + (k * 3 - 1); w := w / (k * 2); z := (s - (g + k)) * 0.5 + z; "
                 "q := q + (1.5 * s) * (k - 3); t := 2.0 * t / (k mod 5 + 1); q := q - (g - k); "
                 "z := z * (k + 21); s := 0.5 * s + (k - 1); w := (w - (k * 7)) * 0.25 + (z / (k + 3)) "
                 "end; writeln(s); writeln(t); writeln(w); writeln(z); writeln(q) end."},
        // The same at the ends of the integer types: an int32 wrapping
        // negative, an int64 wrapping positive and too wide for a double,
        // a uint32 wrapping; products overflowing into infinities and NaNs.
        LeanCase{"WidenedIntegersAtTheEndsOfTheirTypes",
                 "program p; var k, a: int; g: lint; u: uint32; s, t, w, v: real; begin a := 2147483600; "
                 "g := -9223372036854775807; u := 4294967290; s := 0.0; t := 0.0; v := 0.0; w := 1.0e300; "
                 "for k := 1 to 60 do begin s := s + (a + k); t := t - (g - k); w := w * (k - 30); "
                 "v := v - (u + k); s := s / (a + 48 - k) end; writeln(s); writeln(t); writeln(w); writeln(v) end."},
        // Double comparisons that branch, against a register, a constant
        // or a slot, on either truth: NaNs and infinities compare false
        // but for <>, and equality is the approximate one.
        LeanCase{"DoubleComparisonsBranchingOnNaNsAndInfinities",
                 "program p; var k, n, j: int; z, w, x: real; begin n := 0; x := 0.0; for k := 0 to 23 do begin "
                 "if k mod 4 = 0 then z := 0.0 / x else if k mod 4 = 1 then z := 1.0 / x "
                 "else if k mod 4 = 2 then z := -1.0 / x else z := k * 0.5; w := (k mod 3) * 2.0 - 1.0; "
                 "if z < w then n := n + 1; if z > 1.0 then n := n + 2; if z <= w * 2.0 then n := n + 4; "
                 "if z >= -1.0 then n := n + 8; if z = w then n := n + 16; if z <> 3.0 then n := n + 32; "
                 "if not (z > w) then n := n + 64; if (z < 5.0) or (z = w + 0.0000000001) then n := n + 128; "
                 "for j := 1 to 8 do if (z < 100.0) and (z > -100.0) then z := z * 2.0 + 1.0 else n := n + 256 "
                 "end; writeln(n) end."},
        // Negations reading their slot, storing into it or both, at the
        // ends of every width, on elements of arrays and runs.
        LeanCase{"NegatedSlotsStoredOfEveryType",
                 "program p; var k, a: int; b: int8; u: uint32; g, w: lint; h: ulint; r, z: real; begin "
                 "a := -2147483647 - 1; b := -127; u := 7; g := -9223372036854775807 - 1; h := 5; r := -0.0; "
                 "z := 0.0; z := z / z; w := 0; for k := 1 to 40 do begin a := -a; b := -k; u := -u; g := -g; "
                 "h := -h; r := -r; z := -z; a := a + -k; g := -(g + k); r := -(r * 2.0); w := w * 3 + a; "
                 "w := -w end; writeln(a); writeln(b); writeln(u); writeln(g); writeln(h); writeln(r); writeln(z); "
                 "writeln(w) end."},
        LeanCase{"NegatedElementsStored",
                 "program p; var xs: array[0..99] of real; ys: array[0..3] of int; i, k: int; begin "
                 "for i := 0 to 99 do xs[i] := i * 0.5; for i := 0 to 3 do ys[i] := i - 2; for k := 1 to 40 do "
                 "begin xs[k] := -xs[k]; ys[k mod 4] := -ys[k mod 4]; xs[k + 1] := -(xs[k] * 2.0) end; "
                 "writeln(xs[3]); writeln(xs[41]); writeln(ys[1]) end."},
        // Doubles read from elements of runs at indices of every form (a
        // wide slot's, a constant, a computed one) and taken at once by the
        // double arithmetic after them.
        LeanCase{"DoubleElementsOfRunsTakenAtOnce",
                 "program p; var a: array[0..99] of real; g: lint; i, k: int; s, t: real; begin "
                 "for i := 0 to 99 do a[i] := i * 0.25; s := 0.0; t := 1.0; g := 3; for k := 0 to 40 do begin "
                 "s := s + a[g] * 1.5 - a[7] / 2.0; t := t * 0.5 + a[(k * 7) mod 90] * a[k + 1]; "
                 "a[g + 1] := s * 0.5 - t; g := g + 2 end; writeln(s); writeln(t); writeln(a[50]) end."},
        // Truths of double comparisons stored into bools, each pass's own
        // read back at once.
        LeanCase{"DoubleTruthsStoredAndReadBack",
                 "program p; var k, n: int; s, y: real; b, c: bool; begin n := 0; s := 0.0; y := 0.0; "
                 "for k := 0 to 30 do begin s := s + 0.37; b := k * 2 + 1 > s * 10.0; c := s * s <= y - 1.0; "
                 "if b then n := n + 1; if c then n := n + 100; y := y + 0.5 end; writeln(n); writeln(b); "
                 "writeln(c) end."},
        // Negated doubles kept in their registers while the other operand
        // is computed.
        LeanCase{"NegatedDoublesKeptForTheNextOperand",
                 "program p; var k: int; x, y, s: real; begin s := 0.0; x := 0.5; y := -1.25; for k := 1 to 30 do "
                 "begin s := s + -(x * 2.0) * (y + k); x := x + 0.125; s := -(s * 0.5) / (-y - k) end; "
                 "writeln(s); writeln(x) end."},
        LeanCase{"MatrixMultiply",
                 "program p; var a, b, c: array[0..35] of lint; i, j, k: int; s: lint; begin "
                 "for i := 0 to 35 do begin a[i] := i mod 7 - 3; b[i] := i div 5 + 1 end; "
                 "for i := 0 to 5 do for j := 0 to 5 do begin s := 0; for k := 0 to 5 do "
                 "s := s + a[i * 6 + k] * b[k * 6 + j]; c[i * 6 + j] := s end; s := 0; "
                 "for i := 0 to 35 do s := s * 3 + c[i]; writeln(s) end."},
        LeanCase{"QuicksortOverAnArray",
                 "program p; var a, los, his: array[0..63] of int; sp, lo, hi, l, m, pv, i, x: int; ok: bool; "
                 "procedure swap(var u, w: int); var t: int; begin t := u; u := w; w := t end; "
                 "begin x := 12345; for i := 0 to 63 do begin x := (x * 1103 + 12345) mod 65536; a[i] := x end; "
                 "sp := 1; los[0] := 0; his[0] := 63; while sp > 0 do begin sp := sp - 1; lo := los[sp]; "
                 "hi := his[sp]; l := lo; m := hi; pv := a[(lo + hi) div 2]; "
                 "repeat while a[l] < pv do l := l + 1; while a[m] > pv do m := m - 1; if l <= m then begin "
                 "swap(a[l], a[m]); l := l + 1; m := m - 1 end until l > m; "
                 "if lo < m then begin los[sp] := lo; his[sp] := m; sp := sp + 1 end; "
                 "if l < hi then begin los[sp] := l; his[sp] := hi; sp := sp + 1 end end; "
                 "ok := true; for i := 1 to 63 do if a[i - 1] > a[i] then ok := false; "
                 "writeln(ok); writeln(a[0]); writeln(a[63]) end."},
        LeanCase{"StringBuilding",
                 "program p; var s, t: string; i: int; begin s := ''; t := 'x'; for i := 1 to 30 do begin "
                 "if i mod 3 = 0 then s := s + t else s := s + 'ab'; t := t + 'y' end; writeln(s); writeln(t) end."},
        LeanCase{"TextsAppendedToThemselves",
                 "program p; var s, t, u: string; w: array[1..3] of string; i, k: int; "
                 "procedure mark(var x: string); begin x := x + '!' end; begin s := ''; t := ''; u := 'q'; "
                 "w[1] := 'a'; w[2] := 'bc'; w[3] := ''; for i := 1 to 9 do begin k := i mod 3 + 1; "
                 "s := s + w[k] + ','; if i mod 4 = 0 then t := s; if i mod 3 = 0 then u := u + s + u; "
                 "w[k] := w[k] + t + 'z'; if i = 5 then mark(s) end; writeln(s); writeln(t); writeln(u); "
                 "writeln(w[1]); writeln(w[2]); writeln(w[3]) end."},
        LeanCase{"CasesOfManyLabels",
                 "program p; var i, k, s: int; g: lint; begin s := 0; g := 3; for i := 1 to 40 do begin "
                 "k := (i * 7) mod 11 + 1; case k of 1: s := s + 1; 2: s := s - 3; 3: s := s * 2; 4: s := s + 5; "
                 "6: k := 0; 7: s := s + k; 9: s := s div 2; 10: s := s + 9 else s := s + 100 end; "
                 "case g of 3: g := 5; 5: g := 9; 9: g := 1000000000000; 1000000000000: g := 3 end; "
                 "case k + 0 of 0: s := s + 1; 1: s := s + 2; 2: s := s + 3; 3: s := s + 4 end; "
                 "case i of 1: s := s + 1; 100: s := s + 2; 1000: s := s + 3; 10000: s := s + 4 end end; "
                 "writeln(s); writeln(g); writeln(k) end."},
        LeanCase{"EqualityOfSlotsAndConstants",
                 "program p; var a, b, t, i, j, s: int; n: lint; k: int8; u: uint8; w: bool; c: array[1..4] of int16; "
                 "begin s := 0; for i := 1 to 40 do begin a := i * 7 + 3; b := i * 11 + 5; "
                 "while b <> 0 do begin t := a mod b; a := b; b := t end; s := s + a end; "
                 "n := 27; while n <> 1 do begin if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1; s := s + 1 end; "
                 "k := -5; u := 250; w := false; for i := 1 to 4 do c[i] := i - 2; "
                 "for i := 1 to 12 do begin k := k + 1; u := u + 1; if i mod 2 = 0 then w := true else w := false; j := i mod 4 + 1; "
                 "if k = 0 then s := s + 100; if u = 2 then s := s + 1000; if w = true then s := s + 3; "
                 "if c[j] <> 0 then s := s + c[j]; if a = i then s := s - 1 end; "
                 "writeln(s); writeln(n); writeln(k); writeln(u) end."},
        LeanCase{"EqualityOfOtherTagsAndReals",
                 "program p; var i, s: int; n: lint; r: real; begin s := 0; n := 0; r := 0.0; "
                 "for i := 1 to 20 do begin n := n + 2; if n = i + 10 then s := s + 7; r := r + 0.1; "
                 "if r = 1.0 then s := s + 100; if r <> 2.0 then s := s + 1 end; writeln(s) end."},
        // The compare converts the right side to the left's type: low bits
        // of a wider right slot, the extension of a narrower one.
        LeanCase{"EqualityOfSlotsOfOtherWidths",
                 "program p; var r, c, i: int; n: lint; u: uint32; q: ulint; h: int16; k: int8; begin "
                 "n := 4294967301; q := 0; q := q - 1; h := -1; k := 3; c := 0; u := 4294967290; r := 0; "
                 "for i := 1 to 12 do begin if r = n then c := c + 100; if u = h then c := c + 1000; "
                 "if u = q then c := c + 10000; if n = r then c := c + 7; if r = k then c := c + 3; "
                 "r := r + 1; u := u + 1 end; writeln(c); writeln(r); writeln(u) end."},
        LeanCase{"WideOperationsOnNarrowerSlots",
                 "program p; var g, h: lint; u: uint32; i, n: int; w: ulint; r: real; begin g := 0; h := 0; "
                 "u := 4000000000; n := -7; w := 5; r := 0.5; for i := 1 to 10 do begin g := g + u; h := h * 3 - n; "
                 "w := w + u; g := g - i; u := u + 7; n := n - i; r := r * r + r end; writeln(g); writeln(h); "
                 "writeln(w); writeln(u); writeln(r) end."},
        // Each kind of slot read by a wide operation on either side, at
        // the values its extension decides: an int32 below zero, a uint32
        // past 2^31, the ends of int64 and uint64; also compared and
        // negated where they are read.
        LeanCase{"WideOperationsReadingSlotsOfEachKind",
                 "program p; var n: int; u: uint32; g, a, b: lint; h, c, d: ulint; i, s: int; begin "
                 "n := -2147483647 - 1; u := 4294967295; g := -9223372036854775807 - 1; h := 0; h := h - 1; "
                 "a := 0; b := 0; c := 0; d := 1; s := 0; for i := 1 to 9 do begin a := n + a; b := b - n; "
                 "a := u + a; b := b xor u; c := u + c; d := d * u; c := h xor c; d := d + h; a := g xor a; "
                 "b := b - g; c := c + n; if n < a then s := s + 1; if b > u then s := s + 2; if u < c then "
                 "s := s + 4; if g < b then s := s + 8; a := a + -n; n := n + 99999999; u := u - 99999999; "
                 "g := g + 3; h := h - 5 end; writeln(a); writeln(b); writeln(c); writeln(d); writeln(s) end."},
        LeanCase{"AddsWrappingAtTheirWidths",
                 "program p; var i, a, c: int; u: uint32; g: lint; h: ulint; begin a := 2147483640; u := 5; "
                 "g := 9223372036854775800; h := 3; for i := 1 to 12 do begin a := a + 1; u := u - 1; g := g + 1; "
                 "if i > 10 then c := c + 2; "
                 "h := h - 1; a := a + 4294967296; u := u + 4294967295 end; writeln(a); writeln(u); writeln(g); "
                 "writeln(h) end."},
        LeanCase{"ArraysOfTwoFramesInARecursiveRoutine",
                 "program p; var g: array[0..3] of int; k: int; procedure again(d: int); forward; "
                 "procedure f(d: int); var l: array[0..3] of int; i: int; begin for i := 0 to 3 do begin "
                 "l[i] := g[i] + d; g[i] := l[i] * 2 + g[3 - i] end; if d > 0 then again(d - 1) end; "
                 "procedure again(d: int); begin f(d) end; begin for k := 0 to 3 do g[k] := k; f(3); "
                 "writeln(g[0]); writeln(g[3]) end."},
        LeanCase{"DoublesAddedIntoThemselves",
                 "program p; var d: array[0..5] of real; i: int; s, t, u: real; "
                 "function h(x: real): real; begin Result := x * 0.5 end; begin t := 1.0; u := 0.25; s := 0.0; "
                 "for i := 0 to 5 do d[i] := i * 1.5; for i := 0 to 6 do begin s := s + d[5 - i] * t; "
                 "t := u + t; u := u - t * 0.125; s := s * 2.0 + s; t := t - h(s) * 0.001; "
                 "u := u + d[i] end; writeln(s); writeln(t); writeln(u) end."},
        LeanCase{"ElementLoadsOfEveryKindPastTheHighBound",
                 "program p; var a: array[0..5] of int; b: array[0..5] of lint; d: array[0..5] of real; i: int; "
                 "s: lint; x: real; begin for i := 0 to 5 do begin a[i] := i; b[i] := i * 1000000000000; "
                 "d[i] := i * 0.5 end; s := 0; x := 0.0; for i := 0 to 6 do begin "
                 "s := s + a[i + 0] * 2 + b[5 - i] div 3; x := x + d[i - 1 + 1] * s end; writeln(s); writeln(x) end."},
        LeanCase{"EqualityReadingPastTheHighBound",
                 "program p; var a: array[1..4] of int; after, j, s: int; begin after := 5; s := 0; "
                 "for j := 1 to 4 do a[j] := j * 3; j := 1; while a[j] <> after do begin s := s + a[j]; "
                 "j := j + 1 end; writeln(s) end."},
        LeanCase{"ComputedIndices",
                 "program p; var a, b: array[0..35] of lint; c: array[1..8] of int16; i, j, k: int; g: lint; "
                 "w: uint32; s: lint; moving: bool; begin for i := 0 to 35 do begin a[(i * 7) mod 36] := i - 9; "
                 "b[35 - i] := i * i end; g := 2; w := 1; s := 0; for i := 0 to 5 do for j := 0 to 5 do "
                 "for k := 0 to 5 do s := s + a[i * 6 + k] * b[k * 6 + j]; for i := 1 to 33 do begin "
                 "s := s + a[g + i - 1] - b[w * 2 + 1]; c[i mod 8 + 1] := c[(i + 3) mod 8 + 1] + i end; "
                 "for i := 1 to 35 do begin g := a[i]; j := i - 1; moving := true; while moving do "
                 "if j < 0 then moving := false else if a[j] <= g then moving := false "
                 "else begin a[j + 1] := a[j]; j := j - 1 end; a[j + 1] := g end; "
                 "writeln(s); writeln(a[0]); writeln(a[35]); writeln(c[3]) end."},
        LeanCase{"ComputedIndexPastTheHighBound",
                 "program p; var a: array[1..4] of int; after, i, s: int; begin after := 7; s := 0; "
                 "for i := 1 to 6 do begin a[i - 1 + 1] := i * 2; s := s + a[i + 0 - 0] end; writeln(s) end."},
        LeanCase{"ComputedIndexBelowTheLowBound",
                 "program p; var before: int; a: array[2..9] of int; i, s: int; begin before := 5; s := 0; "
                 "for i := 9 downto 0 do begin s := s + a[i * 2 - 9]; a[i - 1] := s end; writeln(s) end."},
        LeanCase{"ComputedIndexDividingByZero",
                 "program p; var a: array[-10..10] of int; i, s: int; begin s := 0; "
                 "for i := 1 to 8 do s := s + a[9 div (5 - i)] + i; writeln(s) end."},
        LeanCase{"ComputedIndexOfWideValues",
                 "program p; var a: array[0..9] of int; g: lint; h: uint32; i, s: int; begin g := 4294967296; "
                 "h := 4294967295; s := 0; for i := 0 to 9 do begin a[g + i - 4294967296] := i; "
                 "s := s + a[(h + i + 1) mod 10] end; for i := 1 to 3 do s := s + a[g * i + 2]; writeln(s) end."},
        LeanCase{"NegatedTruths",
                 "program p; var f: array[0..20] of bool; done, t: bool; i, k, s: int; begin s := 0; "
                 "for i := 0 to 20 do if i mod 3 = 0 then f[i] := true else f[i] := false; done := false; k := 0; "
                 "while not done do begin k := k + 1; if not f[k] then s := s + k; if not f[k * 2 - 1] then s := s - 1; "
                 "t := f[k]; if not t then s := s * 2; if k = 10 then done := true end; writeln(s); writeln(k) end."},
        LeanCase{"FieldsOfRecordElements",
                 "program p; type Pt = record x, y: int; r: real; n: lint; end; var before: int; q: array[1..6] of Pt; "
                 "after, i, j, s: int; begin before := 3; after := 4; for i := 1 to 6 do begin q[i].x := i; q[i].y := -i; "
                 "q[i].r := i * 0.5; q[i].n := i * 1000000000 end; s := 0; for j := 1 to 5 do for i := 1 to 6 do begin "
                 "q[i].x := q[i].x + q[i].y * j; q[i].r := q[i].r + q[i].x; if q[i].x < 0 then q[i].y := -q[i].y; "
                 "q[i].n := q[i].n * 3 + q[(i mod 6) + 1].x; s := s + q[7 - i].x end; writeln(s); writeln(q[2].r); "
                 "writeln(q[5].n); i := 7; while i > 0 do begin s := s + q[i].y; i := i - 1 end; writeln(s); "
                 "writeln(after) end."},
        LeanCase{"JoinedTruths",
                 "program p; var i, k, s: int; g: lint; r: real; t: bool; begin s := 0; g := 5; r := 0.5; t := true; "
                 "for i := 1 to 30 do begin if (i < 10) or (r > 3.0) then s := s + 1; "
                 "if (i mod 3 < 1) and (g < 40) and (r < 100.0) then s := s + 2; "
                 "if ((i > 5) and (i < 20)) or ((g >= 7) and (i > 25)) then s := s + 4; r := r * 1.2; g := g + 1 end; "
                 "k := 0; while (k < 8) and (100 div (5 - k) > -200) do k := k + 1; writeln(s); writeln(k) end."},
        LeanCase{"ElementsAfterACallResult",
                 "program p; var a: array[1..4] of int; b: array[0..9] of real; after, i, s: int; r: real; "
                 "function f(x: int): int; begin Result := x * 3 end; function g(x: int): real; begin Result := x * 0.5 end; "
                 "begin after := 9; s := 0; r := 0.0; for i := 1 to 4 do a[i] := i; for i := 0 to 9 do b[i] := i; "
                 "for i := 0 to 9 do r := r + g(i) * b[9 - i]; for i := 1 to 6 do s := s + f(i) * a[i]; "
                 "writeln(r); writeln(s); writeln(after) end."},
        LeanCase{"VarArrayParameters",
                 "program p; type Pt = record x: int; r: real; end; var u, v: array[0..7] of real; "
                 "q: array[1..4] of Pt; after, m, k: int; total: real; "
                 "procedure mult(var src: array[0..7] of real; var dst: array[0..7] of real; f: real); "
                 "var i, j: int; s: real; begin for i := 0 to 7 do begin s := 0.0; "
                 "for j := 0 to 7 do s := s + src[j] * (i + j + f); dst[i] := s / 64.0 end end; "
                 "procedure pass(var w: array[0..7] of real; var z: array[0..7] of real); "
                 "begin mult(w, z, 0.5); mult(z, z, 1.0) end; "
                 "procedure bump(var e: array[1..4] of Pt; n: int); var i: int; begin for i := 1 to 4 do begin "
                 "e[i].x := e[i].x + n * i; e[i].r := e[i].r + e[i].x; e[5 - i].r := e[5 - i].r * 0.5 end end; "
                 "begin after := 3; for m := 0 to 7 do u[m] := m * 0.25; for k := 1 to 3 do begin mult(u, v, k); "
                 "pass(v, u) end; for k := 1 to 5 do bump(q, k); total := 0.0; "
                 "for m := 0 to 7 do total := total + u[m] + v[m]; "
                 "writeln(total); writeln(q[3].x); writeln(q[4].r); writeln(after) end."},
        LeanCase{"VarArrayParameterReadPastItsBound",
                 "program p; var a: array[0..5] of int; after, s, i: int; "
                 "procedure sum(var x: array[0..5] of int; n: int); var j: int; begin "
                 "for j := 0 to n do s := s + x[j] end; "
                 "begin after := 77; for i := 0 to 5 do a[i] := i * 2; s := 0; sum(a, 5); writeln(s); "
                 "sum(a, 7); writeln(s); writeln(after) end."},
        LeanCase{"VarArrayParameterWrittenPastItsBound",
                 "program p; var a: array[0..5] of int; after, s, i: int; "
                 "procedure fill(var x: array[0..5] of int; n: int); var j: int; begin "
                 "for j := 0 to n do x[j] := j * 3 end; "
                 "begin after := 77; fill(a, 5); s := a[5]; writeln(s); fill(a, 6); writeln(after) end."},
        LeanCase{"VarArrayParameterBelowItsLowBound",
                 "program p; var before: int; a: array[1..6] of int; s, i, last: int; "
                 "procedure down(var x: array[1..6] of int); var j: int; begin j := 4; "
                 "while j > last do begin s := s + x[j]; x[j + 1] := s; j := j - 1 end end; "
                 "begin before := 5; last := 0 - 3; for i := 1 to 6 do a[i] := i; s := 0; down(a); writeln(s) end."},
        LeanCase{"NarrowIntegersIntoWideOperations",
                 "program p; var a: array[0..9] of lint; i, j, k, m: int; g: lint; r: real; "
                 "function f(x, y: int): real; begin Result := 1.0 / ((x + y) * (x + y + 1) div 2 + x + 1) end; "
                 "begin g := 0; r := 0.0; for i := 0 to 9 do a[i] := i * 3 - 5; "
                 "for i := 1 to 30 do begin j := i * 100000; g := g + j * j + 2147483647; k := j * j; "
                 "g := g + (i + j) * (i - j + 1) div 3 + a[i mod 10]; "
                 "if (i + j) * 1000 > 2147483648 then g := g + 1; m := i + 2; "
                 "r := r + f(i, m); r := r + (i * i + 1) / 7 end; "
                 "writeln(g); writeln(r); writeln(k) end."},
        LeanCase{"WideOperationDividingByZeroMidLoop",
                 "program p; var i, s: int; g: lint; begin g := 0; s := 0; "
                 "for i := 1 to 9 do begin g := g + 4294967296 div (i - 5) + i * 3; s := s + 1 end; "
                 "writeln(g); writeln(s) end."},
        LeanCase{"ProcedureCallsInsideLoops",
                 "program p; var col: array[0..7] of bool; a: array[0..9] of int; i, s, n, after: int; "
                 "procedure Bump(var v: int; by: int); begin v := v + by end; "
                 "procedure Place(row: int); forward; "
                 "procedure Probe(row: int); var c: int; begin if row = 4 then n := n + 1 else for c := 0 to 3 do "
                 "if not col[c] then begin col[c] := true; Place(row + 1); col[c] := false end end; "
                 "procedure Place(row: int); begin Probe(row) end; procedure Tick; begin s := s * 3 mod 1000 end; "
                 "begin after := 5; s := 1; for i := 1 to 30 do begin Bump(s, i * 2 - 1); Bump(a[i mod 10], s mod 7) end; "
                 "for i := 1 to 6 do Tick(); "
                 "n := 0; for i := 1 to 3 do Place(i - 1); writeln(s); writeln(a[3]); writeln(n); writeln(after) end."},
        LeanCase{"ProcedureFailingInsideALoop",
                 "program p; var i, s, after: int; procedure D(x: int); begin s := s + 100 div (5 - x) end; "
                 "begin after := 7; s := 0; for i := 1 to 8 do D(i); writeln(s); writeln(after) end."},
        LeanCase{"ProcedureFailingInsideANestedLoop",
                 "program p; var a: array[0..5] of int; i, s, after: int; procedure D(x: int); begin s := s + a[x] + x end; "
                 "procedure E(x: int); var j: int; begin for j := 1 to 2 do D(x + j) end; "
                 "begin after := 7; s := 0; for i := 1 to 8 do E(i); writeln(s); writeln(after) end."},
        LeanCase{"RecursionThroughLoopsPastTheirDepth",
                 "program p; var s, after: int; procedure Q(d: int); forward; procedure R(d: int); var k: int; begin "
                 "for k := 1 to 2 do begin s := s + k; if (d < 80) and (k = 2) then Q(d + 1) end end; "
                 "procedure Q(d: int); begin R(d) end; "
                 "begin after := 3; s := 0; R(0); writeln(s); writeln(after) end."},
        LeanCase{"NegatedElementsJoined",
                 "program p; var col, d1, d2: array[0..15] of bool; i, c, s, y: int; a: array[0..9] of int; begin "
                 "s := 0; y := 65536; for i := 0 to 15 do begin if i mod 3 = 0 then col[i] := true else col[i] := false; "
                 "if i mod 4 = 1 then d1[i] := true else d1[i] := false; d2[i] := false end; for i := 0 to 9 do a[i] := i; "
                 "for i := 0 to 5 do for c := 0 to 7 do if not col[c] and not d1[i + c] and not d2[i - c + 8] "
                 "then s := s + c * i + a[(c * y * y + 3) mod 7] else s := s - 1; writeln(s); "
                 "for i := 0 to 7 do if not col[i] or not d2[i * 3 - 2] then s := s + 1; writeln(s) end."},
        LeanCase{"NegatedElementPastTheHighBound",
                 "program p; var col, d: array[0..15] of bool; i, c, s: int; begin s := 0; "
                 "for i := 0 to 5 do for c := 0 to 7 do if not col[c] and not d[i + c + 3] then s := s + 1; "
                 "writeln(s) end."},
        LeanCase{"VarScalarParameters",
                 "program p; type Pt = record x: int; r: real; end; var s, i, after: int; g: lint; q: Pt; "
                 "a: array[0..4] of int; t: string; "
                 "procedure Acc(var v: int; n: int); var k: int; begin for k := 1 to n do v := v + k * 2 end; "
                 "procedure Twice(var v: int); var k: int; begin for k := 1 to 3 do begin v := v + s; s := s + 1 end end; "
                 "procedure Wrap(var v: int; var w: lint; var r: real); begin v := v * 1000000; w := w * v + 7; "
                 "r := r * 0.5 + v; v := v - 1 end; "
                 "procedure Name(var u: string; n: int); begin u := u + 'x'; n := n + 1 end; "
                 "begin after := 9; s := 1; g := 3; t := ''; for i := 1 to 4 do Acc(s, i); Twice(s); "
                 "for i := 0 to 4 do begin a[i] := i; Acc(a[i], i + 1); Wrap(a[i], g, q.r); Wrap(q.x, g, q.r); "
                 "Name(t, i) end; "
                 "writeln(s); writeln(a[3]); writeln(g); writeln(q.x); writeln(q.r); writeln(t); writeln(after) end."},
        // Routines of level 1 and 2 calling each other: every REF of an
        // outer level finds the innermost frame of that level, also after a
        // deeper frame of the same level returned and a new frame (Peek's)
        // took its place on the stack.
        LeanCase{"NestedRoutinesRecursingThroughLevels",
                 "program p; var g, after: int; procedure Outer(n: int); var o: int; a: array[0..3] of int; "
                 "procedure Peek(k: int); var w: array[0..9] of int; begin w[0] := k; g := g + o * 3 + a[1] + w[0] end; "
                 "procedure Inner(k: int); var i: int; begin for i := 0 to 3 do begin a[i] := a[i] + k + o; "
                 "g := g + a[i] * (i + 1); o := o + 1 end; if k > 0 then Outer(k - 1); Peek(k); "
                 "g := g + o * 7 + a[k mod 4] end; "
                 "begin o := n * 10; Inner(n); g := g * 3 mod 1000003 + o end; "
                 "begin after := 4; g := 0; Outer(5); writeln(g); writeln(after) end."},
        // A call's pushes from var parameters: the collapsing REF passes the
        // caller's pointer on (v), a value or n - 1 read through one is its
        // target's (Add(v, n), Add(v - 1, v)), not the pointer.
        // A call's pushes from var parameters: the collapsing REF passes the
        // caller's pointer on (v), a value or v - 1 read through one is its
        // target's (Plus(v, n), Plus(v - 1, 5)), not the pointer.
        LeanCase{"CallPushesThroughVarParameters",
                 "program p; var s: int; w: lint; function Plus(a, b: int): int; begin Result := a + b end; "
                 "procedure Tally(var v: int; n: int); forward; "
                 "procedure Walk(var v: int; n: int); begin v := Plus(v, n) + 1; if n > 0 then Tally(v, n - 1) end; "
                 "procedure Tally(var v: int; n: int); begin Walk(v, n) end; "
                 "procedure Lower(var v: lint; k: lint); forward; "
                 "procedure Lower2(var v: lint; k: lint); begin if v > 0 then begin v := v - 1; Lower(v, k - 1) end end; "
                 "procedure Lower(var v: lint; k: lint); begin Lower2(v, k) end; "
                 "function Minus(var v: int): int; begin Result := Plus(v - 1, 5) + Plus(v - 1, v) end; "
                 "begin s := 1; Tally(s, 12); writeln(s); w := 9; Lower(w, w); writeln(w); writeln(Minus(s)) end."},
        // Routines nested ten deep: the call, copy and test forms read
        // slots of the levels the display holds (below eight) in place and
        // leave those of the deepest levels to the general search.
        LeanCase{"CallsAndCopiesOfSlotsBelowTheDisplaysLevels",
                 "program p; var g, i: int; procedure L1(a1: int); var v1: int; "
                 "procedure L2(a2: int); var v2: int; procedure L3(a3: int); var v3: int; "
                 "procedure L4(a4: int); var v4: int; procedure L5(a5: int); var v5: int; "
                 "procedure L6(a6: int); var v6: int; procedure L7(a7: int); var v7: int; "
                 "procedure L8(a8: int); var v8: int; procedure L9(a9: int); var v9: int; "
                 "procedure L10(a10: int); var v10: int; "
                 "function F(x, y: int): int; begin Result := x * 3 + y end; "
                 "procedure P(x, y: int); begin g := g + x - y end; "
                 "begin v10 := a10; g := g + F(v1, v9) + F(v9 - 1, v10); P(v9, v1); P(v10 - 1, v8); "
                 "if v9 < v2 then g := g + 1; v10 := v8; g := g + v10; g := g * 7 mod 100003 + v9 end; "
                 "begin v9 := a9 + 9; L10(a9 * 2 + 9) end; begin v8 := a8 + 8; L9(a8 * 2 + 8) end; "
                 "begin v7 := a7 + 7; L8(a7 * 2 + 7) end; begin v6 := a6 + 6; L7(a6 * 2 + 6) end; "
                 "begin v5 := a5 + 5; L6(a5 * 2 + 5) end; begin v4 := a4 + 4; L5(a4 * 2 + 4) end; "
                 "begin v3 := a3 + 3; L4(a3 * 2 + 3) end; begin v2 := a2 + 2; L3(a2 * 2 + 2) end; "
                 "begin v1 := a1 + 1; L2(a1 * 2 + 1) end; begin g := 0; for i := 1 to 4 do L1(i); writeln(g) end."},
        // Routines of levels past the display's called with pushes of
        // constants and slots it holds: the call form pushes their frames
        // without a display entry of their own level.
        LeanCase{"CallsOfRoutinesBelowTheDisplaysLevelsFromShownSlots",
                 "program p; var g, i: int; procedure L1(a1: int); var v1: int; "
                 "procedure L2(a2: int); procedure L3(a3: int); procedure L4(a4: int); procedure L5(a5: int); "
                 "procedure L6(a6: int); procedure L7(a7: int); procedure L8(a8: int); procedure L9(a9: int); "
                 "function F(x, y: int): int; begin if x > 0 then Result := x * y + a9 else Result := a8 - y end; "
                 "procedure P(x: int; var y: int); begin y := y + x * 3 + a9 end; "
                 "begin g := g + F(v1, 2) + F(3, v1); P(v1, g); P(4, v1); g := g + F(v1 - 1, 5) end; "
                 "begin L9(a8 + 1) end; begin L8(a7 + 1) end; begin L7(a6 + 1) end; begin L6(a5 + 1) end; "
                 "begin L5(a4 + 1) end; begin L4(a3 + 1) end; begin L3(a2 + 1) end; "
                 "begin v1 := a1 + 2; L2(a1 + 1); g := g + v1 end; "
                 "begin g := 0; for i := 1 to 4 do L1(i); writeln(g) end."},
        // A call's pushes and copies of variables declared before an array
        // the stack holds as a typed run: their slots lie below the stack's
        // inline part, where the call's own loop and the copy's own run do
        // not reach them.
        LeanCase{"CallPushesOfSlotsBelowATypedRun",
                 "program p; var a, b: int; c: lint; big: array[0..99] of int; r: int; "
                 "function F(n, m: int): int; forward; "
                 "function G(n, m: int): int; begin if n < 1 then Result := m else Result := F(n - 1, m + 2) end; "
                 "function F(n, m: int): int; begin Result := G(n, m) end; "
                 "procedure Bump(var v: int); begin v := v + 1 end; "
                 "begin a := 5; b := 3; c := 4; big[7] := 2; r := F(a, b); Bump(a); b := a; r := b; a := r; "
                 "r := r + F(a - 1, big[7]); "
                 "r := r + F(b - 1, a); writeln(r); writeln(a); writeln(c) end."},
        // Calls whose pushes land on slots that a returned routine's texts
        // still hold above the top: a push in place over one would lose
        // its text (the leak check sees it), so the form leaves those to
        // the single steps.
        LeanCase{"CallPushesOverSlotsLeftHoldingTexts",
                 "program p; var r, k: int; "
                 "procedure T(n: int); var i: int; a, b, c, d: string; "
                 "begin i := n; a := 'ab'; b := a + 'cd'; c := b + a; d := c + b; r := r + Len(d) + i end; "
                 "function F(x, y, z, w: int): int; begin Result := x + y * 2 + z * 3 + w * 5 end; "
                 "procedure P(x, y, z, w: int); begin r := r + x - y + z * w end; "
                 "begin k := 4; r := 0; T(1); r := F(k, r, k, r); writeln(r); T(2); P(r, k, r, k); writeln(r); "
                 "T(3); r := r + F(r - 1, k, r, k); writeln(r) end."},
        LeanCase{"RecursiveFunctions",
                 "program p; var r, k: int; g: lint; function Fib(n: int): int; forward; "
                 "function Fib2(n: int): int; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end; "
                 "function Fib(n: int): int; begin if n < 2 then Result := n else Result := Fib2(n - 1) + Fib2(n - 2) end; "
                 "function Gcd(a, b: lint): lint; forward; "
                 "function Gcd2(a, b: lint): lint; begin if b = 0 then Result := a else Result := Gcd(b, a mod b) end; "
                 "function Gcd(a, b: lint): lint; begin Result := Gcd2(a, b) end; "
                 "function Mix(a: int; x: real; b: lint): real; forward; "
                 "function Mix2(a: int; x: real; b: lint): real; begin if a <= 0 then Result := x + b "
                 "else Result := Mix(a - 1, x * 0.5, b + a) * 1.5 end; "
                 "function Mix(a: int; x: real; b: lint): real; begin Result := Mix2(a, x, b) end; "
                 "begin r := Fib(11); writeln(r); g := Gcd(1071, 462); writeln(g); k := 3; "
                 "writeln(Mix(k + 2, 8.0, g)); for k := 1 to 4 do r := r + Fib(k * 2); writeln(r) end."},
        // Each comparison of a routine's test, slot with slot and slot with
        // a constant, below, at and above its other operand, for each type
        // of operation: the test built for one operator must answer as that
        // operator.
        LeanCase{"ComparisonTestsOfEveryOperatorAndType",
                 "program p; "
                 "function LtI(a, b: int): int; begin if a < b then Result := 1 else if b < 2 then Result := 2 else Result := 3 end; "
                 "function GtI(a, b: int): int; begin if a > b then Result := 1 else if b > 2 then Result := 2 else Result := 3 end; "
                 "function LeI(a, b: int): int; begin if a <= b then Result := 1 else if b <= 2 then Result := 2 else Result := 3 end; "
                 "function GeI(a, b: int): int; begin if a >= b then Result := 1 else if b >= 2 then Result := 2 else Result := 3 end; "
                 "function EqI(a, b: int): int; begin if a = b then Result := 1 else if b = 2 then Result := 2 else Result := 3 end; "
                 "function NeI(a, b: int): int; begin if a <> b then Result := 1 else if b <> 2 then Result := 2 else Result := 3 end; "
                 "function AllI(a, b: int): int; begin Result := LtI(a, b) + GtI(a, b) * 4 + LeI(a, b) * 16 + GeI(a, b) * 64 + EqI(a, b) * 256 + NeI(a, b) * 1024 end; "
                 "function LtL(a, b: lint): int; begin if a < b then Result := 1 else if b < 2 then Result := 2 else Result := 3 end; "
                 "function GtL(a, b: lint): int; begin if a > b then Result := 1 else if b > 2 then Result := 2 else Result := 3 end; "
                 "function LeL(a, b: lint): int; begin if a <= b then Result := 1 else if b <= 2 then Result := 2 else Result := 3 end; "
                 "function GeL(a, b: lint): int; begin if a >= b then Result := 1 else if b >= 2 then Result := 2 else Result := 3 end; "
                 "function EqL(a, b: lint): int; begin if a = b then Result := 1 else if b = 2 then Result := 2 else Result := 3 end; "
                 "function NeL(a, b: lint): int; begin if a <> b then Result := 1 else if b <> 2 then Result := 2 else Result := 3 end; "
                 "function AllL(a, b: int): int; begin Result := LtL(a, b) + GtL(a, b) * 4 + LeL(a, b) * 16 + GeL(a, b) * 64 + EqL(a, b) * 256 + NeL(a, b) * 1024 end; "
                 "function LtR(a, b: real): int; begin if a < b then Result := 1 else if b < 2 then Result := 2 else Result := 3 end; "
                 "function GtR(a, b: real): int; begin if a > b then Result := 1 else if b > 2 then Result := 2 else Result := 3 end; "
                 "function LeR(a, b: real): int; begin if a <= b then Result := 1 else if b <= 2 then Result := 2 else Result := 3 end; "
                 "function GeR(a, b: real): int; begin if a >= b then Result := 1 else if b >= 2 then Result := 2 else Result := 3 end; "
                 "function EqR(a, b: real): int; begin if a = b then Result := 1 else if b = 2 then Result := 2 else Result := 3 end; "
                 "function NeR(a, b: real): int; begin if a <> b then Result := 1 else if b <> 2 then Result := 2 else Result := 3 end; "
                 "function AllR(a, b: int): int; begin Result := LtR(a, b) + GtR(a, b) * 4 + LeR(a, b) * 16 + GeR(a, b) * 64 + EqR(a, b) * 256 + NeR(a, b) * 1024 end; "
                 "function LtU(a, b: uint32): int; begin if a < b then Result := 1 else if b < 2 then Result := 2 else Result := 3 end; "
                 "function GtU(a, b: uint32): int; begin if a > b then Result := 1 else if b > 2 then Result := 2 else Result := 3 end; "
                 "function LeU(a, b: uint32): int; begin if a <= b then Result := 1 else if b <= 2 then Result := 2 else Result := 3 end; "
                 "function GeU(a, b: uint32): int; begin if a >= b then Result := 1 else if b >= 2 then Result := 2 else Result := 3 end; "
                 "function EqU(a, b: uint32): int; begin if a = b then Result := 1 else if b = 2 then Result := 2 else Result := 3 end; "
                 "function NeU(a, b: uint32): int; begin if a <> b then Result := 1 else if b <> 2 then Result := 2 else Result := 3 end; "
                 "function AllU(a, b: int): int; begin Result := LtU(a, b) + GtU(a, b) * 4 + LeU(a, b) * 16 + GeU(a, b) * 64 + EqU(a, b) * 256 + NeU(a, b) * 1024 end; "
                 "procedure Probe(a, b: int); begin writeln(AllI(a, b)); writeln(AllL(a, b)); writeln(AllR(a, b)); "
                 "writeln(AllU(a, b)) end; "
                 "begin Probe(1, 2); Probe(2, 2); Probe(3, 2); Probe(2, 1); Probe(2, 3) end."},
        // A function's last statement joining the results of two calls, or
        // taking one, and returning: sums that wrap in int and in lint, a
        // result of another type than its target, reals.
        LeanCase{"ResultsOfCallsJoinedAndReturned",
                 "program p; var r, k: int; l: lint; x: real; function F(n: int): int; forward; "
                 "function G(n: int): int; begin if n < 2 then Result := n * 1500000000 "
                 "else Result := F(n - 1) + F(n - 2) end; function F(n: int): int; begin Result := G(n) end; "
                 "function Big(n: lint): lint; forward; function Big2(n: lint): lint; begin "
                 "if n < 2 then Result := n * 4000000000000000000 else Result := Big(n - 1) + Big(n - 2) end; "
                 "function Big(n: lint): lint; begin Result := Big2(n) end; "
                 "function Dif(n: lint): lint; forward; function Dif2(n: lint): lint; begin "
                 "if n < 2 then Result := n * 3 + 1 else Result := Dif(n - 1) - Dif(n - 2) end; "
                 "function Dif(n: lint): lint; begin Result := Dif2(n) end; "
                 "function Wide(n: int): lint; begin Result := F(n) + F(n + 1) end; "
                 "function Less(n: int): int; begin Result := 5 - n * 3 end; "
                 "function Mixed(n: int): lint; begin Result := Big(n) + Less(n) end; "
                 "function Half(n: int): real; forward; function Half2(n: int): real; begin "
                 "if n < 2 then Result := n * 0.5 + 0.25 else Result := Half(n - 1) + Half(n - 2) end; "
                 "function Half(n: int): real; begin Result := Half2(n) end; "
                 "begin r := F(9); writeln(r); l := Big(12); writeln(l); l := Dif(11); writeln(l); "
                 "l := Wide(7); writeln(l); l := Mixed(3); writeln(l); x := Half(8); writeln(x); "
                 "k := F(3) + F(4); writeln(k) end."},
        LeanCase{"DividingCallResultsByZeroAFewCallsDeep",
                 "program p; var r: int; function F(n: int): int; forward; "
                 "function G(n: int): int; begin if n < 1 then Result := 0 else Result := F(n - 1) + 1 end; "
                 "function F(n: int): int; begin Result := G(n) end; function Q(n: int): int; forward; "
                 "function Q2(n: int): int; begin if n < 3 then Result := 7 else Result := Q(n - 1) div F(n - 4) end; "
                 "function Q(n: int): int; begin Result := Q2(n) end; begin r := Q(6); writeln(r) end."},
        // The result of a function of lint taken from one of int, still on
        // the stack when the division by it fails.
        LeanCase{"AResultOfAnotherTypeOnTheStackAtAnError",
                 "program p; var l: lint; function F(n: int): int; begin Result := n * 2 end; "
                 "function Long(n: int): lint; begin Result := F(n) end; "
                 "function Sum(n: int): lint; begin Result := F(n) + F(n + 1) end; "
                 "begin l := Sum(2) + Long(3); writeln(l); l := Long(4) div F(0); writeln(l) end."},
        LeanCase{"MutualRecursionWithVarParameters",
                 "program p; var total, after: int; a: array[0..7] of int; "
                 "procedure Walk(var acc: int; d: int); forward; "
                 "procedure Step(var acc: int; d: int); begin acc := acc * 3 + d; a[d mod 8] := acc mod 100; "
                 "Walk(acc, d - 1) end; "
                 "procedure Walk(var acc: int; d: int); var here: int; begin here := d * 2; "
                 "if d > 0 then Step(acc, d); acc := acc + here end; "
                 "procedure Fill(var x: array[0..7] of int; lo, hi: int); forward; "
                 "procedure Fill2(var x: array[0..7] of int; lo, hi: int); var m: int; begin "
                 "if lo < hi then begin m := (lo + hi) div 2; x[m] := x[m] + lo * 10 + hi; Fill(x, lo, m); "
                 "Fill(x, m + 1, hi) end end; "
                 "procedure Fill(var x: array[0..7] of int; lo, hi: int); begin Fill2(x, lo, hi) end; "
                 "begin after := 5; total := 1; Walk(total, 9); Fill(a, 0, 7); writeln(total); writeln(a[3]); "
                 "writeln(a[5]); writeln(after) end."},
        LeanCase{"RecursionDividingByZeroDeepInside",
                 "program p; var s, after: int; function f(n: int): int; forward; function g(n: int): int; begin "
                 "if n = 0 then Result := 1 else Result := f(n - 1) + 100 div (n - 4) end; "
                 "function f(n: int): int; begin Result := g(n) end; "
                 "begin after := 2; s := f(9); writeln(s); writeln(after) end."},
        // The first call leaves the stack long enough for the second's
        // pushes, whose argument divides by zero three calls down.
        LeanCase{"RecursionDividingByZeroInItsArguments",
                 "program p; var s, after: int; function f(n, d, m: int): int; forward; "
                 "function g(n, d, m: int): int; begin if n < 1 then Result := m "
                 "else Result := f(n - 1, d - 1, m div d) + n end; "
                 "function f(n, d, m: int): int; begin Result := g(n, d, m) end; "
                 "begin after := 6; s := g(6, 9, 1000); writeln(s); s := g(5, 3, 1000); writeln(s); "
                 "writeln(after) end."},
        LeanCase{"RecursionDividingByZeroInAnArgumentChain",
                 "program p; var s, after: int; g0: lint; function f(n, d, m: int; g: lint): int; forward; "
                 "function h(n, d, m: int; g: lint): int; begin if n < 1 then Result := m + g "
                 "else Result := f(n - 1, d - 1 + 0, m div d * 3 - n + 7, g * 3 + n - 1) + 1 end; "
                 "function f(n, d, m: int; g: lint): int; begin Result := h(n, d, m, g) end; "
                 "begin after := 2; g0 := 4294967296; s := h(6, 9, 100000, g0); writeln(s); "
                 "s := h(5, 3, 100000, 1 + g0); writeln(s); writeln(after) end."},
        LeanCase{"RecursionIndexingPastTheBoundDeepInside",
                 "program p; var a: array[0..5] of int; after, s: int; "
                 "procedure Down(d: int); forward; procedure Down2(d: int); begin a[d] := d * 3; "
                 "if d < 9 then Down(d + 1) end; procedure Down(d: int); begin Down2(d) end; "
                 "begin after := 4; Down(0); writeln(a[2]); writeln(after) end."},
        // A call's result stored by a statement of its own, then the
        // routine's return or the jump past the else: the store runs with
        // the return or jump after it. Arguments computed in lint from int
        // and lint slots wrap as the general operation wraps; a uint32 or
        // int8 operand takes the general operation. The first call's
        // frames leave the stack long enough for the second's pushes.
        LeanCase{"CallResultsStoredBeforeAReturnOrJump",
                 "program p; var s: lint; after: int; k: int8; u: uint32; "
                 "function f(n: int; g: lint; w: uint32): lint; forward; "
                 "function h(n: int; g: lint; w: uint32): lint; begin if n < 1 then Result := g + w "
                 "else if n mod 2 = 0 then Result := f(n - 1, g + 9223372036854775807 - n, u - 1 + n) "
                 "else Result := f(n - 1, g - 9223372036854775807 + k, w) + k end; "
                 "function f(n: int; g: lint; w: uint32): lint; begin Result := h(n, g, w) end; "
                 "begin after := 3; k := -2; u := 4294967290; s := h(6, -9223372036854775807, u); writeln(s); "
                 "s := f(6, 3, 4294967000); writeln(s); writeln(after) end."},
        LeanCase{"CallResultStoreFailingBeforeTheJump",
                 "program p; var a: array[0..3] of int; s, after: int; "
                 "function f(n: int): int; forward; "
                 "function g(n: int): int; begin if n > 0 then Result := f(n - 1) div (n - 2) + a[n - 1] "
                 "else Result := 7 end; "
                 "function f(n: int): int; begin Result := g(n) end; "
                 "begin after := 5; a[0] := 1; a[1] := 2; s := g(1); writeln(s); s := g(4); writeln(s); "
                 "writeln(after) end."},
        // Routines whose last statement is a direct form: it returns in
        // the same step, a text appended, a sum, a copy.
        // A call statement's pushes of every kind into parameters of every
        // type: constants of another type than the parameter, slot values,
        // a lint step on int and on lint (n - 1, wrapping), chains on
        // narrow and unsigned slots that overflow, reals, bools; var
        // parameters passed on by the callee; chars and texts, which the
        // single steps push. What lands in the frame is stored into narrower
        // variables in the deepest call.
        LeanCase{"CallPushesOfEveryKindAndType",
                 "program p; var after, i: int; k8: int8; s16: int16; w: word; u: uint32; ul: ulint; l: lint; "
                 "x: real; z: bool; c: char; t: string; "
                 "function F(n: int; a: int8; h: int16; q: uint32; v: ulint; y: lint; r: real; e: bool): lint; forward; "
                 "function G(n: int; a: int8; h: int16; q: uint32; v: ulint; y: lint; r: real; e: bool): lint; "
                 "begin if n < 1 then begin k8 := y; s16 := v; w := h; u := n + y; x := r; z := e; "
                 "Result := a + h + q + y end "
                 "else if n mod 3 = 0 then Result := F(n - 1, a - 1, h + 30000, q - 5, v - 1, "
                 "y + 4611686018427387904, r * 2.5, e) + 1 "
                 "else if n mod 3 = 1 then Result := F(n - 1, a, h, q, v, y, r, e) - n "
                 "else Result := F(n + -1, 200, -40000, -3, 9223372036854775807, 4294967296 * n + y, 1.5, true) + a end; "
                 "function F(n: int; a: int8; h: int16; q: uint32; v: ulint; y: lint; r: real; e: bool): lint; "
                 "begin Result := G(n, a, h, q, v, y, r, e) end; "
                 "procedure Va(var a: int8; var h: int16; var q: uint32; var y: lint; var r: real; var e: bool; "
                 "var ch: char; var s: string; d: int); forward; "
                 "procedure Wa(var a: int8; var h: int16; var q: uint32; var y: lint; var r: real; var e: bool; "
                 "var ch: char; var s: string; d: int); "
                 "begin a := a + 100; h := h * 300; q := q - 7; y := y * 65536; r := r / 3; e := not e; ch := 'q'; "
                 "s := s + ch; if d > 0 then Va(a, h, q, y, r, e, ch, s, d - 1) end; "
                 "procedure Va(var a: int8; var h: int16; var q: uint32; var y: lint; var r: real; var e: bool; "
                 "var ch: char; var s: string; d: int); begin Wa(a, h, q, y, r, e, ch, s, d) end; "
                 "function Tx(ch: char; s: string; d: int): string; forward; "
                 "function Tx2(ch: char; s: string; d: int): string; "
                 "begin if d < 1 then Result := s + ch else Result := Tx(ch, s + 'x', d - 1) end; "
                 "function Tx(ch: char; s: string; d: int): string; begin Result := Tx2(ch, s, d) end; "
                 "procedure Sp(s: string; d: int); forward; procedure Sp2(s: string; d: int); "
                 "begin if d > 0 then Sp(s, d - 1) else writeln(s) end; "
                 "procedure Sp(s: string; d: int); begin Sp2(s, d) end; "
                 "begin after := 7; k8 := 5; s16 := 6; u := 9; l := 3000000000; x := 0.5; z := false; c := 'a'; "
                 "t := 'z'; l := F(7, k8, s16, u, ul, l, x, z); writeln(l); writeln(k8); writeln(s16); writeln(w); "
                 "writeln(u); writeln(x); writeln(z); i := 4; "
                 "l := F(i, 120, 32767, 4294967295, 1, 9223372036854775807, -2.0, true); writeln(l); writeln(k8); "
                 "writeln(s16); writeln(w); writeln(u); Sp(t, 5); Va(k8, s16, u, l, x, z, c, t, 5); writeln(k8); "
                 "writeln(s16); writeln(u); writeln(l); writeln(x); writeln(z); writeln(c); writeln(t); "
                 "writeln(Tx(c, t, 4)); writeln(after) end."},
        // Values passed on from assigned variables, their changed flags
        // with them, in the frames of a second descent (the first made the
        // stack long enough), which fails at its deepest call.
        LeanCase{"ArgumentsInTheFramesOfACallThatFails",
                 "program p; var k8: int8; s16: int16; u: uint32; l: lint; x: real; z: bool; g: int; "
                 "function Dz(a: int8; h: int16; q: uint32; r: real; e: bool; d: int): lint; forward; "
                 "function Dz2(a: int8; h: int16; q: uint32; r: real; e: bool; d: int): lint; "
                 "begin if d < 1 then Result := h div g else Result := Dz(a, h, q, r, e, d - 1) + a end; "
                 "function Dz(a: int8; h: int16; q: uint32; r: real; e: bool; d: int): lint; "
                 "begin Result := Dz2(a, h, q, r, e, d) end; "
                 "begin k8 := -5; s16 := 300; u := 7; x := 1.5; z := true; g := 3; l := Dz(k8, s16, u, x, z, 6); "
                 "writeln(l); g := 0; l := Dz(k8, s16, u, x, z, 4); writeln(l) end."},
        // A function's last statement on the results of its calls, of
        // every number type and a text: sums and differences of int and lint
        // wrapping in their width, those of other types and a product taken
        // step by step, a value of another type than the result's, and the
        // same at the end of a branch jumping to the return.
        LeanCase{"ResultsOfCallsOfEveryType",
                 "program p; var after: int; "
                 "function I(n: int): int; forward; function I2(n: int): int; "
                 "begin if n < 2 then Result := 2147483600 + n else Result := I(n - 1) + I(n - 2) end; "
                 "function I(n: int): int; begin Result := I2(n) end; "
                 "function L(n: int): lint; forward; function L2(n: int): lint; "
                 "begin if n < 2 then Result := 9223372036854775000 - n * 3 else Result := L(n - 1) - L(n - 2) end; "
                 "function L(n: int): lint; begin Result := L2(n) end; "
                 "function U(n: int): uint32; forward; function U2(n: int): uint32; "
                 "begin if n < 2 then Result := 4294967000 + n else Result := U(n - 1) + U(n - 2) end; "
                 "function U(n: int): uint32; begin Result := U2(n) end; "
                 "function W(n: int): ulint; forward; function W2(n: int): ulint; "
                 "begin if n < 2 then Result := 9223372036854775000 + n else Result := W(n - 1) + W(n - 2) end; "
                 "function W(n: int): ulint; begin Result := W2(n) end; "
                 "function B(n: int): int8; forward; function B2(n: int): int8; "
                 "begin if n < 2 then Result := 100 + n else Result := B(n - 1) + B(n - 2) end; "
                 "function B(n: int): int8; begin Result := B2(n) end; "
                 "function R(n: int): real; forward; function R2(n: int): real; "
                 "begin if n < 2 then Result := 0.25 + n else Result := R(n - 1) + R(n - 2) end; "
                 "function R(n: int): real; begin Result := R2(n) end; "
                 "function M(n: int): int; forward; function M2(n: int): int; "
                 "begin if n < 2 then Result := 3 + n else Result := M(n - 1) * M(n - 2) end; "
                 "function M(n: int): int; begin Result := M2(n) end; "
                 "function X(n: int): real; begin Result := I(n) end; "
                 "function Y(n: int): lint; begin Result := I(n) + I(n - 1) end; "
                 "function S(n: int): string; forward; function S2(n: int): string; "
                 "begin if n < 1 then Result := 'a' else Result := S(n - 1) + 'b' end; "
                 "function S(n: int): string; begin Result := S2(n) end; "
                 "function J(n: int): lint; forward; function J2(n: int): lint; "
                 "begin if n > 1 then Result := J(n - 1) + J(n - 2) else Result := n - 9223372036854775807 end; "
                 "function J(n: int): lint; begin Result := J2(n) end; "
                 "begin after := 5; writeln(I(7)); writeln(L(7)); writeln(U(7)); writeln(W(7)); writeln(B(7)); "
                 "writeln(R(7)); writeln(M(5)); writeln(X(6)); writeln(Y(6)); writeln(S(4)); writeln(J(8)); "
                 "writeln(after) end."},
        LeanCase{"LastStatementsReturning",
                 "program p; var t: string; k, after: int; g: lint; "
                 "procedure Q(d: int); forward; "
                 "procedure P(d: int); begin if d > 0 then Q(d - 1); g := g * 3 + d; t := t + 'ab' end; "
                 "procedure Q(d: int); begin P(d); k := k + d * 2 end; "
                 "function Last(d: int): int; forward; "
                 "function Last2(d: int): int; begin if d > 0 then k := Last(d - 1) + 1; Result := k end; "
                 "function Last(d: int): int; begin Result := Last2(d) end; "
                 "begin after := 8; g := 1; k := 0; P(5); Q(4); writeln(t); writeln(g); writeln(k); "
                 "writeln(Last(6)); writeln(after) end."},
        // Elements read inside an index, each found with its own bound
        // check: of another integer type, a record's field, two deep.
        LeanCase{"ElementsInsideAnIndex",
                 "program p; type Rec = record n: int; k: lint; end; var best: array[0..60] of int; "
                 "w: array[0..9] of int; g: array[1..10] of lint; q: array[0..9] of Rec; i, c, t: int; s: lint; "
                 "begin for i := 0 to 9 do begin w[i] := i * 3 + 1; g[i + 1] := i mod 4; q[i].n := 9 - i; "
                 "q[i].k := i * 2 end; s := 0; for c := 0 to 60 do best[c] := c mod 7; "
                 "for i := 0 to 9 do for c := 60 downto w[i] do begin t := best[c - w[i]] + i; "
                 "if t > best[c] then best[c] := t; s := s + best[c - g[i + 1] * 2] * 3 + best[q[i].n + c - w[i]]; "
                 "best[w[w[i] mod 10] mod 60] := best[q[q[i].n].n] + 1 end; writeln(s); writeln(best[60]) end."},
        LeanCase{"AnElementInsideAnIndexPastItsBound",
                 "program p; var a: array[0..99] of int; w: array[0..9] of int; i, s: int; begin "
                 "for i := 0 to 9 do w[i] := i; s := 0; for i := 0 to 20 do begin a[i + w[i]] := i; s := s + a[i] end; "
                 "writeln(s) end."},
        LeanCase{"AnIndexFromAnElementPastTheOuterBound",
                 "program p; var a: array[0..9] of int; w: array[0..9] of lint; i, s: int; begin "
                 "for i := 0 to 9 do w[i] := i * 2 - 3; s := 0; for i := 0 to 9 do begin s := s + a[w[i] + 1]; "
                 "a[i] := s + 1 end; writeln(s) end."},
        // Characters of texts read as numbers: copied into slots of
        // several types, compared, computed with, inside an index, from a
        // const parameter, and bytes past 127.
        LeanCase{"TextCharactersInLoops",
                 "program p; var t, u: string; i, c, n: int; b: int8; w: uint32; g: lint; r: real; "
                 "cnt: array[0..255] of int; "
                 "function Same(const a, z: string): int; var k, m: int; begin m := 0; "
                 "for k := 1 to 13 do if a[k - 1] = z[k] then m := m + 1; Result := m end; "
                 "begin t := 'acgtacgttgcaéÿ;Zz'; u := 'cgtacgtaggcaxx'; n := 0; g := 0; r := 0.0; "
                 "for i := 0 to 16 do begin c := t[i]; b := t[i]; w := t[i]; g := g * 31 + t[i] * 2 - 1; "
                 "r := r + t[i] / 2.0; cnt[t[i] + 128] := cnt[t[i] + 128] + 1; "
                 "if c = u[i mod 14] then n := n + 1; if w = u[i mod 3] then n := n + 100 end; "
                 "writeln(c); writeln(b); writeln(w); writeln(g); writeln(r); writeln(n); writeln(cnt[99 + 128]); "
                 "writeln(Same(t, u)) end."},
        LeanCase{"ATextIndexOutsideTheText",
                 "program p; var t: string; i, c, s: int; k: lint; begin t := 'abc'; s := 0; k := 0; "
                 "for i := 0 to 5 do begin c := t[i]; s := s + c end; writeln(s); "
                 "for i := 2 downto -2 do begin c := t[i]; s := s + c * 3 end; writeln(s); "
                 "k := 4294967297; for i := 0 to 2 do begin c := t[k + i]; s := s + c end; writeln(s) end."},
        LeanCase{"ATextChangedByACallInTheLoop",
                 "program p; var t: string; i, c, s: int; "
                 "procedure Grow(n: int); begin if n mod 3 = 0 then t := t + 'x' else if n mod 5 = 0 then t := '' end; "
                 "begin t := 'abcdef'; s := 0; for i := 0 to 20 do begin Grow(i); c := t[i mod 4]; s := s * 7 + c end; "
                 "writeln(s); writeln(t) end."},
        // Texts growing by characters of texts, in place where nothing
        // else holds them: a copy sharing the text keeps its own.
        LeanCase{"AppendingCharactersOfTexts",
                 "program p; var s, t, u, codes: string; i, k: int; n: lint; begin codes := 'acgtBD'; s := ''; "
                 "u := 'xy'; t := u; n := 2; for i := 0 to 40 do begin k := (i * 7) mod 6; s := s + codes[k]; "
                 "if i mod 10 = 0 then begin t := t + s + ';'; s := s + s[0] + codes[n] end; "
                 "u := u + codes[i mod 6] + 'z' end; writeln(s); writeln(t); writeln(u) end."},
        LeanCase{"AppendingACharacterOutsideItsText",
                 "program p; var s, codes: string; i: int; begin codes := 'acgt'; s := '-'; "
                 "for i := -3 to 6 do begin s := s + codes[i]; s := s + 'x' end; writeln(s) end."},
        LeanCase{"NestedLoopsLeavingEarly",
                 "program p; var i, j, n: int; f: array[0..300] of bool; begin n := 0; "
                 "for i := 0 to 300 do f[i] := true; for i := 2 to 300 do if f[i] then begin n := n + 1; j := i + i; "
                 "while j <= 300 do begin f[j] := false; j := j + i end end; writeln(n); "
                 "i := 0; repeat i := i + 1; j := 0; while j < i do begin j := j + 3; if j = 9 then j := 100 end "
                 "until (j > 50) or (i > 40); writeln(i); writeln(j) end."},
        // Operands read from their slots by the operation taking them and
        // results written straight into their slots: a negative int and a
        // uint32 past 2^31 in 64-bit operations, constants on either side,
        // results kept to every target width.
        LeanCase{"SlotOperandsAndResultsOfEveryWidth",
                 "program p; var i, k: int; u: uint32; w, x: lint; q: ulint; r, t: real; a: int8; b: uint16; "
                 "c: bool; n: int16; m: array[0..3] of lint; begin u := 4000000000; w := 0; q := 5; r := 1.5; "
                 "for k := 1 to 12 do begin i := 7 - k * 3; w := i * 5 + w; x := u + 7; x := 7 + u + i; "
                 "x := x - i * u; q := q * 3 + u; w := w xor i; r := 2.5 * r - r; t := r + 0.5 * r; "
                 "a := w + i; b := i - x; c := i < w; n := 40 * i; m[k mod 4] := m[k mod 4] + i * w; "
                 "m[0] := i + m[1] end; writeln(w); writeln(x); writeln(q); writeln(r); writeln(t); "
                 "writeln(a); writeln(b); writeln(c); writeln(n); writeln(m[0]); writeln(m[3]) end."},
        LeanCase{"SlotOperandsDividingByZero",
                 "program p; var i, z, s: int; w: lint; r: real; begin s := 1; w := 9; z := 3; r := 0.0; "
                 "for i := 1 to 9 do begin z := z - 1; s := s + w div z; w := w mod z + i; r := r + i / z end; "
                 "writeln(s) end."},
        // Record elements whose head holds a pointer: the general steps
        // follow it, so the field lies past the pointer's target (an
        // array's next element, or past a lone variable: an error).
        LeanCase{"FieldsOfRecordElementsWhoseHeadIsAPointer",
                 "program p; type Node = record p: ^int; v: int; r: real; end; var x: int; z: array[0..3] of int; "
                 "q: array[1..6] of Node; i, k, s: int; t: real; begin x := 5; s := 0; t := 0.0; "
                 "for i := 0 to 3 do z[i] := 100 * i; for i := 1 to 6 do begin q[i].v := i * 10; q[i].r := i * 0.25 end; "
                 "q[5].p := @z[1]; for k := 1 to 3 do for i := 1 to 6 do begin s := s + q[i].v; "
                 "q[i].v := q[i].v + k; t := t + q[i].r end; writeln(s); writeln(t); writeln(z[1]); writeln(z[2]); "
                 "writeln(q[5].v); q[3].p := @x; for i := 1 to 6 do s := s + q[i].v; writeln(s) end."},
        // Indices read from slots of every integer type but int32 (a uint8
        // wrapping, an int64 past 2^32), and from a real, which the loop
        // code leaves to the general steps.
        LeanCase{"IndicesHeldInSlotsOfOtherTypes",
                 "program p; var a: array[-3..300] of int; g: lint; b: uint8; c: int16; d: uint32; e: int8; "
                 "w: uint16; u: ulint; r: real; i, s, after: int; begin after := 9; s := 0; "
                 "for i := -3 to 300 do a[i] := i * 3; g := 4294967298; b := 250; c := -3; d := 7; e := -2; "
                 "w := 290; u := 4; r := 2.5; for i := 1 to 5 do begin s := s + a[b] + a[c] + a[d] + a[e] + a[w] "
                 "+ a[u]; a[b] := s mod 1000; a[c] := i; a[u] := a[u] + a[d]; b := b + 10; c := c + 1; "
                 "d := d * 2; e := e + 1; w := w - 50; u := u + 1 end; writeln(s); writeln(a[255]); "
                 "for i := 1 to 3 do begin s := s + a[g]; g := g + 1; s := s + a[r]; r := r + 1.5 end; "
                 "writeln(s); writeln(after) end."},
        // Index slots of 64 and 32 bits, as a routine's arguments hold
        // them too: each designates the element of its low 32 bits, past
        // int32 as well; an int8's below zero beside them.
        LeanCase{"IndicesOfWideSlotsReadAsTheirLowHalf",
                 "program p; var a: array[-3..40] of int; g: lint; u: ulint; d: uint32; e: int8; i, s: int; "
                 "procedure q(n: lint); var j: int; begin for j := 1 to 3 do begin s := s * 3 + a[n]; "
                 "a[n] := a[n] + j; n := n + 1 end end; "
                 "begin for i := -3 to 40 do a[i] := i * 7; s := 0; g := 4294967298; u := 12884901893; "
                 "d := 4294967294; e := -3; for i := 1 to 4 do begin s := s * 2 + a[g] + a[u] + a[d] + a[e]; "
                 "a[g] := s mod 100; a[u] := a[d] + i; a[e] := a[e] - 1; g := g + 4294967297; u := u + 1; "
                 "d := d + 1; e := e + 1 end; q(4294967301); q(-4294967291); q(9); writeln(s); writeln(a[2]); "
                 "writeln(a[6]); writeln(a[-2]); writeln(a[9]) end."},
        // Elements of runs loaded at an int32 slot's index and at a
        // computed one, of several tags, as integers and as reals: at each
        // bound, then one past the high bound at a slot's index, one below
        // the low bound at a computed one.
        LeanCase{"RunLoadsAtASlotsIndexPastTheHighBound",
                 "program p; var r: array[-5..80] of real; l: array[1..90] of lint; b: array[0..69] of uint8; "
                 "w: array[3..99] of int16; i: int; s: real; t: lint; begin for i := -5 to 80 do r[i] := i * 0.5; "
                 "for i := 1 to 90 do l[i] := i * 3000000000; for i := 0 to 69 do b[i] := i * 7; "
                 "for i := 3 to 99 do w[i] := -i; s := 0.0; t := 0; for i := 3 to 75 do begin "
                 "s := s + r[i] * r[i - 8] + b[i mod 70]; t := t + l[i + 15] - w[(i * 3) div 3 + 20] + b[i] end; "
                 "writeln(s) end."},
        LeanCase{"RunLoadsAtAComputedIndexBelowTheLowBound",
                 "program p; var r: array[-5..80] of real; l: array[1..90] of lint; i, j, k: int; s: real; "
                 "t: lint; "
                 "begin for i := -5 to 80 do r[i] := i * 0.5; for i := 1 to 90 do l[i] := i; s := 0.0; t := 0; "
                 "for k := 0 to 3 do for i := 0 to 40 + k do begin j := 80 - i; s := s + r[j * 2 - 80]; "
                 "t := t + l[i + 20] end; "
                 "writeln(s) end."},
        // Indices of a slot plus or minus a constant, read by the element
        // itself: slots of several types, record fields, the constant on
        // either side, every element at each bound and one past it.
        LeanCase{"ShiftedIndicesUpToTheBounds",
                 "program p; type Pt = record x, y: int; end; var before: int; a: array[2..9] of int; "
                 "q: array[1..5] of Pt; n: int8; w: uint16; g: int16; i, s, after: int; begin before := 3; "
                 "after := 4; s := 0; for i := 1 to 8 do a[i + 1] := i * 10; for i := 3 to 10 do "
                 "s := s * 3 + a[i - 1] - a[-1 + i] * 2; n := -3; "
                 "while n < 5 do begin a[n + 5] := a[5 + n] + n; n := n + 1 end; "
                 "w := 0; while w < 8 do begin a[w + 2] := a[w + 2] + w; w := w + 1 end; g := 12; "
                 "while g > 4 do begin s := s + a[g - 3]; g := g - 1 end; for i := 0 to 4 do begin "
                 "q[i + 1].x := i; q[5 - i].y := q[i + 1].x * 7 end; for i := 2 to 5 do s := s + q[i - 1].y; "
                 "writeln(s); writeln(a[2]); writeln(a[9]); writeln(q[1].y); writeln(before); writeln(after) end."},
        LeanCase{"ShiftedIndexReadPastTheHighBound",
                 "program p; var before: int; a: array[2..9] of int; after, i, s: int; begin before := 3; "
                 "after := 4; s := 0; for i := 1 to 9 do begin s := s + a[i + 1]; a[i + 1] := s + i end; "
                 "writeln(s) end."},
        LeanCase{"ShiftedIndexWrittenBelowTheLowBound",
                 "program p; var before: int; a: array[2..9] of int; after, i, s: int; begin before := 3; "
                 "after := 4; s := 0; for i := 11 downto 0 do begin a[i - 2] := i; s := s + a[i - 2] end; "
                 "writeln(s) end."},
        LeanCase{"ShiftedIndexReadBelowTheLowBound",
                 "program p; var before: int; a: array[2..9] of int; after, i, s: int; n: int8; begin "
                 "before := 3; after := 4; s := 0; for n := 2 to 9 do a[n] := n; n := 2; while n > -9 do "
                 "begin s := s * 2 + a[7 + n]; n := n - 1 end; writeln(s) end."},
        // Past int32: the BINOP's sum in 64 bits lies outside the bounds,
        // whatever its low bits would designate.
        LeanCase{"ShiftedIndexPastInt32",
                 "program p; var b: array[2147483644..2147483647] of int; i, k, s: int; begin s := 0; "
                 "for k := 1 to 30 do s := s + k; i := 2147483646; for k := 1 to 3 do begin s := s + b[i + 1] * k; "
                 "i := i + 1 end; writeln(s) end."},
        LeanCase{"ShiftedIndexBelowInt32",
                 "program p; var a: array[-2147483648..-2147483645] of int; i, k, s: int; begin s := 0; for k := 1 to 30 do s := s + k; i := -2147483646; for k := 1 to 3 do "
                 "begin a[i - 1] := k; s := s + a[i - 1]; i := i - 1 end; writeln(s) end."},
        // Indices of two slots, each scaled by a constant, plus a constant
        // (a[i * 10 + k + 5]), read by the element itself: runs of every
        // width and bools, an array of values, in every order of the
        // terms, a lone slot scaled, read, written, copied, added to.
        LeanCase{"PairedIndicesOfEveryWidth",
                 "program p; var b: array[5..104] of int8; u: array[5..104] of uint8; "
                 "h: array[5..104] of int16; w: array[5..104] of uint16; n: array[5..104] of int; "
                 "d: array[5..104] of uint32; l: array[5..104] of lint; r: array[5..104] of real; "
                 "f: array[5..104] of bool; small: array[0..29] of int; i, k: int; s: lint; x: real; begin "
                 "for i := 0 to 9 do for k := 0 to 9 do begin b[i * 10 + k + 5] := i * 13 - k * 7; "
                 "u[10 * i + 5 + k] := i * 29 + k; h[k + i * 10 + 5] := i * 3000 - k end; "
                 "for i := 0 to 9 do for k := 0 to 9 do begin w[5 + k + 10 * i] := i * 6000 + k; "
                 "n[(i + 1) * 10 + k - 5] := i * 100000 - k; d[i * 10 - 5 + k + 10] := i - k end; "
                 "for i := 0 to 9 do for k := 0 to 9 do begin l[i * 10 + k + 5] := i * 3000000000 + k; "
                 "r[i * 10 + k + 5] := i * 0.5 - k; f[i * 10 + k + 5] := (i + k) mod 3 = 0 end; "
                 "for i := 0 to 9 do for k := 0 to 1 do small[i * 2 + k] := i + k; s := 0; x := 0.0; "
                 "for i := 0 to 9 do for k := 0 to 9 do "
                 "s := s * 3 + b[i * 10 + k + 5] + u[k + 5 + i * 10] - h[10 * i + k + 5] + w[i * 10 + 5 + k]; "
                 "for i := 0 to 9 do for k := 0 to 9 do "
                 "s := (s + n[k - i * 10 + 95] + d[2 * k + 5] + l[104 - i * 10 - k]) mod 1000000007; "
                 "for i := 0 to 9 do for k := 0 to 9 do x := x * 0.5 + r[i * 10 + k + 5] - r[3 * k + 5]; "
                 "for i := 0 to 9 do for k := 0 to 9 do if f[i * 10 + k + 5] then s := s + small[i + k * 2 - k]; "
                 "for i := 0 to 9 do for k := 0 to 9 do small[k * 2 - k + i] := small[i * 2] + 1; "
                 "for i := 0 to 9 do for k := 0 to 9 do n[i * 10 + k + 5] := n[k * 10 + i + 5]; "
                 "for i := 0 to 9 do for k := 0 to 9 do l[i * 10 + k + 5] := s + k; "
                 "for i := 0 to 9 do for k := 0 to 9 do x := r[k * 10 + i + 5]; "
                 "for i := 0 to 9 do for k := 0 to 9 do u[i * 10 + k + 5] := u[i * 10 + k + 5] + 1; "
                 "for i := 0 to 9 do for k := 0 to 9 do d[k * 10 + i + 5] := 7; "
                 "for i := 0 to 9 do for k := 0 to 9 do s := s + n[k * 10 + i + 5] + l[i + k * 10 + 5] + "
                 "u[i * 10 + k + 5] + d[i * 10 + k + 5]; "
                 "writeln(s); writeln(x); writeln(n[50]); writeln(l[77]); writeln(u[33]); writeln(d[60]); "
                 "writeln(small[12]) end."},
        // One past each end: the low bound above 0, an index gone
        // negative, reads and writes of runs and of values.
        LeanCase{"PairedIndexReadPastTheHighBound",
                 "program p; var before: int; a: array[5..104] of int; after, i, k, s: int; begin "
                 "before := 3; after := 4; s := 0; for i := 0 to 99 do a[i + 5] := i; "
                 "for i := 0 to 10 do for k := 0 to 9 do s := s + a[i * 10 + k + 5]; writeln(s) end."},
        LeanCase{"PairedIndexReadBelowTheLowBound",
                 "program p; var before: int; a: array[3..102] of real; after, i, k: int; x: real; begin "
                 "before := 3; after := 4; x := 0.0; for i := 3 to 102 do a[i] := i * 0.25; "
                 "for i := 9 downto -1 do for k := 0 to 9 do x := x + a[i * 10 + k + 3]; writeln(x) end."},
        LeanCase{"PairedIndexWrittenPastItsEnd",
                 "program p; var before: int; a: array[1..100] of uint16; after, i, k: int; begin "
                 "before := 3; after := 4; for i := 0 to 10 do for k := 1 to 10 do a[i * 10 + k] := i + k; "
                 "writeln(a[100]) end."},
        LeanCase{"PairedIndexWrittenBelowTheLowBound",
                 "program p; var before: int; a: array[2..21] of int; after, i, k: int; begin "
                 "before := 3; after := 4; for i := 3 downto -1 do for k := 0 to 4 do a[k + 5 * i + 2] := i; "
                 "writeln(a[2]) end."},
        LeanCase{"PairedIndexOfValuesReadPastTheHighBound",
                 "program p; var before: int; a: array[0..19] of lint; after, i, k: int; s: lint; begin "
                 "before := 3; after := 4; s := 0; for i := 0 to 19 do a[i] := i * 3; "
                 "for i := 0 to 5 do for k := 0 to 3 do s := s + a[k * 1 + i * 4]; writeln(s) end."},
        // The not of a bool element and a constant stored into an
        // element, of values (arrays too small for runs), at an int32
        // slot's index, at a pair's and at a computed one (a lint's): all
        // of them within the bounds, then each one past an end, into an
        // array of the same tag beside it.
        LeanCase{"BoolElementsNotAndConstantStoresAtEachIndexKind",
                 "program p; var before: array[0..3] of bool; f: array[2..31] of bool; next: array[0..3] of bool; "
                 "c: array[0..29] of int16; i, k, s: int; g: lint; begin s := 0; "
                 "for i := 2 to 31 do f[i] := i mod 3 = 0; for i := 2 to 31 do if not f[i] then s := s + i; "
                 "for i := 0 to 5 do for k := 2 to 7 do if not f[i * 4 + k] and not f[k + 8] then s := s * 3 + k; "
                 "g := 1; for i := 0 to 9 do begin if not f[g + 1] then s := s + 7; g := g + 3 end; "
                 "for i := 2 to 31 do if i mod 4 = 0 then f[i] := true; "
                 "for i := 0 to 3 do for k := 2 to 6 do begin f[i * 5 + k] := false; c[k + i * 5] := -5 end; "
                 "g := 2; for i := 0 to 9 do begin f[g] := true; c[g - 1] := 300; g := g + 2 end; "
                 "for i := 2 to 31 do if f[i] then s := s + i * i; for i := 0 to 29 do s := s + c[i]; "
                 "writeln(s) end."},
        LeanCase{"BoolElementNotAtASlotsIndexPastTheHighBound",
                 BOOLS "i, s: int; begin s := 0; for i := 2 to 31 do f[i] := i mod 3 = 0; "
                 "for i := 2 to 32 do if not f[i] and not f[5] then s := s + i; writeln(s) end."},
        LeanCase{"BoolElementNotAtAPairsIndexBelowTheLowBound",
                 BOOLS "i, k, s: int; begin s := 0; for i := 2 to 31 do f[i] := i mod 3 = 0; "
                 "for i := 5 downto -1 do for k := 2 to 6 do if not f[k + 5 * i] and not f[5] then s := s + k; "
                 "writeln(s) end."},
        LeanCase{"BoolElementNotAtAComputedIndexPastTheHighBound",
                 BOOLS "i, s: int; g: lint; begin s := 0; for i := 2 to 31 do f[i] := i mod 3 = 0; g := 1; "
                 "for i := 0 to 12 do begin if not f[g + 1] and not f[5] then s := s + i; g := g + 3 end; "
                 "writeln(s) end."},
        LeanCase{"ConstantStoredAtASlotsIndexBelowTheLowBound",
                 BOOLS "i: int; begin for i := 31 downto 1 do f[i] := true; writeln(i) end."},
        LeanCase{"ConstantStoredAtAPairsIndexPastTheHighBound",
                 BOOLS "i, k: int; begin for i := 0 to 6 do for k := 2 to 6 do f[k + i * 5] := true; writeln(i) end."},
        LeanCase{"ConstantStoredAtAComputedIndexPastTheHighBound",
                 BOOLS "i: int; g: lint; begin g := 1; for i := 0 to 20 do begin f[g + 1] := true; g := g + 2 end; "
                 "writeln(g) end."},
        // The BINOPs wrap at 32 bits where the exact sum does not: each
        // element is the one the wrapped index designates, in the bounds or
        // not.
        LeanCase{"PairedIndexWrappingInt32",
                 "program p; var a: array[0..99] of int; i, k, n, s: int; begin for n := 0 to 99 do a[n] := n * 3; "
                 "s := 0; i := 1500000000; k := -1499999997; for n := 0 to 20 do s := s + a[i * 2 + k * 2 + n]; "
                 "i := 53687092; for n := 0 to 9 do s := s + a[i * 80 + n]; "
                 "for n := 0 to 9 do s := s + a[n - i * 80 + 128]; writeln(s); "
                 "for n := 0 to 9 do s := s + a[n - i * 80]; writeln(s) end."},
        // Elements found on entry to an inner loop, their index slot or
        // its pair reached by a var parameter the loop stores into, or
        // stored into by the loop itself: the element moves with each
        // store.
        LeanCase{"FixedPairedElementsIndexedThroughAVarAlias",
                 "program p; var a: array[0..39] of int; ra: array[0..79] of int; g, h, s: int; "
                 "procedure q(var n: int); var j: int; begin for j := 0 to 3 do begin "
                 "s := s * 3 + a[g * 4 + h]; n := n + 1 end end; "
                 "procedure u(var n: int); var j: int; begin for j := 0 to 3 do begin "
                 "s := s * 3 + ra[h * 4 + g]; n := n + 1 end end; "
                 "begin for g := 0 to 39 do a[g] := g * g; for g := 0 to 79 do ra[g] := g + 1000; s := 0; "
                 "g := 1; h := 0; q(g); writeln(s); q(h); writeln(s); u(g); writeln(s); u(h); writeln(s); "
                 "writeln(g); writeln(h) end."},
        LeanCase{"PairedElementsOfInnerLoopsStoringTheirSlots",
                 "program p; var a: array[0..99] of int; g, h, j, s: int; begin for j := 0 to 99 do a[j] := j * 7; "
                 "s := 0; h := 2; for g := 0 to 3 do for j := 0 to 5 do begin s := s + a[g * 10 + h]; "
                 "h := h + 1 end; for h := 0 to 3 do begin g := 1; for j := 0 to 5 do begin "
                 "s := s * 2 mod 1000003 + a[g * 10 + h]; g := g + 1 end end; writeln(s) end."},
        // Run elements at a slot's index compared right after their load:
        // every operator, with a slot on either side and with another
        // element, branching where true and where false.
        LeanCase{"RunElementsComparedAsTheyLoad",
                 "program p; var a: array[1..80] of int; l: array[1..80] of lint; i, j, v, s: int; begin "
                 "for i := 1 to 80 do begin a[i] := (i * 37) mod 23 - 11; l[i] := a[i] end; s := 0; v := 0; "
                 "for i := 1 to 79 do begin if a[i] < v then s := s + 1; if a[i] > v then s := s + 2; "
                 "if a[i] <= v then s := s + 4; if a[i] >= v then s := s + 8; if a[i] = v then s := s + 16; "
                 "if a[i] <> v then s := s + 32; if v < a[i] then s := s + 64; if v >= a[i] then s := s - 3; "
                 "if a[i] < a[i + 1] then s := s + 128; if a[i] >= a[i + 1] then s := s - 5; "
                 "if a[i + 1] = a[i] then s := s + 7; if a[i] <> a[i + 1] then s := s - 1; "
                 "if l[i] < v then s := s + 9; s := s mod 1000003 end; "
                 "j := 1; while a[j] <> 11 do j := j + 1; i := 80; while v < a[i] do i := i - 1; "
                 "while a[j] > -11 do j := j + 1; writeln(s); writeln(i); writeln(j) end."},
        LeanCase{"RunElementComparedPastItsEnd",
                 "program p; var before: int; a: array[3..82] of int; after, i, p: int; begin before := 3; "
                 "after := 4; for i := 3 to 82 do a[i] := i; p := 1000; i := 3; while a[i] < p do i := i + 1; "
                 "writeln(i) end."},
        LeanCase{"RunElementComparedBelowItsLowBound",
                 "program p; var before: int; a: array[3..82] of int; after, j, p: int; begin before := 3; "
                 "after := 4; for j := 3 to 82 do a[j] := j; p := -1; j := 82; while a[j] > p do j := j - 1; "
                 "writeln(j) end."},
        LeanCase{"RunElementsComparedWithTheNextPastItsEnd",
                 "program p; var before: int; a: array[0..79] of int; after, j: int; begin before := 3; "
                 "after := 4; for j := 0 to 79 do a[j] := j * 2; j := 0; while a[j] < a[j + 1] do j := j + 1; "
                 "writeln(j) end."},
        // Elements an inner loop cannot move, found on each entry to it:
        // read, compared, written (an int8 wrapping), of a record, of a
        // constant index, beside elements whose index the loop changes.
        // Arrays of 64 or more bools or numbers are held as typed runs.
        LeanCase{"RunElementsWrapPerType",
                 "program p; var b: array[0..99] of int8; h: array[0..99] of int16; u: array[0..99] of uint32; "
                 "l: array[0..99] of lint; f: array[0..99] of bool; i: int; begin for i := 0 to 7 do begin "
                 "b[i] := i * 20 + 100; h[i] := i * 5000 + 20000; u[i] := i; u[i] := u[i] - 5; l[i] := i; "
                 "l[i] := l[i] * 3000000000 * 4000000000; f[i] := i > 4 end; for i := 0 to 7 do begin "
                 "writeln(b[i]); writeln(h[i]); writeln(u[i]); writeln(l[i]); writeln(f[i]) end end."},
        LeanCase{"RunElementsCopiedAlongInALoop",
                 "program p; var a: array[0..99] of int; f: array[0..99] of bool; i: int; begin "
                 "for i := 0 to 99 do begin a[i] := i * 3; f[i] := i mod 3 = 0 end; "
                 "for i := 1 to 99 do begin a[i] := a[i - 1]; f[i] := f[i - 1] end; "
                 "writeln(a[99]); writeln(f[99]) end."},
        // Runs of each width shifted by one and swapped pairwise: a copy
        // between two elements moves all of the tag's bytes, no more.
        LeanCase{"RunElementsOfEachWidthShiftedAndSwapped",
                 "program p; var b: array[0..99] of int8; h: array[0..99] of int16; r: array[0..99] of real; "
                 "l: array[0..99] of lint; i: int; t: real; begin for i := 0 to 99 do begin "
                 "b[i] := i mod 50 * 5 - 120; h[i] := i * 600 - 29000; r[i] := i * 0.25 - 7.5; "
                 "l[i] := i * 3000000000 - 9000000000 end; for i := 99 downto 1 do begin b[i] := b[i - 1]; "
                 "h[i] := h[i - 1]; r[i] := r[i - 1]; l[i] := l[i - 1] end; for i := 0 to 98 do begin "
                 "t := r[i]; r[i] := r[i + 1]; r[i + 1] := t end; writeln(b[50]); writeln(h[50]); "
                 "writeln(r[50]); writeln(l[50]); writeln(r[99]); writeln(b[1]); writeln(h[99]); writeln(l[99]) end."},
        LeanCase{"RunElementsReadOnePastEachEnd",
                 "program p; var a: array[1..100] of int16; i, s: int; begin for i := 1 to 100 do a[i] := i; "
                 "s := 0; for i := 100 downto 0 do s := s + a[i]; writeln(s) end."},
        LeanCase{"RunElementWrittenOnePastItsEnd",
                 "program p; var a: array[1..100] of real; i: int; begin for i := 1 to 101 do a[i] := i * 0.5; "
                 "writeln(a[100]) end."},
        LeanCase{"RunElementsShiftedPastTheLowBound",
                 "program p; var a: array[0..99] of uint8; i: int; begin for i := 99 downto 0 do "
                 "a[i] := a[i - 1] + 1; writeln(a[99]) end."},
        LeanCase{"RunElementsStoredFromOtherTypes",
                 "program p; var a: array[0..99] of int8; u: array[0..99] of uint32; r: array[0..99] of real; "
                 "l: array[0..99] of lint; i: int; k: lint; s: int16; begin k := 5000000000; s := -300; "
                 "for i := 0 to 99 do begin a[i] := k + i; u[i] := s - i; l[i] := s; a[i] := a[i] - 1; "
                 "l[i] := l[i] + a[i] end; for i := 0 to 99 do r[i] := i; for i := 0 to 99 do r[i] := r[i] + l[i]; "
                 "writeln(a[0]); writeln(a[99]); writeln(u[0]); writeln(u[99]); writeln(r[99]); writeln(l[50]) end."},
        LeanCase{"RunElementsByVarFromALoop",
                 "program p; var a: array[0..99] of int16; i: int; procedure twice(var v: int16); "
                 "begin v := v * 2 + 1 end; begin for i := 0 to 99 do a[i] := i * 700; for i := 0 to 99 do "
                 "begin twice(a[i]); if a[i] < 0 then a[i] := -a[i] end; writeln(a[10]); writeln(a[99]) end."},
        LeanCase{"RunElementsOfALoopWhoseCallsDeclareRuns",
                 "program p; var a: array[0..99] of int; b: array[0..99] of bool; i: int; "
                 "procedure grow(var v: int); var big: array[0..999] of int; "
                 "begin big[5] := v; v := big[5] * 2 + 1 end; "
                 "begin for i := 0 to 99 do a[i] := i; for i := 0 to 99 do begin b[i] := a[i] mod 3 = 0; "
                 "grow(a[i]); if b[i] then a[i] := a[i] + 1 end; writeln(a[99]); writeln(b[98]) end."},
        LeanCase{"RunFieldsOfRecordsInALoop",
                 "program p; type Pt = record x, y, vx, vy: int16; end; var q: array[0..39] of Pt; i, s: int; "
                 "begin for i := 0 to 39 do begin q[i].x := i; q[i].y := 100 - i; q[i].vx := i mod 3 - 1; "
                 "q[i].vy := 30000 end; for s := 1 to 3 do for i := 0 to 39 do begin q[i].x := q[i].x + q[i].vx; "
                 "q[i].vy := q[i].vy + 1000; if q[i].x < 0 then q[i].vx := -q[i].vx end; "
                 "writeln(q[0].x); writeln(q[39].y); writeln(q[5].vy); writeln(q[40].x) end."},
        // Fields of records in a run read as values at a slot's index, a
        // record's size apart from a low bound past 0; an index past the
        // last record or below the first leaves before its statement.
        LeanCase{"RunFieldsReadAtAStride",
                 "program p; type Pt = record x, y, z: int; end; var q: array[3..40] of Pt; i: int; t: lint; "
                 "begin for i := 3 to 40 do begin q[i].x := i; q[i].y := i * 7 - 100; q[i].z := 1000 - i end; "
                 "t := 0; for i := 3 to 40 do t := t + q[i].x * 3 + q[i].y - q[i].z; writeln(t); "
                 "for i := 38 to 41 do t := t + q[i].y; writeln(t) end."},
        LeanCase{"RunFieldReadAtAStrideBelowItsLowBound",
                 "program p; type Pt = record x, y, z: int; end; var q: array[3..40] of Pt; i: int; t: lint; "
                 "begin for i := 3 to 40 do begin q[i].x := i; q[i].y := i * 7 - 100; q[i].z := 1000 - i end; "
                 "t := 0; for i := 6 downto 0 do t := t + q[i].z; writeln(t) end."},
        // An element of a run read as the left operand of the BINOP its
        // own store takes: loaded as that BINOP reads a slot of its tag (an
        // int32 or uint32 extended for a 64-bit operation, a double's
        // bits), also where the right operand is the element itself, and
        // in records; a bound passed by the target leaves before anything
        // is stored.
        LeanCase{"RunElementsLoadedForTheirOwnStores",
                 "program p; type Pt = record x, y: int; r: real; end; var a: array[0..99] of int; "
                 "u: array[0..99] of uint32; l: array[0..99] of lint; r: array[0..99] of real; q: array[0..79] of Pt; "
                 "i: int; k: lint; begin k := 3000000000; for i := 0 to 99 do begin a[i] := i - 50; u[i] := i; "
                 "u[i] := u[i] - 5; l[i] := i * 7; r[i] := i * 0.5 end; for i := 0 to 79 do begin q[i].x := i - 40; "
                 "q[i].y := 3 - i; q[i].r := i end; for i := 0 to 99 do begin a[i] := a[i] * k div 1000000; "
                 "u[i] := u[i] + k; l[i] := l[i] - a[i]; r[i] := r[i] * 1.5 + a[i]; a[i] := a[i] + a[i] end; "
                 "for i := 0 to 79 do begin q[i].x := q[i].x * k div 7; q[i].y := q[i].y - q[i].x; "
                 "q[i].r := q[i].r / 4 + q[i].y end; writeln(a[3]); writeln(a[97]); writeln(u[0]); writeln(u[99]); "
                 "writeln(l[2]); writeln(r[1]); writeln(q[0].x); writeln(q[0].y); writeln(q[79].r) end."},
        LeanCase{"RunElementLoadedForItsStorePastItsBound",
                 "program p; var a: array[0..99] of int; i: int; begin for i := 0 to 99 do a[i] := i; "
                 "for i := 95 to 100 do a[i] := a[i] * 3; writeln(a[99]) end."},
        LeanCase{"RunElementLoadedForItsStoreBelowItsLowBound",
                 "program p; var r: array[1..100] of real; i: int; begin for i := 1 to 100 do r[i] := i; "
                 "for i := 4 downto 0 do r[i] := r[i] / 2.0 - i; writeln(r[1]) end."},
        // Statements outside loops on elements of runs, one instruction
        // at a time: read, written with a conversion and a wrap, copied
        // from element to element, passed by var, read and written through
        // a pointer; an index one past each end fails.
        LeanCase{"RunElementsInStraightStatements",
                 "program p; var a: array[0..99] of int8; u: array[0..99] of uint16; r: array[0..99] of real; "
                 "f: array[0..99] of bool; l: array[0..99] of lint; x: int8; y: real; k: int; "
                 "procedure bump(var v: int8); begin v := v + 100 end; procedure show(v: real); begin writeln(v) end; "
                 "begin a[3] := 100; x := a[3]; show(a[3]); "
                 "a[3] := a[3] + 100; a[4] := a[3]; u[7] := a[4]; u[8] := u[7] - 1; r[3] := u[8]; y := r[3] / 4; "
                 "r[4] := y; f[2] := u[7] > 5; f[3] := f[2]; l[9] := u[8]; l[10] := l[9] * 4000000000; k := 9; "
                 "a[k] := x; bump(a[k]); bump(a[k]); show(a[k]); show(r[4]); show(l[10]); writeln(a[3]); writeln(a[4]); writeln(u[7]); writeln(u[8]); "
                 "writeln(r[3]); writeln(r[4]); writeln(f[3]); writeln(l[10]); writeln(a[9]); writeln(x) end."},
        LeanCase{"RunElementWrittenPastItsEndInAStatement",
                 "program p; var a: array[0..99] of int16; k: int; begin a[99] := 7; k := 99; a[k] := a[99] + 1; "
                 "writeln(a[k]); a[k - 1] := a[k] * 2; a[k - 2] := a[k - 1] * 3; writeln(a[97]); a[0] := a[97]; "
                 "k := k + 1; a[k] := 1; writeln(a[0]) end."},
        LeanCase{"RunElementReadBelowItsLowBoundInAStatement",
                 "program p; var a: array[1..100] of uint8; x: uint8; k: int; begin a[1] := 255; k := 1; "
                 "x := a[k] + 2; writeln(x); a[k + 1] := a[k] + x; a[k + 2] := a[k + 1] * 3; writeln(a[3]); "
                 "x := a[3] - a[2]; k := 0; x := a[k]; writeln(x) end."},
        // A recursive sort over an array passed by var: the middle element
        // read before the loop, the loops' elements, the swaps.
        LeanCase{"RunElementsOfAVarArrayInARecursion",
                 "program p; type Arr = array[0..79] of int; var a: Arr; k: int; "
                 "procedure sort(var v: Arr; lo, hi: int); forward; "
                 "procedure part(var v: Arr; lo, hi: int); var i, j, m, t: int; begin i := lo; j := hi; "
                 "m := v[(lo + hi) div 2]; while i <= j do begin while v[i] < m do i := i + 1; "
                 "while v[j] > m do j := j - 1; if i <= j then begin t := v[i]; v[i] := v[j]; v[j] := t; "
                 "i := i + 1; j := j - 1 end end; if lo < j then sort(v, lo, j); if i < hi then sort(v, i, hi) end; "
                 "procedure sort(var v: Arr; lo, hi: int); begin part(v, lo, hi) end; "
                 "begin for k := 0 to 79 do a[k] := (k * 37) mod 101 - 50; sort(a, 0, 79); writeln(a[0]); "
                 "writeln(a[40]); writeln(a[79]) end."},
        LeanCase{"RunElementPastItsBound",
                 "program p; var a: array[0..99] of int; i: int; begin for i := 0 to 100 do a[i] := i end."},
        // Bool variables tested as loops' and ifs' conditions, both ways
        // round, by the branch that reads them.
        LeanCase{"BoolSlotsTestedByBranches",
                 "program p; var moving, odd, done: bool; k, s, r: int; begin s := 0; for r := 1 to 20 do begin "
                 "moving := true; k := 0; while moving do begin k := k + 1; odd := k mod 2 = 1; "
                 "if odd then s := s + k else s := s - 1; if not odd then s := s * 2 mod 1000; "
                 "if k >= r then moving := false end; done := false; repeat k := k - 1; done := k <= 3 until done; "
                 "s := s + k end; writeln(s) end."},
        // Copies and stores on run elements at an int32 slot's index, each
        // passing a bound of its run (a low bound past 0, widths of 1 to 8
        // bytes): the statement leaves before anything of it is written.
        LeanCase{"RunElementCopiedOutPastItsEnd",
                 "program p; var a: array[1..100] of int16; i: int; s: int16; begin for i := 1 to 100 do a[i] := i; "
                 "s := 0; for i := 97 to 101 do begin s := a[i]; writeln(s) end end."},
        LeanCase{"RunElementCopiedInBelowItsLowBound",
                 "program p; var a: array[1..100] of lint; i: int; s: lint; begin s := 5000000000; "
                 "for i := 3 downto 0 do begin a[i] := s; s := s + 1 end; writeln(a[1]) end."},
        LeanCase{"RunElementCopiedToAnElementPastItsEnd",
                 "program p; var a: array[1..100] of int8; i: int; begin for i := 1 to 100 do a[i] := i; "
                 "for i := 98 to 101 do a[i] := a[i - 1]; writeln(a[100]) end."},
        LeanCase{"RunElementCopiedFromAnElementBelowItsLowBound",
                 "program p; var a: array[1..100] of real; b: array[0..99] of real; i: int; begin "
                 "for i := 1 to 100 do a[i] := i / 4; for i := 3 downto 0 do b[i] := a[i]; writeln(b[1]) end."},
        LeanCase{"RunElementAddedToPastItsEnd",
                 "program p; var a: array[1..100] of uint32; i: int; begin for i := 97 to 101 do a[i] := a[i] + 7; "
                 "writeln(a[100]) end."},
        LeanCase{"RunElementSetToAConstantBelowItsLowBound",
                 "program p; var f: array[1..100] of bool; i: int; begin for i := 1 to 100 do f[i] := false; "
                 "for i := 2 downto -1 do f[i] := true; writeln(f[1]); writeln(f[3]) end."},
        LeanCase{"RunElementsByVarAcrossCalls",
                 "program p; var a: array[0..99] of int8; procedure inner(var v: int8); "
                 "var big: array[0..200] of int32; begin big[3] := 5; v := v * 2 + big[3] end; "
                 "procedure outer(var v: int8); var big: array[0..300] of real; k: int; begin big[7] := 1; "
                 "for k := 1 to 3 do inner(v); v := v + 1 end; begin a[2] := 1; outer(a[2]); outer(a[2]); "
                 "outer(a[99]); writeln(a[2]); writeln(a[99]) end."},
        LeanCase{"FixedElementsOfInnerLoops",
                 "program p; type Pt = record x, y: int; end; var before: int; w, v: array[0..5] of int; "
                 "best: array[0..30] of int; q: array[1..3] of Pt; t: array[0..3] of int8; i, c, k, s, after: int; "
                 "r: lint; begin before := 3; after := 4; for i := 0 to 5 do begin w[i] := i * 2 + 1; "
                 "v[i] := i * 5 + 3 end; for i := 1 to 3 do q[i].y := i * 7; s := 0; r := 0; k := 2; "
                 "for i := 0 to 5 do for c := 30 downto w[i] do begin s := best[c - w[i]] + v[i]; "
                 "if s > best[c] then best[c] := s end; for i := 1 to 3 do for c := 1 to 4 do begin "
                 "r := r * 3 + q[i].y + v[3] + w[k + 1]; t[k] := t[k] + 100 end; writeln(best[30]); writeln(r); "
                 "writeln(t[2]); writeln(before); writeln(after) end."},
        // Results stored straight into run elements of every width: from
        // operations that read the element or not, a truth into a bool, a
        // division by zero after the element was found (nothing stored).
        LeanCase{"RunElementsStoredFromResults",
                 "program p; var b8: array[0..99] of int8; w16: array[0..99] of uint16; n: array[0..99] of int; "
                 "l: array[0..99] of lint; f: array[0..99] of real; t: array[0..99] of bool; i, d: int; s: lint; "
                 "begin d := 5; for i := 0 to 99 do begin b8[i] := i * 7 + 100; w16[(i * 13) mod 100] := i * 999; "
                 "n[i mod 50] := n[i mod 50] * 3 + i; l[i] := i * 4000000000; f[99 - i] := i / 8; "
                 "t[i] := i mod 3 = 0 end; s := 0; for i := 0 to 99 do "
                 "begin s := s * 7 + b8[i] + w16[i] + n[i] + l[i] mod 1000; if t[i] then s := s + 1 end; "
                 "writeln(s); writeln(f[3]); for i := 0 to 9 do n[i] := 1000 div (d - i); writeln(n[4]) end."},
        // The same over typed runs (64 elements or more): the elements a
        // loop only reads are copied on its entry, of every width.
        LeanCase{"FixedRunElementsOfInnerLoops",
                 "program p; var w, v: array[0..69] of int; best: array[0..300] of int; t: array[0..99] of int8; "
                 "n8: array[0..99] of int8; u: array[0..99] of uint32; f: array[0..99] of real; "
                 "i, c, k, s: int; r: lint; x: real; begin for i := 0 to 69 do begin w[i] := i * 2 + 1; "
                 "v[i] := i * 5 + 3 end; for i := 0 to 99 do begin n8[i] := -i; u[i] := 4000000000 + i; "
                 "f[i] := i / 4 end; s := 0; r := 0; x := 0; k := 2; for i := 0 to 69 do for c := 300 downto w[i] "
                 "do begin s := best[c - w[i]] + v[i]; if s > best[c] then best[c] := s end; for i := 1 to 90 do "
                 "for c := 1 to 4 do begin r := r * 3 + n8[i] + u[i] + v[k + 1]; x := x + f[i]; "
                 "t[k] := t[k] + 100 end; writeln(best[300]); writeln(r); writeln(x); writeln(t[2]) end."},
        // A var array the loop stores into may be the run of the element
        // it reads: the copy would stay behind its stores.
        LeanCase{"FixedRunElementOfAnArrayStoredThroughAnother",
                 "program p; var a, b: array[0..79] of int; s, k: int; "
                 "procedure q(var x: array[0..79] of int; var y: array[0..79] of int); var j: int; "
                 "begin for j := 0 to 5 do begin s := s * 3 + x[k]; y[k] := y[k] + j end end; "
                 "begin for k := 0 to 79 do begin a[k] := k; b[k] := 2 * k end; s := 0; k := 7; q(a, b); "
                 "writeln(s); q(a, a); writeln(s); q(b, b); writeln(s); writeln(a[7]); writeln(b[7]) end."},
        LeanCase{"FixedElementPastItsBoundOnEntry",
                 "program p; var before: int; w: array[0..4] of int; after, i, j, s: int; begin before := 3; "
                 "after := 4; s := 0; for i := 0 to 4 do w[i] := i; for i := 0 to 6 do for j := 0 to 3 do "
                 "s := s + w[i] * j; writeln(s) end."},
        LeanCase{"FixedElementBelowItsBoundOnEntry",
                 "program p; var before: int; a: array[3..7] of int; after, i, j, s: int; begin before := 3; "
                 "after := 4; s := 0; for i := 3 to 7 do a[i] := i; for i := 7 downto 0 do for j := 1 to 3 do "
                 "a[i - 1] := a[i] + j; writeln(a[3]) end."},
        // A loop that runs no pass reads none of its elements.
        LeanCase{"FixedElementPastItsBoundInALoopOfNoPass",
                 "program p; var before: int; w: array[0..4] of int; after, i, j, s: int; begin before := 3; "
                 "after := 4; s := 0; for i := 0 to 9 do begin for j := 1 to i - 20 do s := s + w[i + 3]; "
                 "s := s + i end; writeln(s) end."},
        // The index slot reached by a var parameter the loop stores into,
        // and the other way round: the element moves with each store.
        LeanCase{"FixedElementIndexedThroughAVarAlias",
                 "program p; var a: array[0..19] of int; g, s: int; "
                 "procedure q(var n: int); var j: int; begin for j := 0 to 3 do begin s := s + a[g]; "
                 "n := n + 1 end end; "
                 "procedure u(var n: int); var j: int; begin for j := 0 to 3 do begin s := s * 3 + a[n]; "
                 "g := g + 1 end end; begin for g := 0 to 19 do a[g] := g * g; s := 0; g := 1; q(g); q(g); "
                 "writeln(s); u(g); writeln(s); writeln(g) end."},
        // The index slot an element of an array the loop stores into.
        LeanCase{"FixedElementIndexedThroughAStoredElement",
                 "program p; var a, b: array[0..9] of int; s: int; "
                 "procedure q(var n: int); var j: int; begin for j := 0 to 5 do begin s := s * 3 + b[n]; "
                 "a[j] := a[j] + 1 end end; begin for s := 0 to 9 do b[s] := s * 10; s := 0; a[2] := 0; q(a[2]); "
                 "writeln(s); writeln(a[2]) end."},
        // Stores into the element through another element, and an index
        // the loop stores into, which no entry may fix.
        LeanCase{"FixedElementsStoredThroughOtherElements",
                 "program p; var a: array[0..9] of int; i, j, k, s: int; begin for i := 0 to 9 do a[i] := i; "
                 "s := 0; k := 3; for i := 0 to 4 do for j := 0 to 9 do begin s := (s * 2 + a[k] + a[3]) mod 1000003; "
                 "a[j] := a[j] + i end; writeln(s); for i := 0 to 3 do begin k := 0; for j := 0 to 7 do begin "
                 "s := s + a[k] * j; k := k + 1 end end; writeln(s) end."},
        // A loop entered by a jump from before it (the end of the then
        // branch) finds its elements as one entered from the statement
        // before.
        LeanCase{"ALoopEnteredByAJumpFindsItsFixedElements",
                 "program p; var a: array[0..9] of int; i, j, t, s: int; begin for i := 0 to 9 do a[i] := i * 3; "
                 "s := 0; for i := 0 to 9 do begin j := 0; if i mod 2 = 0 then t := 1 else t := 2; "
                 "while j < 3 do begin s := s + a[i] * t; j := j + 1 end end; writeln(s) end."},
        // A routine called in the loop may store into any slot: an element
        // of such a loop is found by each statement.
        LeanCase{"AnElementOfALoopWithACallStaysUnfixed",
                 "program p; var a: array[0..19] of int; g, i, j, s: int; procedure bump(by: int); "
                 "begin g := g + by end; function next(by: int): int; begin g := g + by; Result := g end; "
                 "begin for i := 0 to 19 do a[i] := i * i; s := 0; for i := 1 to 2 do begin g := 0; "
                 "for j := 0 to 5 do begin s := s * 3 + a[g]; bump(i) end end; writeln(s); g := 0; "
                 "for j := 0 to 5 do s := s + a[g] + next(1); writeln(s) end."},
        // A limit computed once on entry to its loop (j <= i - 1): its slot
        // stored into by the loop, which keeps it computed on each pass;
        // stored into through a var parameter either way round; limits
        // that wrap their type on entry (a wrong width or extension would
        // run passes the bytecode never runs); a loop of no pass.
        LeanCase{"KeptLimitStoredIntoByItsLoop",
                 "program p; var i, j, n, s: int; begin s := 0; for i := 1 to 6 do begin n := 9; "
                 "for j := 0 to n - 1 do begin s := s * 3 + j; if j = i then n := n - 3 end end; writeln(s) end."},
        LeanCase{"KeptLimitStoredIntoThroughAVarAlias",
                 "program p; var n, s: int; procedure q(var m: int); var i, j: int; begin for i := 1 to 6 do "
                 "for j := 0 to n + 2 do begin s := s * 3 + j; m := m - 1 end end; "
                 "procedure u(var m: int); var i, j: int; begin for i := 1 to 6 do "
                 "for j := 0 to m - 1 do begin s := s * 3 + j; n := n - 1 end end; "
                 "begin s := 0; n := 9; q(n); writeln(s); writeln(n); n := 24; u(n); writeln(s); writeln(n) end."},
        LeanCase{"KeptLimitWrappingALintUpwards",
                 "program p; var i, j, s: int; n: lint; begin s := 0; n := 5; for i := 1 to 6 do begin "
                 "for j := 0 to n + 1 do s := s * 3 + j; if i = 2 then n := 9223372036854775807 end; "
                 "writeln(s) end."},
        LeanCase{"KeptLimitWrappingALintDownwards",
                 "program p; var i: int; j, n, s: lint; begin s := 0; n := 5; for i := 1 to 6 do begin "
                 "for j := 9 downto n - 1 do s := s * 3 + j; if i = 2 then n := -9223372036854775807 - 1 end; "
                 "writeln(s) end."},
        LeanCase{"KeptLimitWrappingAUint64",
                 "program p; var i, j, s: int; n: uint64; begin s := 0; n := 3; for i := 1 to 6 do begin "
                 "for j := 9 downto n - 1 do s := s * 3 + j; if i = 2 then n := 0 end; writeln(s) end."},
        LeanCase{"KeptLimitOfAUint32PastInt32",
                 "program p; var i, s: int; j: lint; n: uint32; begin s := 0; n := 4; for i := 1 to 6 do begin "
                 "for j := 4294967290 to n + 1 do s := s * 3 + i; if i = 2 then n := 4294967295 end; "
                 "writeln(s) end."},
        // A kept limit tested by the transfer back to it, for each
        // comparison, each way its branch goes and each width of slot: by a
        // step of one, an add, or a jump after the last statement (a loop
        // of its own for each, as one loop keeps its limit).
        LeanCase{"KeptLimitTestedByTheTransferBack",
                 "program p; var i, j, n, s: int; k: lint; u: uint32; begin s := 0; "
                 "for i := 1 to 5 do begin n := i * 3 - 7; j := 0; while j < n + 1 do begin "
                 "s := (s * 3 + j) mod 1000003; j := j + 1 end end; "
                 "for i := 1 to 5 do begin n := i * 3 - 7; j := 9; while j > n - 1 do begin "
                 "s := (s * 3 + j) mod 1000003; j := j - 2 end end; "
                 "for i := 1 to 5 do begin n := i * 3 - 7; j := -4; while j <= n - 1 do begin "
                 "j := j + 1; s := (s * 3 + j) mod 1000003 end end; "
                 "for i := 1 to 5 do begin n := i * 3 - 7; k := 9; while k >= n - 2 do begin "
                 "s := (s * 3 + k) mod 1000003; k := k - 1 end end; "
                 "for i := 1 to 5 do begin n := i * 3 - 7; k := -3; while k < n + 2 do begin "
                 "s := (s * 3 + k) mod 1000003; k := k + 3 end end; "
                 "for i := 1 to 5 do begin n := i * 3 - 7; u := 0; while u < n + 2 do begin "
                 "s := (s * 3 + u) mod 1000003; u := u + 1 end end; "
                 "for i := 1 to 5 do begin n := i * 3 - 7; u := 7; while u >= n + 9 do begin "
                 "u := u - 1; s := (s * 3 + u) mod 1000003 end end; "
                 "writeln(s) end."},
        LeanCase{"KeptLimitOfALoopOfNoPass",
                 "program p; var i, j, s: int; begin s := 0; for i := 0 to 5 do begin "
                 "for j := 0 to i - 3 do s := s * 3 + j; for j := 9 downto i + 6 do s := s + j end; "
                 "writeln(s) end."},
        // Statements between recursive calls, dividing by zero or indexing
        // out of bounds a few calls deep; and a loop whose first statement
        // is on texts, which the loop code hands to that statement's form.
        LeanCase{"ElementStatementsBetweenRecursiveCalls",
                 "program p; var peg: array[0..29] of int; h: array[0..2] of int; moves, check: lint; bad, k: int; "
                 "procedure Solve(n, s, d, v: int); forward; "
                 "procedure Move(n, s, d, v: int); var disk: int; begin if n > 0 then begin Solve(n - 1, s, v, d); "
                 "h[s] := h[s] - 1; disk := peg[s * 10 + h[s]]; "
                 "if h[d] > 0 then if peg[d * 10 + h[d] - 1] < disk then bad := bad + 1; "
                 "peg[d * 10 + h[d]] := disk; h[d] := h[d] + 1; moves := moves + 1; "
                 "check := (check * 3 + disk * 7 + s) mod 1000003; Solve(n - 1, v, d, s) end end; "
                 "procedure Solve(n, s, d, v: int); begin Move(n, s, d, v) end; "
                 "begin for k := 0 to 5 do peg[k] := 6 - k; h[0] := 6; h[1] := 0; h[2] := 0; moves := 0; "
                 "check := 0; bad := 0; Solve(6, 0, 2, 1); writeln(moves); writeln(check); writeln(bad); "
                 "writeln(h[2]) end."},
        LeanCase{"DividingByZeroAFewCallsDeep",
                 "program p; var a: array[0..9] of int; s, t, z: int; procedure R(n: int); forward; "
                 "procedure Q(n: int); var w: int; "
                 "begin if n > 0 then begin w := n * 2; a[n mod 10] := a[n mod 10] + w; s := s + 100 div (n - z); "
                 "t := t + a[w mod 10]; R(n - 1) end end; procedure R(n: int); begin Q(n) end; "
                 "begin z := 3; s := 0; t := 0; R(8); writeln(s); writeln(t) end."},
        LeanCase{"IndexingOutOfBoundsAFewCallsDeep",
                 "program p; var a: array[0..9] of int; s, t: int; procedure R(n: int); forward; "
                 "procedure Q(n: int); var w: int; "
                 "begin if n > 0 then begin w := n * 2; a[n mod 10] := a[n mod 10] + w; s := s + a[12 - n]; "
                 "t := t + a[w mod 10]; R(n - 1) end end; procedure R(n: int); begin Q(n) end; "
                 "begin s := 0; t := 0; R(9); writeln(s); writeln(t) end."},
        LeanCase{"ALoopStartingWithAStatementOnTexts",
                 "program p; var s: string; k, n: int; procedure T(m: int); forward; "
                 "procedure U(m: int); begin s := s + 'ab'; k := k + m; "
                 "n := (n * 3 + k) mod 1000; if m > 0 then T(m - 1) end; procedure T(m: int); begin U(m) end; "
                 "begin s := ''; k := 0; n := 1; T(6); writeln(s); writeln(n); "
                 "repeat s := s + 'c'; k := k + 1; n := n + k until k > 40; writeln(s); writeln(n) end."},
        // Elements of one array share the base an entry finds: a local
        // array and a global one at the same address of different levels,
        // and a var array parameter beside the array it points at, each
        // entry in another frame.
        LeanCase{"ElementsOfArraysAtOneAddressOfOtherLevels",
                 "program p; type A = array[0..3] of int; var z: int; g, h: A; s: int; "
                 "procedure bump(var v: A); var i: int; begin for i := 0 to 3 do begin "
                 "v[i] := v[i] + g[i] + h[i]; g[i] := g[i] + 1 end end; "
                 "procedure walk(k: int); forward; procedure down(k: int); begin walk(k - 1) end; "
                 "procedure walk(k: int); var l: A; i: int; begin for i := 0 to 3 do begin l[i] := g[i] * 2 + k; "
                 "g[i] := g[i] + l[i] mod 3; s := s + l[i] - g[i] end; if k > 0 then down(k); "
                 "bump(h); bump(g) end; "
                 "begin for s := 0 to 3 do begin g[s] := s; h[s] := 10 * s end; s := 0; walk(5); "
                 "writeln(s); writeln(g[3]); writeln(h[2]) end."},
        // A routine's straight statements entered again and again with
        // arguments of other types each time (a 64-bit value, then a 32-bit
        // one): after a few builds for changed tags its code is given up
        // and its forms run.
        LeanCase{"StraightStatementsEnteredWithChangingTypes",
                 "program p; var calls, s, w: lint; t: real; i: int; "
                 "function g(x, y: int; r: real): int; forward; "
                 "function f(x, y: int; r: real): int; begin calls := calls + 1; x := x - 1000; "
                 "t := t + r * 0.5; s := s + x * 3; x := x + 1000; s := s - y; "
                 "if y < x then f := g(x - 1, y, r) else f := y end; "
                 "function g(x, y: int; r: real): int; begin g := f(x, y, r) end; "
                 "begin calls := 0; s := 0; w := 2; t := 0.0; for i := 1 to 12 do begin "
                 "s := s + f(2 + i, i, i) * w; s := s + f(i, 2, 0.25) end; "
                 "writeln(s); writeln(calls); writeln(t) end."},
        // A recursive routine's straight statements and loop read and store
        // through var parameters (the caller's slots, found through their
        // pointers on each entry) beside a real parameter that arrives as
        // an int on every other call.
        LeanCase{"VarParametersInStraightRunsOfARecursion",
                 "program p; var total: lint; m, depth: int; t: real; h: array[0..3] of int; "
                 "procedure Walk(var acc: lint; var c: int; r: real; d: int); forward; "
                 "procedure Step(var acc: lint; var c: int; r: real; d: int); var k: int; "
                 "begin acc := acc + d * 3; c := c + 1; t := t + r * 0.5; acc := acc - c; depth := depth + 1; "
                 "if d > 0 then if d mod 2 = 0 then Walk(acc, c, d, d - 1) else Walk(acc, c, r * 1.5, d - 1); "
                 "for k := 0 to 3 do h[k] := h[k] + c mod 5 + k; "
                 "acc := acc * 2 mod 1000003; c := c - d; depth := depth + c end; "
                 "procedure Walk(var acc: lint; var c: int; r: real; d: int); begin Step(acc, c, r, d) end; "
                 "begin total := 1; m := 0; depth := 0; t := 0.0; Walk(total, m, 0.75, 7); "
                 "Walk(total, m, 2, 2 + m mod 3); "
                 "writeln(total); writeln(m); writeln(depth); writeln(t); writeln(h[3]) end."},
        // A routine's statements and the loop after them run as one code,
        // the loop calling the routine again through another: elements the
        // callee stores are read by the caller's loop after each call.
        LeanCase{"StatementsAndTheirLoopCallingTheRoutineAgain",
                 "program p; var used: array[0..7] of bool; mark: array[0..15] of int; count, calls: lint; "
                 "k, s: int; procedure Go(d: int); forward; "
                 "procedure Probe(d: int); var c, w: int; begin calls := calls + 1; w := d * 2; "
                 "if d = 5 then count := count + 1 else for c := 0 to 5 do "
                 "if not used[c] and (mark[c + d] < w + 3) and not used[5 - c] then begin used[c] := true; "
                 "mark[c + d + 1] := mark[c + d + 1] + w + 1; Go(d + 1); used[c] := false end; "
                 "mark[d] := mark[d] + calls mod 7 end; "
                 "procedure Go(d: int); begin Probe(d) end; "
                 "begin for k := 0 to 15 do mark[k] := 0; for k := 0 to 7 do used[k] := false; count := 0; "
                 "calls := 0; Go(0); s := 0; for k := 0 to 15 do s := s * 3 + mark[k] mod 1000; "
                 "writeln(count); writeln(calls); writeln(s) end."},
        LeanCase{"IndexingOutOfBoundsInALoopAFewCallsDeep",
                 "program p; var a: array[0..9] of int; t: lint; k: int; procedure Go(d: int); forward; "
                 "procedure Probe(d: int); var c, w: int; begin t := t + d; w := 7 - d * 2; t := t * 2; "
                 "for c := 0 to 2 do begin a[c] := a[c] + a[w + c]; if c = 1 then Go(d + 1) end end; "
                 "procedure Go(d: int); begin Probe(d) end; "
                 "begin for k := 0 to 9 do a[k] := k; t := 0; Go(0); writeln(t) end."},
        LeanCase{"DividingByZeroInALoopAFewCallsDeep",
                 "program p; var a: array[0..9] of int; t: lint; k: int; procedure Go(d: int); forward; "
                 "procedure Probe(d: int); var c, w: int; begin t := t + d; w := 4 - d; t := t * 2; "
                 "for c := 0 to 2 do begin a[c + d] := a[c + d] + 100 div w; if c = d mod 3 then Go(d + 1) end end; "
                 "procedure Go(d: int); begin Probe(d) end; "
                 "begin for k := 0 to 9 do a[k] := k; t := 0; Go(0); writeln(t) end."},
        LeanCase{"NotsOfElementsAndTheirJoinsBranching",
                 "program p; var used, seen: array[0..11] of bool; i, k, s, n: int; f: bool; begin "
                 "for i := 0 to 11 do begin if i mod 3 = 1 then used[i] := true else used[i] := false; "
                 "if i mod 4 = 2 then seen[i] := true else seen[i] := false end; s := 0; n := 0; "
                 "for i := 0 to 9 do begin if used[i] and not seen[i + 2] then s := s + i else s := s - 1; "
                 "if not (used[i] and seen[i]) then n := n + 1; f := not used[i + 1]; "
                 "if f and (i > 3) then s := s + 100; if not seen[i] and not used[i] then n := n + 10; "
                 "k := 0; while (k < 10) and not used[k + 1] do k := k + 1; s := s * 2 + k end; "
                 "writeln(s); writeln(n) end."},
        LeanCase{"NotOfAnElementPastItsBoundAFewCallsDeep",
                 "program p; var col, d: array[0..7] of bool; s: lint; k: int; procedure Go(r: int); forward; "
                 "procedure Probe(r: int); var c: int; begin s := s + r; s := s * 3; "
                 "for c := 0 to 3 do if not col[c] and not d[r + c + 2] then begin col[c] := true; d[r + c] := true; "
                 "Go(r + 1); col[c] := false end end; "
                 "procedure Go(r: int); begin Probe(r) end; "
                 "begin for k := 0 to 7 do begin col[k] := false; d[k] := false end; s := 0; Go(0); writeln(s) end."},
        LeanCase{"LoopsOfAStraightRunWaitingForItsCode",
                 "program p; var a: array[0..63] of int; s: lint; k: int; procedure Go(d: int); forward; "
                 "procedure Walk(d: int); var i, m: int; begin m := d * 7; s := s + m; s := s mod 1000003; "
                 "for i := 0 to 59 do begin a[i] := a[i] + i * d + m; if (i = 3) and (d < 3) then Go(d + 1); "
                 "for m := 0 to 2 do s := s + a[i + m] end end; "
                 "procedure Go(d: int); begin Walk(d) end; "
                 "begin for k := 0 to 63 do a[k] := k; s := 0; Go(0); Go(5); Go(6); writeln(s); "
                 "for k := 0 to 63 do s := s + a[k]; writeln(s) end."},
        // Each operation that takes the operand computed just before it,
        // from each kind that computes one, wrapping in every width.
        LeanCase{"StoresOfOperandsComputedJustBefore",
                 "program p; var i, k: int; a: int8; w: uint16; u: uint32; g: lint; h: ulint; begin a := 0; "
                 "w := 0; u := 4294967000; g := 9223372036854775000; h := 5; for i := 1 to 40 do begin "
                 "k := (i * 7) mod 11 - 5; a := k * 37 + i; w := (i + 65530) * 3; u := -(u + 100) - i; "
                 "g := -(g + i * 1000) * 3; h := h * 3 + i end; "
                 "writeln(k); writeln(a); writeln(w); writeln(u); writeln(g); writeln(h) end."},
        LeanCase{"RealsOfOperandsComputedJustBefore",
                 "program p; var i: int; u: uint32; g: lint; r, x: real; begin u := 4294967000; "
                 "g := 9223372036854775000; r := 0.5; x := 0.0; for i := 1 to 40 do begin u := u + 7; g := g + 3; "
                 "x := x + (i * 3) / 2.0 + -(r * 2.0) + (u + 1) * 0.5 + -(g div 1000000000000) * 0.25; "
                 "r := Root(x * x + 1.0) end; writeln(x); writeln(r) end."},
        LeanCase{"TestsOfOperandsComputedJustBefore",
                 "program p; var i, k, n: int; b: bool; begin n := 0; b := false; for i := 1 to 40 do begin "
                 "k := (i * 7) mod 11 - 5; b := i mod 4 > 1; if b then n := n + 1; "
                 "if (k > 0) and (i > 3) then n := n + 10; if (i * 3) mod 7 < 4 then n := n + 100; "
                 "if -k > i mod 5 then n := n + 1000 end; writeln(n); writeln(b) end."},
        LeanCase{"TextCharacterPastTheEnd",
                 "program p; var i, n: int; s: string; c: int8; begin s := 'abcdefgh'; n := 0; "
                 "for i := 0 to 11 do begin c := s[i]; n := n + c end; writeln(n) end."},
        // The left operand widened after the right one was computed: each
        // takes its own register.
        LeanCase{"OperandsComputedBeforeTheLastStep",
                 "program p; var i: int; u: uint32; g: lint; x, y: real; b: bool; begin u := 4294967290; "
                 "g := -9223372036854775800; x := 0.0; y := 0.0; for i := 1 to 30 do begin "
                 "x := x + (i * 3 - 40) * (y + 0.5); y := (u + i) / (x * x + 1.0) + (g - i) * 1.0e-18; "
                 "b := i * 2 - 31 > x * 0.25; if (u + i) mod 5 < y * 3.0 then x := x - 1.0 end; "
                 "writeln(x); writeln(y); writeln(b) end."},
        LeanCase{"DividingByAComputedZero",
                 "program p; var i, n: int; g: lint; x: real; begin n := 0; g := 0; x := 0.0; "
                 "for i := 1 to 30 do begin g := g + 7000 div (i * 2 - 24); x := x + 1.0 / (i - 3); "
                 "n := n + 1000 mod (i - 20) end; writeln(g); writeln(n) end."},
        LeanCase{"RemainderByAComputedZero",
                 "program p; var i, n: int; g: lint; begin n := 0; g := 0; "
                 "for i := 1 to 30 do begin g := g + 7000 mod (i * 2 - 14); n := n + 9 div (i + 1) end; "
                 "writeln(g); writeln(n) end."},
        LeanCase{"TextCharacterOfAComputedIndexPastTheEnd",
                 "program p; var i, n: int; s: string; begin s := 'abcdefgh'; n := 0; "
                 "for i := 1 to 12 do n := n + s[(i * 5) mod 9]; writeln(n) end."},
        // Elements indexed by a character of a text (c[s[i]]): the
        // character read as IDX reads it, a signed byte, 0 past the text's
        // end; an index outside the bounds fails as the steps fail.
        LeanCase{"ElementsIndexedByCharactersOfBytesPast127",
                 "program p; var s: string; i, k: int; c: array[-128..255] of int; "
                 "g: array[-128..255] of array[0..3] of int; begin s := 'abé~ÿzaéz+'; "
                 "for k := 1 to 3 do for i := 0 to 12 do begin c[s[i]] := c[s[i]] + i; g[s[i]][k] := i end; "
                 "writeln(c[-61]); writeln(c[-87]); writeln(c[-65]); writeln(c[97]); writeln(c[195]); "
                 "writeln(g[-61][3]); writeln(g[195][2]) end."},
        // uint32 values wrapping on +, -, * and shl, shifted right with
        // the top bit set, mixed with int and lint, and indices mixing
        // uint32 and int64 operations (each reads its operands in its own
        // type): a CRC table and its use.
        LeanCase{"Uint32WrapAndIndicesOfMixedIntegerTypes",
                 "program p; var tab: array[0..255] of uint32; c, crc, b, u, v: uint32; i, k, n: int; l: lint; "
                 "begin for i := 0 to 255 do begin c := i; for k := 1 to 8 do if (c and 1) = 1 then "
                 "c := 3988292384 xor (c shr 1) else c := c shr 1; tab[i] := c end; crc := 4294967295; "
                 "u := 4000000000; v := 3; l := 5; n := 0; for i := 1 to 300 do begin "
                 "b := (i * 31 + i div 256) mod 256; crc := tab[(crc xor b) and 255] xor (crc shr 8); "
                 "u := u + 3000000000; v := v * 2654435761; v := v shl 3; v := v - u; n := n + tab[(u + v) shr 25]; "
                 "l := l + tab[(v - i) and 255] + u; n := n - tab[((u * v) shr 25) and 255] end; "
                 "writeln(crc xor 4294967295); writeln(u); writeln(v); writeln(l); writeln(n) end."},
        // The same elements in a routine's straight run, before its loop
        // and in the main part outside loops.
        LeanCase{"IndicesOfMixedIntegerTypesOutsideLoops",
                 "program p; var tab: array[0..15] of int; u, w: uint32; i, n: int; procedure Bump(k: int); "
                 "begin tab[(u xor w) and 15] := tab[(u xor w) and 15] + k; u := u * 2654435761 + w end; "
                 "begin u := 7; w := 4294967295; n := 0; Bump(3); tab[(u xor w) and 15] := 5; "
                 "for i := 1 to 50 do Bump(i); for i := 0 to 15 do n := n + tab[i] * i; writeln(n) end."},
        LeanCase{"AnIndexOfMixedIntegerTypesPastTheBound",
                 "program p; var a: array[0..99] of int; u, w: uint32; i, s: int; begin u := 4294967200; w := 7; "
                 "s := 0; for i := 0 to 99 do a[i] := i; for i := 1 to 80 do s := s + a[((u + w) xor i) and 127]; "
                 "writeln(s) end."},
        // A character on the left of a compare: with a character (bytes
        // past 127, past the end of either text, of an empty text), a
        // constant text of one, two or no characters, numbers, uint32 and
        // lint slots and a computed lint (compared in their low 32 bits).
        LeanCase{"CharactersComparedOnTheLeft",
                 "program p; var s, t, e: string; i, j, n, m, k: int; u: uint32; l: lint; f: bool; begin "
                 "s := 'abcaé~b'; t := 'baé'; e := ''; n := 0; m := 0; k := 0; u := 97; l := 4294967393; "
                 "for i := 0 to 8 do for j := 0 to 4 do begin if s[i] = t[j] then n := n + 1; "
                 "if s[i] = 'a' then m := m + 1; if s[i] <> 'ab' then m := m + 10; if s[i] = '' then m := m + 100; "
                 "if s[i] = 98 then k := k + 1; if s[i] = u then k := k + 10; if s[i] = l then k := k + 100; "
                 "if (s[i] = 'c') or (t[j] = 'b') then k := k + 1000; f := s[i] = t[j]; if f then n := n + 10; "
                 "if s[i] = -61 then n := n + 1000; if s[i] = j + 96 then n := n + 10000; "
                 "if s[i] = l + j then n := n + 100000; if s[i] = e[j] then n := n + 100 end; "
                 "writeln(n); writeln(m); writeln(k) end."},
        LeanCase{"ElementsIndexedByCharactersPastTheEnd",
                 "program p; var s: string; i, k: int; c: array[0..255] of int; begin s := 'abcabcdd'; "
                 "for k := 1 to 3 do for i := 0 to 30 do c[s[i]] := c[s[i]] + k; "
                 "writeln(c[0]); writeln(c[97]); writeln(c[100]) end."},
        LeanCase{"ElementsIndexedByCharactersOfAnEmptyText",
                 "program p; var s: string; i, k: int; c: array[0..9] of int; begin s := ''; "
                 "for k := 1 to 3 do for i := 0 to 20 do c[s[i]] := c[s[i]] + 1; writeln(c[0]) end."},
        LeanCase{"AnElementIndexedByACharacterBelowItsLowBound",
                 "program p; var s: string; i, n: int; c: array[97..122] of int; begin "
                 "s := 'abcdefghijklmnopqrstuvwxyzabcA'; n := 0; for i := 0 to 29 do begin c[s[i]] := c[s[i]] + 1; "
                 "n := n + i end; writeln(n) end."},
        LeanCase{"AnElementIndexedByAByteAbove127",
                 "program p; var s: string; i, n: int; c: array[0..255] of int; begin "
                 "s := 'abcdefghijklmnopqrstuvwxyzé'; n := 0; for i := 0 to 29 do begin n := n + c[s[i]]; "
                 "c[s[i]] := i end; writeln(n) end."},
        LeanCase{"AnElementIndexedByACharacterAboveItsHighBound",
                 "program p; var s: string; i, n: int; c: array[0..99] of int; begin "
                 "s := 'abcabcabcabcabcabcabcabcz'; n := 0; for i := 0 to 29 do begin c[s[i]] := c[s[i]] + i; "
                 "n := n + c[s[i]] end; writeln(n) end."},
        // Recursions through call statements and values: their calls, tests,
        // results and returns as direct forms, sliced anywhere.
        LeanCase{"RecursionThroughATwin",
                 "program p; function Fib(n: int): int; forward; function Fib2(n: int): int; begin "
                 "if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end; "
                 "function Fib(n: int): int; begin if n < 2 then Result := n else Result := Fib2(n - 1) + Fib2(n - 2) end; "
                 "begin writeln(Fib(9)); writeln(Fib(-3)) end."},
        LeanCase{"RecursionOfCallsInsideArguments",
                 "program p; var calls: lint; function Tak(x, y, z: int): int; forward; "
                 "function TakStep(x, y, z: int): int; begin calls := calls + 1; z := z + 0; if y < x then "
                 "Result := Tak(Tak(x - 1, y, z), Tak(y - 1, z, x), Tak(z - 1, x, y)) else Result := z end; "
                 "function Tak(x, y, z: int): int; begin Result := TakStep(x, y, z) end; "
                 "begin calls := 0; writeln(Tak(6, 3, 1)); writeln(calls) end."},
        // Arguments of a slot plus or minus a constant: int slots holding
        // an int or a lint, a lint, a byte, a negative int.
        LeanCase{"RecursionOfASlotAndAConstantAsArgument",
                 "program p; var k: int; b: byte; s: lint; function Down(n: int; var acc: lint): int; forward; "
                 "function Twin(n: int; var acc: lint): int; begin acc := acc * 3 + n; if n < 1 then Result := n "
                 "else Result := Down(n - 1, acc) + Down(n - 3, acc) end; "
                 "function Down(n: int; var acc: lint): int; begin if n < 1 then Result := n "
                 "else Result := Twin(n - 2, acc) - Twin(n + 1 - 2, acc) end; "
                 "procedure Walk(var m: int; c: byte); forward; procedure Step(var m: int; c: byte); begin if c > 0 then "
                 "begin m := m * 2 + c; Walk(m, c - 1) end end; procedure Walk(var m: int; c: byte); begin Step(m, c) end; "
                 "function Same(x: lint): lint; begin Result := x end; "
                 "begin k := 7; s := 0; writeln(Down(k + 2, s)); writeln(s); writeln(Same(s - 5)); b := 5; "
                 "Walk(k, b); writeln(k); k := -3; writeln(Same(k - 1)); writeln(Same(k + 10)) end."},
        LeanCase{"RecursionPassingAVarParameterOn",
                 "program p; var s: int; g: lint; procedure Walk(n: int; var acc: int; var w: lint); forward; "
                 "procedure Step(n: int; var acc: int; var w: lint); begin if n > 0 then begin acc := acc * 3 + n; "
                 "w := w - acc; Walk(n - 1, acc, w); Walk(n - 2, acc, w) end end; "
                 "procedure Walk(n: int; var acc: int; var w: lint); begin Step(n, acc, w) end; "
                 "begin s := 1; g := 0; Walk(7, s, g); writeln(s); writeln(g) end."},
        LeanCase{"RecursionOfARealPassedAnInt",
                 "program p; var k: int; function Half(x: real; n: int): real; forward; "
                 "function Down(x: real; n: int): real; begin if n < 1 then Result := x else "
                 "Result := Half(x * 0.5 + n, n - 1) + Half(n, n - 2) end; "
                 "function Half(x: real; n: int): real; begin Result := Down(x, n) end; "
                 "begin k := 5; writeln(Half(k, 6)); writeln(Down(3, k)) end."},
        LeanCase{"RecursionFailingDeepInside",
                 "program p; function F(n, d: int): int; forward; function G(n, d: int): int; begin "
                 "if n < 1 then Result := 100 div d else Result := F(n - 1, d - 1) + F(n - 2, d) end; "
                 "function F(n, d: int): int; begin Result := G(n, d) end; begin writeln(G(8, 20)); writeln(G(8, 5)) end."},
        // An entry may find its slots where the last one did only while
        // each still holds a plain scalar of the tag the code was built for,
        // in the frame the entry runs in.
        LeanCase{"LoopEntriesWithATagChangedBetween",
                 "program p; var s: real; n: lint; i: int; "
                 "procedure Acc(x: real; k: int); var j: int; begin for j := 1 to k do begin "
                 "s := s + x * 0.5; n := n + k * j end end; "
                 "begin s := 0.0; n := 0; for i := 1 to 12 do if i mod 2 = 0 then Acc(i, 3) else Acc(i * 0.25, 4); "
                 "writeln(s); writeln(n) end."},
        LeanCase{"LoopEntriesOfVarParametersAtOtherSlots",
                 "program p; var a, b, i: int; t: lint; procedure Twin(var v: int; var w: int; d: int); forward; "
                 "procedure Bump(var v: int; var w: int; d: int); var j, loc: int; begin loc := d * 7; "
                 "for j := 1 to 3 do begin v := v + j; w := w * 2 mod 1000; t := t + v - w + loc end; "
                 "if d > 0 then if d mod 2 = 0 then Twin(loc, v, d - 1) else Twin(w, loc, d - 1); t := t + loc end; "
                 "procedure Twin(var v: int; var w: int; d: int); begin Bump(v, w, d) end; "
                 "begin a := 1; b := 2; t := 0; for i := 1 to 6 do if i mod 2 = 0 then Bump(a, b, i) else Bump(b, a, i); "
                 "writeln(a); writeln(b); writeln(t) end."},
        LeanCase{"StraightRunsEnteredAtOtherDepthsWithOtherTags",
                 "program p; var s: real; m: lint; procedure Twin(x: real; d: int); forward; "
                 "procedure R(x: real; d: int); var y: real; k: int; begin y := x * 2; k := d * 3; "
                 "s := s + y - k; m := m + k; y := y + 1; s := s * 0.5 + y; "
                 "if d > 0 then if d mod 2 = 0 then Twin(d, d - 1) else Twin(x * 0.5, d - 1); s := s + x; m := m - d end; "
                 "procedure Twin(x: real; d: int); begin R(x, d) end; "
                 "begin s := 0; m := 0; R(3, 7); R(2.5, 6); R(4, 5); writeln(s); writeln(m) end."},
        // An entry takes an array's elements where the last one found them
        // only while the array's first slot is the same slot of the same
        // storage: a frame at another depth, a var parameter given another
        // array, the stack grown into new storage each find them anew.
        LeanCase{"LoopEntriesOfLocalArraysAtOtherDepths",
                 "program p; var t: lint; i: int; procedure Twin(d: int); forward; "
                 "procedure Fill(d: int); var a: array[0..7] of int; j: int; begin "
                 "for j := 0 to 7 do a[j] := d * 10 + j; if d > 0 then Twin(d - 1); "
                 "for j := 0 to 7 do t := t * 3 mod 1000003 + a[j] end; "
                 "procedure Twin(d: int); begin Fill(d) end; "
                 "begin t := 0; for i := 1 to 3 do Fill(i + 2); writeln(t) end."},
        LeanCase{"StraightRunsOfLocalArraysAtOtherDepths",
                 "program p; var t: lint; s: int; procedure Twin(d: int); forward; "
                 "procedure R(d: int); var a: array[0..3] of int; begin a[0] := d; a[1] := d * 2; "
                 "a[2] := a[0] + a[1]; a[3] := a[2] * 3; if d > 0 then Twin(d - 1); "
                 "t := t * 3 mod 1000003 + a[0] + a[3]; a[1] := a[1] + t mod 7; t := t + a[1]; s := s + a[2] end; "
                 "procedure Twin(d: int); begin R(d) end; "
                 "begin t := 0; s := 0; R(6); R(5); writeln(t); writeln(s) end."},
        LeanCase{"LoopEntriesOfLocalRunsAtOtherDepths",
                 "program p; var t: lint; i: int; procedure Twin(d: int); forward; "
                 "procedure Fill(d: int); var a: array[0..69] of int; f: array[0..69] of bool; j: int; begin "
                 "for j := 0 to 69 do begin a[j] := d * 100 + j; f[j] := (j + d) mod 3 = 0 end; "
                 "if d > 0 then Twin(d - 1); "
                 "for j := 0 to 69 do if f[j] then t := t * 3 mod 1000003 + a[j] else t := t + 1 end; "
                 "procedure Twin(d: int); begin Fill(d) end; "
                 "begin t := 0; for i := 1 to 3 do Fill(i + 1); writeln(t) end."},
        LeanCase{"LoopEntriesOfVarArraysGivenOtherArrays",
                 "program p; type Row = array[0..7] of int; var x, y: Row; t: lint; i, k: int; "
                 "procedure Mix(var a: Row; d: int); var j: int; begin for j := 0 to 7 do begin "
                 "a[j] := a[j] + d; t := t * 7 mod 1000003 + a[j] end end; "
                 "begin for k := 0 to 7 do begin x[k] := k; y[k] := 100 - k end; t := 0; "
                 "for i := 1 to 6 do if i mod 2 = 0 then Mix(x, i) else Mix(y, i); "
                 "writeln(t); writeln(x[3]); writeln(y[5]) end."},
        LeanCase{"LoopEntriesOfVarArraysOfRecordsGivenOtherArrays",
                 "program p; type Pt = record x, y: int; end; Row = array[0..5] of Pt; var u, w: Row; t: lint; "
                 "i, k: int; procedure Mix(var a: Row; d: int); var j, s: int; begin s := d; "
                 "for j := 0 to 5 do begin a[j].y := a[j].y + s; t := t * 7 mod 1000003 + a[j].y - a[j].x end end; "
                 "begin for k := 0 to 5 do begin u[k].x := k; u[k].y := 10 * k; w[k].x := 50 - k; w[k].y := 3 * k end; "
                 "t := 0; for i := 1 to 6 do if i mod 2 = 0 then Mix(u, i) else Mix(w, i); "
                 "writeln(t); writeln(u[3].y); writeln(w[5].y) end."},
        LeanCase{"LoopEntriesAfterTheStackGrewIntoNewStorage",
                 "program p; var g: array[0..9] of int; t: lint; i: int; "
                 "procedure Scan(d: int); var j: int; begin for j := 0 to 9 do begin "
                 "g[j] := g[j] + d; t := t * 5 mod 1000003 + g[j] end end; "
                 "function Deep(n: int): int; forward; "
                 "function Down(n: int): int; var pad: array[0..40] of int; begin pad[0] := n; "
                 "if n = 0 then Result := 0 else Result := Deep(n - 1) + pad[0] end; "
                 "function Deep(n: int): int; begin Result := Down(n) end; "
                 "begin t := 0; for i := 0 to 9 do g[i] := i; Scan(1); Scan(2); Scan(3); writeln(Deep(300)); "
                 "Scan(4); Scan(5); writeln(t); writeln(g[9]) end."},
        // Variables pushed before a typed run lie in a block of values below
        // the stack's inline part; loops read and write them there.
        LeanCase{"SmallArraysBeforeAndAfterARun",
                 "program p; var g: array[0..9] of lint; c: int; h: array[0..99] of int; e: array[0..4] of real; "
                 "i, k: int; begin c := 0; for i := 0 to 99 do begin h[i] := i * 3; "
                 "g[i mod 10] := g[i mod 10] + h[i]; e[i mod 5] := e[i mod 5] + 0.5; if g[i mod 10] > 100 then c := c + 1 "
                 "end; k := 0; while k < 10 do begin c := c * 3 mod 1000003 + g[k]; k := k + 1 end; "
                 "writeln(c); writeln(g[9]); writeln(e[4]) end."},
        LeanCase{"LocalSmallArraysBesideALocalRun",
                 "program p; var s: lint; procedure Q(m: int); var g: array[0..7] of int; c, k: int; "
                 "h: array[0..79] of int; f: array[0..2] of bool; begin c := 0; for k := 0 to 79 do begin "
                 "h[k] := k * m; g[k mod 8] := g[k mod 8] + h[k]; f[k mod 3] := g[k mod 8] > 50; "
                 "if f[k mod 3] then c := c + 1 end; s := s + c + g[7] end; "
                 "begin s := 0; Q(1); Q(2); Q(-1); writeln(s) end."},
        LeanCase{"VarArraysBeforeARunGivenInTurn",
                 "program p; type Row = array[0..5] of int; var u: Row; t: lint; h: array[0..99] of int; w: Row; "
                 "i, k: int; procedure Mix(var a: Row; d: int); var j: int; begin "
                 "for j := 0 to 5 do begin a[j] := a[j] + d + h[j]; t := t * 7 mod 1000003 + a[j] end end; "
                 "begin for k := 0 to 5 do begin u[k] := k; w[k] := 50 - k; h[k] := k * k end; t := 0; "
                 "for i := 1 to 6 do if i mod 2 = 0 then Mix(u, i) else Mix(w, i); "
                 "writeln(t); writeln(u[3]); writeln(w[5]) end."},
        // A routine's own arrays lie in a frame at another depth on each
        // entry of its loops, the routine called from inside them.
        LeanCase{"LocalArraysOfARoutineEnteredAtEveryDepth",
                 "program p; var t: lint; procedure Again(d: int); forward; "
                 "procedure Walk(d: int); var a: array[0..5] of int; f: array[0..2] of bool; i: int; begin "
                 "for i := 0 to 5 do a[i] := d * 10 + i; "
                 "for i := 0 to 5 do begin f[i mod 3] := a[i] mod 2 = 0; t := t * 3 mod 1000003 + a[i]; "
                 "if (d < 3) and f[i mod 3] then Again(d + 1); a[i] := a[i] - d end; "
                 "for i := 0 to 5 do t := t * 5 mod 1000003 + a[i] * i end; "
                 "procedure Again(d: int); begin Walk(d) end; begin t := 0; Walk(0); writeln(t) end."},
        // A loop on a global array built on entries from the main program,
        // entered again from a routine whose frame holds a typed run.
        LeanCase{"ArraysLeftBelowARunOfTheCaller",
                 "program p; var g: array[0..5] of int; t: lint; k: int; "
                 "procedure S(d: int); var j, acc: int; begin acc := 0; for j := 0 to 5 do begin "
                 "g[j] := g[j] + d; acc := acc * 3 + g[j] end; t := t * 7 mod 1000003 + acc end; "
                 "procedure Q(d: int); var h: array[0..79] of int; j: int; begin for j := 0 to 79 do h[j] := j; "
                 "S(d + h[7]) end; "
                 "begin t := 0; for k := 0 to 5 do g[k] := k; S(1); S(2); S(3); Q(4); Q(5); S(6); "
                 "writeln(t); writeln(g[5]) end."},
        // The element past the block's array is a variable of its own: the
        // code must fail at it as the checked loop does.
        LeanCase{"AnElementPastASmallArrayBeforeARunFails",
                 "program p; var g: array[0..9] of int; n: int; h: array[0..99] of int; i: int; begin n := 0; "
                 "for i := 0 to 99 do h[i] := i; for i := 0 to 10 do begin g[i] := h[i] * 2; n := n + g[i] end; "
                 "writeln(n) end."},
        // A record array whose first element's pointer field is set between
        // two entries of a loop on it: the array's own slot then holds a
        // pointer, which the general steps follow for every element (as for
        // a var parameter), so an entry must not take the array at the
        // places kept from the build.
        LeanCase{"ARecordArraysFirstHeadMadeAPointerBetweenEntries",
                 "program p; type Node = record p: ^int; v: int; end; var z: array[0..15] of int; x: int; "
                 "q: array[1..6] of Node; procedure R(k: int); var i: int; begin "
                 "for i := 1 to 6 do q[i].v := q[i].v + i * k end; "
                 "begin for x := 0 to 15 do z[x] := x * 1000; R(1); R(2); q[1].p := @z[2]; R(3); R(4); "
                 "writeln(q[6].v); writeln(q[2].v); writeln(z[3]); writeln(z[13]) end."},
        // A global array kept inline at the build, left in a block below the
        // inline part once W's typed run sealed the slots under it: the
        // array's own slot lies just below the inline part, where a read
        // through the kept place would land outside the stack's storage.
        LeanCase{"AnArrayJustBelowTheInlineSlotsOnALaterEntry",
                 "program p; var s: int; g: array[0..0] of int; "
                 "procedure W; var h: array[0..99] of int; begin h[0] := 1 end; "
                 "procedure R(k: int); var i: int; begin for i := 0 to 9 do g[i mod 1] := g[i mod 1] + i * k end; "
                 "begin R(1); R(2); W(); R(3); R(4); writeln(g[0]) end."},
        // A pointer variable holds a plain zero until a routine called from
        // the loop code makes it a pointer: the code built for a number
        // there must not go on after that call.
        LeanCase{"APointerVariableSetByARoutineTheLoopCalls",
                 "program p; var q, r: ^int; x, i, s: int; procedure Aim; begin q := @x end; "
                 "begin x := 0; s := 0; for i := 1 to 40 do begin if q = r then s := s + i; "
                 "if i = 30 then Aim() end; writeln(s) end."},
        // A routine the loop calls makes a record's head a pointer: the
        // steps then read n.v through it, and so must the loop after the
        // call; a record in an array likewise.
        LeanCase{"ARecordsHeadMadeAPointerByARoutineTheLoopCalls",
                 "program p; type Node = record p: ^int; v: int; end; var z: array[0..3] of int; n: Node; "
                 "q: array[1..3] of Node; i, s: int; procedure Aim; begin n.p := @z[0] end; "
                 "procedure AimQ; begin q[1].p := @z[0] end; "
                 "begin z[1] := 1000; n.v := 1; q[2].v := 2; s := 0; for i := 1 to 40 do begin s := s + n.v; "
                 "if i = 30 then Aim() end; writeln(s); s := 0; for i := 1 to 40 do begin s := s + q[2].v; "
                 "if i = 20 then AimQ() end; writeln(s) end."},
        // The same through a var parameter: the array the loop reads is the
        // caller's, whose head the routine makes a pointer.
        LeanCase{"AVarArraysHeadMadeAPointerByARoutineTheLoopCalls",
                 "program p; type Node = record p: ^int; v: int; end; var z: array[0..3] of int; "
                 "q: array[1..3] of Node; s: int; procedure AimQ; begin q[1].p := @z[0] end; "
                 "procedure R(var a: array[1..3] of Node); var i: int; begin s := 0; for i := 1 to 40 do begin "
                 "s := s + a[2].v; if i = 20 then AimQ() end; writeln(s) end; "
                 "begin z[1] := 1000; q[2].v := 2; R(q) end."},
        // A loop entered on every call of its routine, which its own pass
        // calls again: global arrays of bools and a field of global and
        // local arrays of records, read and stored at indexes that change
        // from one entry to the next, each entry in a deeper frame.
        LeanCase{"ALoopEnteredOnEveryCallOfItsRoutineFromInsideItself",
                 "program p; type Pt = record x, y: int; end; "
                 "var col, d1, d2: array[0..15] of bool; rows: array[0..7] of Pt; n, k: int; "
                 "procedure place(r: int); forward; "
                 "procedure trial(r: int); var c: int; seen: array[0..7] of Pt; begin "
                 "if r = 6 then n := n + 1 else for c := 0 to 5 do begin seen[c].y := rows[c].y + r; "
                 "if not col[c] and not d1[r + c] and not d2[r - c + 5] then begin "
                 "col[c] := true; d1[r + c] := true; d2[r - c + 5] := true; rows[r].y := rows[r].y + c; "
                 "place(r + 1); col[c] := false; d1[r + c] := false; d2[r - c + 5] := false end; "
                 "k := k + seen[c].y mod 7 end end; "
                 "procedure place(r: int); begin trial(r) end; "
                 "begin for k := 0 to 15 do begin col[k] := false; d1[k] := false; d2[k] := false end; "
                 "k := 0; n := 0; place(0); writeln(n); writeln(k); writeln(rows[3].y) end."},
        // An int parameter takes its argument as the caller pushed it, a
        // lint here, some past the int's range: a copy into an int, and an
        // int test or operation reading it, cut it to the int's width as
        // MOVS and BINOP do, outside loops and inside.
        LeanCase{"LintArgumentsCopiedIntoInts",
                 "program p; var s: lint; i: int; "
                 "function f(n: int): int; forward; "
                 "function g(n: int): int; var k: int; begin if n < 3 then Result := n else begin k := n; "
                 "Result := f(n - 1) + k mod 5 end end; "
                 "function f(n: int): int; begin if n < 3 then Result := n else Result := g(n - 2) end; "
                 "function cut(n, m: int): int; var k: int; begin k := n; if m < n then s := s + 1; s := s + (n - m); "
                 "Result := n; s := s + k end; "
                 "begin s := 0; writeln(f(9)); writeln(cut(5000000000, 3000000000)); writeln(cut(-4294967301, 7)); "
                 "writeln(cut(2147483647 + 1, -1)); for i := 1 to 4 do s := s + cut(i * 3000000000, i); "
                 "writeln(s) end."},
        // Sums into slots of the display's levels outside loops: a global
        // counter from inside a routine, a var parameter's target, an int
        // given a lint sum past its range, and a division by zero, which
        // the general interpreter reports.
        LeanCase{"SumsIntoSlotsOutsideLoops",
                 "program p; var calls: lint; t: int; "
                 "procedure bump(var v: int; by: int); begin v := v + by; calls := calls + 1 end; "
                 "function h(n: int; d: int): int; var k: int; begin calls := calls + 1; k := n + 2147483000; "
                 "bump(t, k); Result := k - n; t := n div d end; "
                 "begin calls := 0; t := 0; writeln(h(1000, 3)); writeln(t); writeln(h(7, 0)); writeln(calls) end."},
        // Elements of arrays of arrays (a[i][j], each level's index a slot
        // or computed): 2-D and 3-D, of ints, reals and bools, small and as
        // typed runs (64 elements or more) inside the inner arrays and as
        // outer arrays, read, written, swapped and tested; constant
        // indices, a field of a record element, a level's low bound other
        // than 0.
        LeanCase{"ElementsOfArraysOfArrays",
                 "program p; type pr = record x, y: int; end; "
                 "var a: array[1..6] of array[0..4] of int; r: array[0..5] of array[2..9] of real; "
                 "b: array[0..3] of array[0..2] of array[1..5] of int; g: array[0..7] of array[0..7] of bool; "
                 "w: array[0..2] of array[0..79] of lint; v: array[0..69] of array[0..1] of real; "
                 "q: array[0..3] of array[0..3] of pr; i, j, k, n, c: int; s: lint; t, f: real; "
                 "begin n := 4; s := 0; t := 0.0; "
                 "for i := 1 to 6 do for j := 0 to n do a[i][j] := i * 10 + j; "
                 "for i := 1 to 6 do begin a[i][n] := a[i][n] + a[i][0] * 2; s := s + a[i][n] end; "
                 "for j := 0 to n do begin k := a[2][j]; a[2][j] := a[5][j]; a[5][j] := k end; "
                 "for i := 0 to 5 do for j := 2 to 9 do r[i][j] := 1.0 / (i + j); "
                 "for i := 1 to 5 do begin f := r[i][i + 2] / r[0][2]; "
                 "for j := 2 to 9 do r[i][j] := r[i][j] - f * r[0][j] end; "
                 "for i := 0 to 3 do for j := 0 to 2 do for k := 1 to 5 do b[i][j][k] := i * 100 + j * 10 + k; "
                 "for i := 0 to 3 do for j := 0 to 2 do s := s + b[i][(j + 1) mod 3][k] * b[3 - i][j][6 - k]; "
                 "for i := 0 to 7 do for j := 0 to 7 do g[i][j] := false; "
                 "for i := 0 to 7 do g[i][(i * 3) mod 8] := true; "
                 "for i := 0 to 7 do for j := 0 to 7 do if g[(i + 7) mod 8][(j + 1) mod 8] then c := c + i + j; "
                 "for i := 0 to 2 do for j := 0 to 79 do w[i][j] := j * 3000000000 + i; "
                 "for i := 1 to 2 do for j := 1 to 79 do w[i][j] := w[i - 1][j - 1] + w[i][j]; "
                 "for i := 0 to 69 do begin v[i][0] := i * 0.5; v[i][1] := v[i][0] * v[(i * 7) mod 70][0] end; "
                 "for i := 0 to 69 do t := t + v[i][1] + v[69 - i][0]; "
                 "for i := 0 to 3 do for j := 0 to 3 do begin q[i][j].x := i + j; q[i][j].y := q[i][j].x * i end; "
                 "for i := 0 to 3 do for j := 0 to 3 do s := s + q[j][i].y; "
                 "writeln(s); writeln(c); writeln(t); writeln(a[5][4]); writeln(r[3][7]); writeln(w[2][79]) end."},
        // An index below its level's low bound fails with that level's
        // report, though the element the offsets sum to lies inside the
        // array (a[2][-1] is where a[1][3] is); one above its level's high
        // bound reads on into the next inner array, as IDX's own bound is
        // the whole array's; one past the whole array fails. Each level,
        // 2-D and 3-D, small and as typed runs.
        LeanCase{"InnerIndexBelowItsLowBound",
                 "program p; var a: array[1..40] of array[0..3] of int; i, j, s: int; begin s := 0; "
                 "for i := 1 to 40 do for j := 0 to 3 do a[i][j] := i * 4 + j; "
                 "for i := 1 to 40 do for j := 3 downto 0 - i div 40 do s := s + a[i][j]; writeln(s) end."},
        LeanCase{"OuterIndexBelowItsLowBound",
                 "program p; var a: array[1..40] of array[0..3] of int; i, j, s: int; begin s := 0; "
                 "for i := 1 to 40 do for j := 0 to 3 do a[i][j] := i * 4 + j; "
                 "for i := 39 downto 0 do for j := 4 to 7 do s := s + a[i][j]; writeln(s) end."},
        LeanCase{"InnerIndexPastItsHighBoundReadsOn",
                 "program p; var a: array[0..4] of array[0..3] of real; i, j: int; t: real; begin t := 0.0; "
                 "for i := 0 to 4 do for j := 0 to 3 do a[i][j] := i + j * 0.25; "
                 "for i := 0 to 3 do for j := 0 to 6 do t := t + a[i][j]; "
                 "for i := 0 to 4 do for j := 0 to 9 do t := t + a[i][j]; writeln(t) end."},
        LeanCase{"ComputedIndexBelowItsLowBoundInARun",
                 "program p; var g: array[0..9] of array[0..69] of bool; i, j, c: int; begin c := 0; "
                 "for i := 0 to 9 do for j := 0 to 69 do g[i][j] := (i + j) mod 3 = 0; "
                 "for i := 0 to 9 do for j := 0 to 69 do if g[(i + 1) mod 10][j - 60 + i * 3] then c := c + 1; "
                 "writeln(c) end."},
        LeanCase{"ThirdLevelBelowItsLowBound",
                 THREE_LEVELS "for i := 0 to 69 do for j := 1 to 2 do for k := 0 to 2 do "
                              "s := s + b[i][j][k - i div 60]; writeln(s) end."},
        LeanCase{"SecondLevelBelowItsLowBound",
                 THREE_LEVELS "for i := 1 to 9 do for j := 2 downto 0 do for k := 0 to 2 do s := s + b[i][j][k]; "
                              "writeln(s) end."},
        LeanCase{"PastTheWholeArrayOfThreeLevels",
                 THREE_LEVELS "for i := 60 to 80 do s := s + b[i][2][2]; writeln(s) end."},
        // The row index of a[i][j] changing inside the inner loop: set by
        // the loop's own statement, through a var parameter, by a function
        // called between two reads of one element in one statement; then
        // below its low bound on the last pass only. Each element's levels
        // read the slots as they are when it is read.
        LeanCase{"RowIndexChangingInsideTheInnerLoop",
                 "program p; var a: array[0..9] of array[1..10] of int; i, j, s: int; "
                 "procedure nx(var v: int); begin v := v + 1 end; "
                 "function bump: int; begin i := i + 1; Result := 1 end; "
                 "begin s := 0; for i := 0 to 9 do for j := 1 to 10 do a[i][j] := i * 10 + j; "
                 "i := 0; for j := 1 to 10 do begin s := s + a[i][j] * a[j - 1][11 - j]; i := (i + 3) mod 10 end; "
                 "writeln(s); i := 0; for j := 1 to 9 do begin s := s + a[i][j] + a[i][j + 1]; nx(i) end; "
                 "writeln(s); i := 0; for j := 1 to 9 do s := s + a[i][j] * 1000 + bump() + a[i][j]; "
                 "writeln(s); for j := 1 to 10 do begin i := (j * 7 + 3) mod 11 - 1; s := s + a[i][j] end; "
                 "writeln(s) end."},
        // Statements and tests no form takes (elements of arrays of arrays,
        // a comparison of a computed value) run in steps inside the loop
        // code around them: nested loops, a loop whose head test is one, a
        // host procedure's call among them.
        LeanCase{"StatementsWithoutFormsInNestedLoops",
                 "program p; var m: array[0..4] of array[0..4] of int; i, j, k, s, t, u: int; begin s := 0; "
                 "t := 0; u := 0; for i := 0 to 4 do for j := 0 to 4 do begin m[i][j] := i * 5 + j; t := t + j; "
                 "u := u xor i; s := s + 1 end; "
                 "for k := 1 to 3 do for i := 0 to 4 do begin j := 0; while j * j <> 9 do begin "
                 "s := s + m[i][j] * k; t := t + 1; u := u + j; t := t xor 5; s := s + 2; j := j + 1 end; "
                 "if i = k then writeln(m[i][j]); t := t + i; u := u + k end; "
                 "writeln(s); writeln(t); writeln(u) end."},
        // One that fails mid-loop, past the passes a loop runs in steps
        // first: a division by zero, then an index past the array's end.
        LeanCase{"AStatementWithoutAFormDividingByZero",
                 "program p; var m: array[0..3] of array[0..3] of int; i, k, s, t, u: int; begin k := 0; "
                 "m[k][k] := 25; s := 0; t := 0; u := 0; for i := 1 to 40 do begin t := t + i; u := u xor i; "
                 "s := s + 100 div (m[k][k] - i); u := u + 1; t := t + 2 end; writeln(s) end."},
        LeanCase{"AStatementWithoutAFormReadingPastAnArraysEnd",
                 "program p; var m: array[0..29] of array[0..3] of int; i, k, s, t, u: int; begin k := 2; s := 0; "
                 "t := 0; u := 0; for i := 0 to 29 do m[i][k] := i; for i := 0 to 39 do begin t := t + i; "
                 "u := u xor i; s := s + m[i][k]; u := u + 1; t := t + 2 end; writeln(s) end."},
        // One that stores into the loop's own variables through a pointer:
        // a sum the loop code reads, and the counter its head tests.
        LeanCase{"AStatementWithoutAFormStoringThroughAPointer",
                 "program p; var m: array[0..3] of array[0..3] of int; q: ^int; i, k, s, t, u: int; begin k := 1; "
                 "m[k][k] := 3; s := 0; t := 0; u := 0; q := @s; for i := 1 to 30 do begin s := s + i; t := t + s; "
                 "q^ := q^ + m[k][k] * i; u := u + 1; t := t - 1 end; writeln(s); writeln(t); "
                 "q := @i; i := 0; while i < 50 do begin t := t + i; u := u xor i; q^ := q^ + m[k][k]; "
                 "s := s + 1; i := i + 1 end; writeln(i); writeln(s); writeln(t); writeln(u) end."},
        // One that makes a record's head a pointer, which the steps then
        // read n.v through: the loop code must not go on reading n.v after
        // it.
        LeanCase{"AStatementWithoutAFormChangingAVariablesKind",
                 "program p; type Node = record p: ^int; v: int; end; var z: array[0..3] of array[0..3] of int; "
                 "n: Node; i, k, s, t: int; begin k := 1; z[k][k + 1] := 1000; n.v := 1; s := 0; t := 0; "
                 "for i := 1 to 40 do begin s := s + n.v; t := t + 1; if i = 30 then n.p := @z[k][k]; "
                 "t := t xor i; s := s + 2 end; writeln(s); writeln(t) end."},
        // Truths negated and stored back: a record's field in an array of
        // records inside a case's branch, a slot, an element, a field of
        // a lone record, and the negation of another truth.
        LeanCase{"NegatedTruthsStoredBack",
                 "program p; type Acc = record n: int; frozen: bool; end; var a: array[0..6] of Acc; "
                 "g: array[0..4] of bool; r: Acc; f, h: bool; i, k, s: int; begin s := 0; f := false; h := true; "
                 "for i := 0 to 6 do begin a[i].n := i; a[i].frozen := i mod 2 = 0 end; "
                 "for i := 1 to 90 do begin k := i mod 7; case i mod 4 of 0: a[k].n := a[k].n + 1; "
                 "1: a[k].frozen := not a[k].frozen; 2: if not a[k].frozen then a[k].n := a[k].n - 1; "
                 "3: f := not f end; g[i mod 5] := not g[i mod 5]; r.frozen := not r.frozen; h := not f; "
                 "if a[k].frozen then s := s + a[k].n end; "
                 "for i := 0 to 6 do if a[i].frozen then writeln(a[i].n); writeln(s); writeln(f); writeln(h); "
                 "writeln(g[3]); writeln(r.frozen) end."},
        // Elements indexed by an element (a[c[i]]): swaps through a
        // temporary, an index element the same statement stores into
        // (c[c[i]] := ...), index elements of narrow and wide integer
        // types, and Heap's permutations in a loop that resets its own
        // counter.
        LeanCase{"ElementsIndexedByElements",
                 "program p; var a, c: array[0..9] of int; d: array[1..4] of lint; b: array[0..3] of uint8; "
                 "w: array[0..3] of int8; i, t: int; s: lint; begin s := 0; "
                 "for i := 0 to 9 do begin a[i] := i * 3; c[i] := (i * 7) mod 10 end; "
                 "d[1] := 4294967298; d[2] := 3; d[3] := 9; d[4] := 0; b[0] := 2; b[1] := 9; b[2] := 0; b[3] := 5; "
                 "for i := 0 to 3 do w[i] := i * 2 + 1; "
                 "for i := 0 to 9 do begin t := a[c[i]]; a[c[i]] := a[i]; a[i] := t; s := s + a[c[i]] * i end; "
                 "for i := 0 to 29 do begin c[c[i mod 10]] := (c[i mod 10] + i) mod 10; "
                 "c[c[i mod 10]] := (c[c[i mod 10]] + 3) mod 10; s := s * 3 + c[c[i mod 10]] end; "
                 "for i := 0 to 19 do begin s := s + a[b[i mod 4]] + a[w[i mod 4]] * 2; "
                 "if a[c[i mod 10]] > a[w[i mod 4]] then s := s - 1 end; "
                 "for i := 0 to 19 do s := s + a[d[i mod 4 + 1]]; "
                 "for i := 0 to 9 do write(a[i]); writeln(s) end."},
        LeanCase{"HeapsPermutationsResettingTheCounter",
                 "program p; var a, c: array[0..5] of int; i, n, t: int; count, sum: lint; begin n := 6; "
                 "for i := 0 to n - 1 do begin a[i] := i + 1; c[i] := 0 end; count := 1; sum := a[0]; i := 1; "
                 "while i < n do if c[i] < i then begin if i mod 2 = 0 then begin t := a[0]; a[0] := a[i]; "
                 "a[i] := t end else begin t := a[c[i]]; a[c[i]] := a[i]; a[i] := t end; count := count + 1; "
                 "sum := sum + a[0] * 3 + a[n - 1] + a[4] * (count mod 5); c[i] := c[i] + 1; i := 1 end "
                 "else begin c[i] := 0; i := i + 1 end; writeln(count); writeln(sum) end."},
        // The inner index past its array's end, the outer index (the inner
        // element's value) past the end read and below the low bound
        // stored to.
        LeanCase{"ElementIndexedByAnElementPastTheInnerBounds",
                 "program p; var a: array[0..9] of int; c: array[0..9] of int; i, t: int; begin "
                 "for i := 0 to 9 do begin a[i] := i; c[i] := 9 - i end; "
                 "for i := 0 to 15 do begin t := a[c[i]]; a[c[i]] := a[i]; a[i] := t end; writeln(a[0]) end."},
        LeanCase{"ElementIndexedByAnElementPastTheOuterBoundsRead",
                 "program p; var a: array[0..9] of int; c: array[0..19] of int; i, t: int; begin "
                 "for i := 0 to 19 do c[i] := (i * 3) mod 10; c[13] := 10; t := 0; "
                 "for i := 0 to 19 do begin t := t + a[c[i]]; a[c[i]] := t end; writeln(t) end."},
        LeanCase{"ElementIndexedByAnElementBelowTheOuterBoundsStored",
                 "program p; var a: array[2..9] of int; c: array[0..19] of int; i, t: int; begin "
                 "for i := 0 to 19 do c[i] := i mod 8 + 2; c[17] := 1; t := 0; "
                 "for i := 0 to 19 do begin t := t + i; a[c[i]] := t; t := t xor a[c[i]] end; writeln(t) end."}),
    [](const ::testing::TestParamInfo<LeanCase> &info) { return std::string(info.param.name); });

} // namespace
