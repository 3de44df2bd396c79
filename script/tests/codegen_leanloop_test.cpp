// The machine's lean loop (plain forms of the common instructions and the
// fused runs, taken when nothing traces, stops or limits) must leave every
// observable thing as the checked loop does: output, errors and where they
// were reported, the executed count, and every stack slot and static with
// its type, value and changed flag, dead slots above the top included.

#include "codegenfixture.h"

#include <gtest/gtest.h>

#include <string>

using fixture::CodegenRun;

namespace {

struct LeanCase
{
    const char *name;
    const char *source;
};

std::string slotsText(const std::vector<ScriptVariant> &values)
{
    std::string t;
    for (std::size_t i = 0; i < values.size(); ++i) {
        t += std::to_string(i) + (values[i].changed() ? "* " : "  ");
        try {
            t += values[i].toText(true);
        } catch (const std::exception &e) {
            t += e.what();
        }
        t += "\n";
    }
    return t;
}

struct Outcome
{
    std::string output, errors, stack, statics;
    std::uint32_t executed = 0;
    std::int32_t pc = 0, top = 0, state = 0;
};

Outcome runOnce(const char *source, bool checked)
{
    CodegenRun r;
    r.compile(QString::fromUtf8(source));
    EXPECT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
    // An empty breakpoint set keeps the machine in its checked loop without
    // ever stopping it.
    r.machine.breakpointsOn = checked;
    r.run(-1);
    return Outcome{r.output.str(),
                   r.errors.str(),
                   slotsText(r.machine.stack()),
                   slotsText(r.machine.statics()),
                   r.machine.executedCount(),
                   r.machine.pc(),
                   r.machine.stackTop(),
                   r.machine.runState()};
}

class LeanLoop : public ::testing::TestWithParam<LeanCase>
{
};

TEST_P(LeanLoop, LeavesTheMachineAsTheCheckedLoopDoes)
{
    const Outcome lean = runOnce(GetParam().source, false);
    const Outcome checked = runOnce(GetParam().source, true);
    EXPECT_EQ(lean.output, checked.output);
    EXPECT_EQ(lean.errors, checked.errors);
    EXPECT_EQ(lean.executed, checked.executed);
    EXPECT_EQ(lean.pc, checked.pc);
    EXPECT_EQ(lean.top, checked.top);
    EXPECT_EQ(lean.state, checked.state);
    EXPECT_EQ(lean.stack, checked.stack);
    EXPECT_EQ(lean.statics, checked.statics);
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
        LeanCase{"RemainderByZero",
                 "program p; var i, s: lint; begin s := 0; for i := 3 downto 0 do s := s + 7 mod i; writeln(s) end."}),
    [](const ::testing::TestParamInfo<LeanCase> &info) { return std::string(info.param.name); });

} // namespace
