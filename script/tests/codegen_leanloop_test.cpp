// The machine's lean loop (plain forms of the common instructions, the
// fused runs and their typed direct forms, taken when nothing traces or
// stops, with or without an instruction limit) must leave every
// observable thing as the checked loop does: output, errors and where they
// were reported, the executed count, the call frames, and every stack slot
// and static with its type, value and changed flag. Slots above the top are
// scratch: nothing reads them before pushing over them, so they are not
// compared.

#include "codegenfixture.h"
#include "slotstext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
                   slotsText(r.machine.stack(), static_cast<std::size_t>(std::max(0, r.machine.stackTop()))),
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
    r.compile(QString::fromUtf8(source));
    EXPECT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    // An empty breakpoint set keeps the machine in its checked loop without
    // ever stopping it.
    r.machine.breakpointsOn = checked;
    r.run(limit);
    for (int slice = 0; r.machine.runState() == 1 && slice < 100000; ++slice) {
        trail += std::to_string(r.machine.executedCount()) + "@" + std::to_string(r.machine.pc()) + " ";
        r.machine.run();
    }
    return outcomeOf(r);
}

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
          "begin s := 0; for i := 1 to 10 do s := s + f(i, s); writeln(s) end."})
    for (std::int32_t cap = 1; cap <= 12; ++cap) {
        SCOPED_TRACE(std::string(source) + " cap " + std::to_string(cap));
        Outcome outcomes[2];
        for (const bool checked : {false, true}) {
            CodegenRun r;
            r.compile(QString::fromUtf8(source));
            ASSERT_TRUE(r.errorTexts().isEmpty());
            r.machine.maxStackSlots = cap;
            r.machine.breakpointsOn = checked;
            r.run(-1);
            outcomes[checked ? 1 : 0] = outcomeOf(r);
        }
        expectSame(outcomes[0], outcomes[1]);
    }
}

// With no room for another call frame, a routine the loop would run inline
// fails at its CALL, reported by that step.
TEST(LeanLoopCallDepth, ARoutineBeyondTheDepthFailsAtItsCall)
{
    // The built-in call before the loop, step by step, leaves the stack
    // deep enough for the loop's call statement.
    const char *source = "program p; var i, s: int; t: real; function f(x: int): int; begin Result := x + 1 end; "
                         "begin t := t + Root(2.0); s := 0; for i := 1 to 10 do s := s + f(i); writeln(s) end.";
    Outcome outcomes[2];
    for (const bool checked : {false, true}) {
        CodegenRun r;
        r.hostRealFunction(QStringLiteral("Root"), [](double x) { return std::sqrt(x); });
        r.compile(QString::fromUtf8(source));
        ASSERT_TRUE(r.errorTexts().isEmpty());
        r.machine.maxCallDepth = 1;
        r.machine.breakpointsOn = checked;
        r.run(-1);
        outcomes[checked ? 1 : 0] = outcomeOf(r);
    }
    expectSame(outcomes[0], outcomes[1]);
    EXPECT_NE(outcomes[0].errors.find("call depth exceeded"), std::string::npos);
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
        LeanCase{"ShiftsAndXor",
                 "program p; var x: uint32; i: int; begin x := 2463534242; for i := 1 to 50 do begin "
                 "x := x xor (x shl 13); x := x xor (x shr 17); x := x xor (x shl 5) end; writeln(x) end."},
        LeanCase{"RealsAndMixedOperands",
                 "program p; var i: int; s, t: real; begin s := 0.0; t := 1; for i := 1 to 100 do begin "
                 "s := s + 1.0 / (i * 1.0 * i); t := t * 1.5 - i end; if s = 1.6349839001848923 then writeln(1); "
                 "writeln(s); writeln(t) end."},
        LeanCase{"CaseAndComparisons",
                 "program p; var i, s: int; begin s := 0; for i := 1 to 50 do case i mod 4 of 0: s := s + 1; "
                 "1: s := s - 2; 2: s := s * 2 else s := s + i end; if s <> 3 then writeln(s) end."},
        LeanCase{"RecordsAndArrays",
                 "program p; type Pt = record x, y: int; end; var p: Pt; a: array[2..9] of int; f: array[0..9] of bool; "
                 "i: int; begin p.x := 1; p.y := 2; for i := 2 to 9 do begin a[i] := i * p.x; f[i] := i mod 3 = 0; "
                 "p.x := p.x + p.y end; for i := 2 to 9 do if f[i] then writeln(a[i]); writeln(p.x) end."},
        LeanCase{"RoutinesAndVarParameters",
                 "program p; var x, n, t: int; procedure bump(var v: int); begin v := v + 1 end; "
                 "function sq(k: int): int; begin sq := k * k end; "
                 "begin x := 0; t := 0; for n := 1 to 10 do begin bump(x); t := t + sq(n) end; writeln(x); writeln(t) end."},
        LeanCase{"StringsBesidePlainSlots",
                 "program p; var s: string; i: int; begin s := ''; for i := 1 to 20 do begin s := s + 'ab'; "
                 "if i mod 5 = 0 then writeln(s) end; writeln(i) end."},
        LeanCase{"DivisionByZeroMidLoop",
                 "program p; var i, s, z: int; begin s := 0; z := 5; for i := 1 to 10 do begin z := z - 1; "
                 "s := s + 100 div z end; writeln(s) end."},
        LeanCase{"FusedAssignmentDividingByZero",
                 "program p; var x, y, z, i: int; begin y := 7; z := 3; for i := 1 to 5 do begin z := z - 1; "
                 "x := y div z end; writeln(x) end."},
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
        LeanCase{"WideCountersAgainstConstants",
                 "program p; var g: lint; n: int; w: uint32; begin g := 5000000000; n := 0; w := 4000000000; "
                 "while g > 4999999990 do begin g := g - 1; n := n + 1 end; "
                 "while w >= 3999999995 do w := w - 1; writeln(g); writeln(n); writeln(w) end."},
        LeanCase{"NestedLoopsLeavingEarly",
                 "program p; var i, j, n: int; f: array[0..300] of bool; begin n := 0; "
                 "for i := 0 to 300 do f[i] := true; for i := 2 to 300 do if f[i] then begin n := n + 1; j := i + i; "
                 "while j <= 300 do begin f[j] := false; j := j + i end end; writeln(n); "
                 "i := 0; repeat i := i + 1; j := 0; while j < i do begin j := j + 3; if j = 9 then j := 100 end "
                 "until (j > 50) or (i > 40); writeln(i); writeln(j) end."}),
    [](const ::testing::TestParamInfo<LeanCase> &info) { return std::string(info.param.name); });

} // namespace
