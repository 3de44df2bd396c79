#include "script/tests/slotstext.h"
#include "script/tests/vmvalues.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/scripthostobject.h"
#include "script/vm/scriptmachine.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace {

using V = std::vector<ScriptVariant>;

// A machine with its three streams captured.
struct Machine
{
    ScriptMachine m;
    std::ostringstream err, out, trace;

    Machine()
    {
        m.errorStream = &err;
        m.outputStream = &out;
    }
    Machine &add(std::int32_t op, V operands = {})
    {
        m.instructions.emplace_back(op, std::move(operands));
        return *this;
    }
    Machine &push(ScriptVariant v, int copies = 1) { return add(PUSH, V{std::move(v), vmInt(copies)}); }
    ScriptVariant top(int i = 0) const { return m.stackSlot(m.stackTop() - 1 - i); }
};

// i := 0; repeat i++ until not (i < n): leaves n in slot 0.
void countingLoop(Machine &t, int n)
{
    t.push(vmInt(0))
        .add(REF, V{vmInt(0), vmInt(0), vmInt(1)})
        .add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)})
        .add(POP, V{vmInt(1)})
        .add(REF, V{vmInt(0), vmInt(0), vmInt(1)})
        .add(DEREF, V{vmInt(1)})
        .push(vmInt(n))
        .add(BINOP, V{vmInt(OpLess), vmInt(SVT_INT32), vmInt(0)})
        .add(TJMP, V{vmInt(-7)});
}

TEST(ScriptMachine, EmptyModuleEndsAtOnce)
{
    Machine t;
    t.m.run();
    EXPECT_EQ(t.m.runState(), 0);
    EXPECT_EQ(t.out.str(), "");
    EXPECT_EQ(t.err.str(), "");
}

TEST(ScriptMachine, CountingLoopRunsToItsEnd)
{
    Machine t;
    countingLoop(t, 1000);
    t.m.run();
    EXPECT_EQ(t.err.str(), "");
    EXPECT_EQ(t.m.runState(), 0);
    EXPECT_EQ(t.m.stackTop(), 1);
    EXPECT_EQ(t.top().toText(true), "int32: 1000");
    EXPECT_EQ(t.m.pc(), 9);
}

TEST(ScriptMachine, WriteFormsAndRetFromTheMainFrame)
{
    Machine t;
    t.push(vmInt(1)).push(vmText("b")).push(vmValue(2.5, SVT_FLOAT64))
        .add(REF, V{vmInt(0), vmInt(0), vmInt(3)})
        .add(WRITE, V{vmInt(3), ScriptVariant(true)})
        .push(vmInt(7))
        .add(WRITE, V{vmInt(1), ScriptVariant(false)})
        .add(RET)
        .push(vmInt(99));
    t.m.run();
    EXPECT_EQ(t.out.str(), "( 1 b 2.5 )\n7 ");
    EXPECT_EQ(t.m.pc(), 9);
    EXPECT_EQ(t.m.stackTop(), 3) << "RET from the main frame leaves the stack top";
    EXPECT_EQ(t.m.runState(), 0);
}

TEST(ScriptMachine, CallAndReturnWithAResult)
{
    Machine t;
    t.push(vmInt(0))                                                  // 0 result slot
        .push(vmInt(20))                                              // 1 argument
        .add(CALL, V{vmInt(5), vmInt(1), vmInt(1), vmInt(1)})        // 2
        .add(WRITE, V{vmInt(1), vmInt(0)})                           // 3
        .add(JMP, V{vmInt(6)})                                        // 4 -> 10, the end
        .add(REF, V{vmInt(0), vmInt(1), vmInt(1)})                   // 5 &result
        .add(REF, V{vmInt(1), vmInt(1), vmInt(1)})                   // 6 &argument
        .add(DEREF, V{vmInt(1)})                                      // 7
        .add(MOVS, V{vmInt(1), vmInt(1)})                            // 8 result := argument
        .add(RET);                                                    // 9
    t.m.run();
    EXPECT_EQ(t.err.str(), "");
    EXPECT_EQ(t.out.str(), "20 ");
    EXPECT_EQ(t.m.stackTop(), 0);
    EXPECT_EQ(t.m.frames().size(), 1u);
}

TEST(ScriptMachine, StepOverRunsThroughTheCall)
{
    Machine t;
    t.push(vmInt(0)).push(vmInt(20)).add(CALL, V{vmInt(5), vmInt(1), vmInt(1), vmInt(1)})
        .add(WRITE, V{vmInt(1), vmInt(0)}).add(JMP, V{vmInt(6)})
        .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).add(REF, V{vmInt(1), vmInt(1), vmInt(1)})
        .add(DEREF, V{vmInt(1)}).add(MOVS, V{vmInt(1), vmInt(1)}).add(RET);
    t.m.steppingOn = true;
    t.m.run();
    EXPECT_EQ(t.m.pc(), 1) << "an empty step set stops after one instruction";
    t.m.run();
    EXPECT_EQ(t.m.pc(), 2);
    t.m.stepOver = true;
    t.m.run();
    EXPECT_EQ(t.m.pc(), 3) << "the call ran through";
    EXPECT_EQ(t.m.frames().size(), 1u);
    t.m.stepOver = false;
    t.m.reset();
    t.m.run();
    t.m.run();
    t.m.run();
    EXPECT_EQ(t.m.pc(), 5) << "without step-over the step enters the callee";
}

TEST(ScriptMachine, BreakpointsStopBeforeTheirInstruction)
{
    Machine t;
    countingLoop(t, 3);
    t.m.breakpointsOn = true;
    t.m.breakpoints = {0, 2};
    t.m.run();
    EXPECT_EQ(t.m.pc(), 2) << "the entry breakpoint does not stop a fresh run";
    EXPECT_EQ(t.m.runState(), 1);
    t.m.run();
    EXPECT_EQ(t.m.pc(), 2) << "the next run executes the breakpoint instruction first";
    EXPECT_EQ(t.top(1).toText(true), "int32: 1");
    t.m.breakpointsOn = false;
    t.m.run();
    EXPECT_EQ(t.top().toText(true), "int32: 3");
    EXPECT_EQ(t.m.runState(), 0);
}

TEST(ScriptMachine, InstructionLimitCountsPerRun)
{
    Machine t;
    countingLoop(t, 100);
    t.m.instructionLimit = 0;
    for (int i = 1; i <= 3; ++i) {
        t.m.run();
        EXPECT_EQ(t.m.pc(), i) << "limit 0 executes one step per run";
    }
    t.m.reset();
    t.m.instructionLimit = 4;
    t.m.run();
    EXPECT_EQ(t.m.pc(), 5) << "the limit stops once more than it have run";
    t.m.run();
    EXPECT_EQ(t.m.pc(), 2) << "and every further run gets the whole limit again";
    EXPECT_EQ(t.m.executedCount(), 10u);
}

TEST(ScriptMachine, MultoCountZeroLeavesTheStack)
{
    Machine t;
    t.push(vmInt(4)).add(MULTO, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)})
        .push(vmInt(5)).push(vmInt(6)).add(MULTO, V{vmInt(OpMax), vmInt(SVT_INT32), vmInt(3)});
    t.m.run();
    EXPECT_EQ(t.m.stackTop(), 1);
    EXPECT_EQ(t.top().toText(true), "int32: 6");
}

TEST(ScriptMachine, ExternalCalls)
{
    struct Host : ScriptHostObject
    {
        void call(const ScriptSlots &results, const ScriptSlots &arguments) override
        {
            results[0]->setValue(arguments[0]->toInt32() * 2);
        }
    } host;
    Machine t;
    t.m.addFunction("Twice");
    t.m.addFunction("add");
    t.m.addFunction("missing");
    t.push(vmInt(0)).push(vmInt(21)).add(CALLX, V{vmInt(0), vmInt(1), vmInt(1)})
        .push(vmInt(-5)).push(vmInt(2)).push(vmInt(3)).add(CALLX, V{vmInt(1), vmInt(2), vmInt(1)})
        .push(vmInt(77)).add(CALLX, V{vmInt(2), vmInt(0), vmInt(1)})
        .push(vmInt(1));
    EXPECT_TRUE(t.m.bindFunctionObject("TWICE", &host));
    EXPECT_TRUE(t.m.bindFunction("add", [](const ScriptSlots &r, const ScriptSlots &a) {
        r[0]->setValue(a[0]->toInt32() + a[1]->toInt32());
    }));
    EXPECT_FALSE(t.m.bindFunction("add", [](const ScriptSlots &, const ScriptSlots &) {}));
    EXPECT_FALSE(t.m.link());
    EXPECT_EQ(t.err.str(), "Unresolved external symbol \"missing\"\n");
    t.err.str("");
    t.m.run();
    EXPECT_EQ(t.err.str(), "[pc=8] Runtime error:unresolved call!\n");
    EXPECT_EQ(t.m.runState(), 0) << "the run went on to the end";
    EXPECT_EQ(t.m.stackTop(), 4);
    EXPECT_EQ(t.top(3).toText(true), "int32: 42");
    EXPECT_EQ(t.top(2).toText(true), "int32: 5");
    EXPECT_EQ(t.top(1).toText(true), "int32: 77") << "an unresolved call keeps the result slot";
}

// A host function may change and link the module while it runs: the loop
// must go on in the newly decoded code, not in the old copy.
TEST(ScriptMachine, AHostFunctionMayRelinkTheRunningModule)
{
    Machine t;
    t.m.addFunction("grow");
    t.push(vmInt(5)).add(CALLX, V{vmInt(0), vmInt(0), vmInt(0)});
    ScriptMachine &m = t.m;
    EXPECT_TRUE(m.bindFunction("grow", [&m](const ScriptSlots &, const ScriptSlots &) {
        // Enough instructions that the decoded copy has to move.
        for (int i = 0; i < 2000; ++i)
            m.instructions.emplace_back(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)});
        m.link();
    }));
    ASSERT_TRUE(m.link());
    m.run();
    EXPECT_EQ(t.err.str(), "");
    EXPECT_EQ(m.executedCount(), 2002u) << "the two first and the 2000 added";
    EXPECT_EQ(t.top(0).toText(true), "int32: 2005");
}

TEST(ScriptMachine, LinkReportsEveryProblem)
{
    Machine t;
    std::vector<ScriptVariant> host(3);
    t.m.addVariable("a", 4, 3);
    t.m.addVariable("b", 0, 3);
    t.m.addInitializedVariable("s", V{vmInt(1)});
    t.m.bindVariable("A", &host, 0);
    EXPECT_FALSE(t.m.link());
    EXPECT_EQ(t.err.str(), "Symbol \"a\" expected size 4, but bound 3\n"
                           "Unresolved external symbol \"b\"\n");
    EXPECT_TRUE(t.m.variables[2].bound);
    std::vector<ScriptVariant> area;
    t.m.allocateExternals(area);
    EXPECT_EQ(area.size(), 4u);
    t.err.str("");
    EXPECT_TRUE(t.m.link());
    t.add(JMP, V{vmInt(2)});
    EXPECT_FALSE(t.m.link());
    EXPECT_EQ(t.err.str(), "Unsound code, instruction 0: target 2 lies outside the program\n");
}

// A CALL's level is held in a byte of the decoded entry: the last one it
// holds runs, one past it on either side is refused at the link, and
// unlinked code fails at the CALL instead of calling with a cut level.
TEST(ScriptMachine, ACallLevelPastAByteIsRefused)
{
    const struct
    {
        std::int32_t level;
        const char *linkError;
        const char *runError;
    } cases[] = {{127, "", ""},
                 {-128, "", ""},
                 {128, "Unsound code, instruction 0: call level 128 is out of range\n",
                  "[pc=0] Runtime error:instruction operands are not numbers or out of range\n"},
                 {-129, "Unsound code, instruction 0: call level -129 is out of range\n",
                  "[pc=0] Runtime error:instruction operands are not numbers or out of range\n"},
                 {256, "Unsound code, instruction 0: call level 256 is out of range\n",
                  "[pc=0] Runtime error:instruction operands are not numbers or out of range\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        Machine t;
        t.add(CALL, V{vmInt(2), vmInt(0), vmInt(0), vmInt(c.level)}).add(EXIT).add(RET);
        EXPECT_EQ(t.m.link(), *c.linkError == '\0');
        EXPECT_EQ(t.err.str(), c.linkError);
        t.err.str("");
        t.m.run();
        EXPECT_EQ(t.err.str(), c.runError);
        EXPECT_EQ(t.m.executedCount(), *c.runError ? 1u : 2u) << "the failing CALL counts; EXIT does not";
    }
}

TEST(ScriptMachine, StaticsMovesAndIndexing)
{
    Machine t;
    t.m.addInitializedVariable("x", V{vmValue<std::int16_t>(0, SVT_INT16)});
    t.m.addInitializedVariable("arr", V{vmInt(10), vmInt(20), vmInt(30)});
    t.add(REFEX, V{vmInt(0)}).push(vmInt(300)).add(MOVS, V{vmInt(1), vmInt(1)})   // x := 300
        .add(REFEX, V{vmInt(1)}).push(vmInt(3)).add(IDX, V{vmInt(1), vmInt(1)})    // arr[3], low 1
        .add(DEREF, V{vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(0)})
        .add(REFEX, V{vmInt(1)}).add(REFEX, V{vmInt(1)})
        .add(CMPS, V{vmInt(3), vmInt(3)});
    ASSERT_TRUE(t.m.link());
    t.m.allocateStatics();
    t.m.run();
    EXPECT_EQ(t.err.str(), "");
    EXPECT_EQ(t.m.statics()[0].toText(true), "int16: 300");
    EXPECT_EQ(t.out.str(), "30 ");
    EXPECT_EQ(t.top().toText(true), "bool: true");
    ScriptVariant statics;
    t.m.getStatics(statics);
    EXPECT_EQ(statics.findMember("x").toText(), "[ 0 ]") << "the module's values, not the area's";
}

struct ErrorCase
{
    const char *name;
    std::vector<ScriptInstruction> code;
    const char *error;
};

// Hand-built programs that end in a run-time error, and the error.
std::vector<ErrorCase> runTimeErrorCases()
{
    auto in = [](std::int32_t op, V ops = {}) { return ScriptInstruction(op, std::move(ops)); };
    auto push = [&](ScriptVariant v) { return in(PUSH, V{std::move(v), vmInt(1)}); };
    return {
        {"ref beyond", {push(vmInt(1)), in(REF, V{vmInt(1), vmInt(0), vmInt(1)})},
         "[pc=1] Runtime error:Trying to reference address beyond stack size.\n"},
        {"ref below", {push(vmInt(1)), in(REF, V{vmInt(-1), vmInt(0), vmInt(1)})},
         "[pc=1] Runtime error:Trying to reference address below the stack.\n"},
        {"division", {push(vmInt(1)), push(vmInt(0)), in(BINOP, V{vmInt(OpIntDiv), vmInt(SVT_INT64), vmInt(0)})},
         "[pc=2] Runtime error:division by zero\n"},
        {"pop underflow", {push(vmInt(1)), in(POP, V{vmInt(2)})}, "[pc=1] Runtime error:stack underflow\n"},
        {"binop underflow", {push(vmInt(1)), in(BINOP, V{vmInt(0), vmInt(7), vmInt(0)})},
         "[pc=1] Runtime error:stack underflow\n"},
        {"movs underflow", {push(vmInt(1)), in(MOVS, V{vmInt(0), vmInt(1)})}, "[pc=1] Runtime error:stack underflow\n"},
        {"ret underflow",
         {push(vmInt(0)), in(CALL, V{vmInt(3), vmInt(0), vmInt(1), vmInt(1)}), in(RET), in(POP, V{vmInt(1)}), in(RET)},
         "[pc=4] Runtime error:stack underflow\n"},
        {"ret underflow after values",
         {push(vmInt(0)), in(CALL, V{vmInt(3), vmInt(0), vmInt(1), vmInt(1)}), in(RET), push(vmInt(5)),
          in(POP, V{vmInt(2)}), in(RET)},
         "[pc=5] Runtime error:stack underflow\n"},
        {"callx underflow", {in(CALLX, V{vmInt(0), vmInt(1), vmInt(0)})}, "[pc=0] Runtime error:stack underflow\n"},
        {"callx index", {in(CALLX, V{vmInt(3), vmInt(0), vmInt(0)})},
         "[pc=0] Runtime error:function index 3 out of range\n"},
        {"refex index", {in(REFEX, V{vmInt(0)})}, "[pc=0] Runtime error:variable index 0 out of range\n"},
        {"jump outside", {in(JMP, V{vmInt(-1)})}, "[pc=0] Runtime error:jump outside the program to -1\n"},
        // The lean loop takes a statement and the JMP after it in one go:
        // the statement stands, the jump fails at its own pc.
        {"jump outside after a statement",
         {push(vmInt(1)), in(JMP, V{vmInt(1)}), in(REF, V{vmInt(0), vmInt(0), vmInt(1)}), push(vmInt(7)),
          in(MOVS, V{vmInt(1), vmInt(1)}), in(JMP, V{vmInt(9)})},
         "[pc=5] Runtime error:jump outside the program to 14\n"},
        {"call outside", {in(CALL, V{vmInt(5), vmInt(0), vmInt(0), vmInt(0)})},
         "[pc=0] Runtime error:jump outside the program to 5\n"},
        {"call below the code", {in(CALL, V{vmInt(-1), vmInt(0), vmInt(0), vmInt(0)})},
         "[pc=0] Runtime error:jump outside the program to -1\n"},
        // A CALL after a straight run of plain steps is made with the run.
        {"call outside after values",
         {push(vmInt(1)), push(vmInt(2)), in(CALL, V{vmInt(9), vmInt(1), vmInt(1), vmInt(0)})},
         "[pc=2] Runtime error:jump outside the program to 9\n"},
        {"negative argument count",
         {push(vmInt(1)), push(vmInt(2)), in(CALL, V{vmInt(3), vmInt(-1), vmInt(1), vmInt(0)}), in(RET)},
         "[pc=2] Runtime error:negative call counts\n"},
        {"negative result count",
         {push(vmInt(1)), push(vmInt(2)), in(CALL, V{vmInt(3), vmInt(1), vmInt(-1), vmInt(0)}), in(RET)},
         "[pc=2] Runtime error:negative call counts\n"},
        {"unknown", {in(NOP)}, "[pc=0] Runtime error:unknown opcode 0\n"},
        {"refst", {in(REFST, V{vmInt(0)})}, "[pc=0] Runtime error:unknown opcode 10\n"},
        {"bad opcode", {in(99)}, "[pc=0] Runtime error:unknown opcode 99\n"},
        {"recursion", {in(CALL, V{vmInt(0), vmInt(0), vmInt(0), vmInt(0)})},
         "[pc=0] Runtime error:call depth exceeded\n"},
        {"push overflow", {in(PUSH, V{vmInt(1), vmInt(2000000)})}, "[pc=0] Runtime error:stack overflow\n"},
        {"pointer move", {push(vmInt(1)), in(REF, V{vmInt(0), vmInt(0), vmInt(1)}), in(ADDRF, V{vmInt(1)})},
         "[pc=2] Runtime error:Pointer has offset 1 with max offset 0\n"},
        {"address of non-pointer", {push(vmInt(1)), push(vmInt(2)), in(MOVS, V{vmInt(4), vmInt(1)})},
         "[pc=2] Runtime error:trying to set address of non-pointer!\n"},
    };
}

TEST(ScriptMachine, RunTimeErrors)
{
    for (const auto &c : runTimeErrorCases()) {
        SCOPED_TRACE(c.name);
        Machine t;
        t.m.instructions = c.code;
        t.m.run();
        EXPECT_EQ(t.err.str(), c.error);
        EXPECT_EQ(t.m.runState(), 0);
    }
}

// arr[0] := 5 over an array with low bound 1, a variable before it.
void indexBelowTheLowBound(Machine &t)
{
    t.m.addInitializedVariable("before", V{vmInt(666)});
    t.m.addInitializedVariable("arr", V{vmInt(10), vmInt(20)});
    t.add(REFEX, V{vmInt(1)}).push(vmInt(0)).add(IDX, V{vmInt(1), vmInt(1)})
        .push(vmInt(5)).add(MOVS, V{vmInt(1), vmInt(1)});
    t.m.link();
    t.m.allocateStatics();
}

TEST(ScriptMachine, IndexBelowTheLowBoundIsAnError)
{
    Machine t;
    indexBelowTheLowBound(t);
    t.m.run();
    EXPECT_EQ(t.err.str(), "[pc=2] Runtime error:index 0 outside the bounds 1..2\n");
    EXPECT_EQ(t.m.statics()[0].toText(true), "int32: 666");
    t.err.str("");
    t.m.instructions[1].operands.set(0, vmInt(3));
    t.m.run();
    EXPECT_EQ(t.err.str(), "[pc=2] Runtime error:index 3 outside the bounds 1..2\n");
}

// A reference is pushed over a slot the last assignment marked changed and
// then popped: the new reference starts unchanged in both loops, so a run
// that stops with it on the stack shows the same flags either way.
TEST(ScriptMachine, APushedReferenceStartsUnchanged)
{
    for (const bool external : {false, true})
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(std::string(external ? "REFEX, " : "REF, ") + (checked ? "checked loop" : "lean loop"));
        Machine t;
        std::vector<ScriptVariant> area;
        t.m.addVariable("x", 1, 3);
        t.m.allocateExternals(area);
        t.push(vmInt(1)).push(vmInt(2))
            .add(REF, V{vmInt(1), vmInt(0), vmInt(1)}).push(vmInt(7)).add(MOVS, V{vmInt(1), vmInt(1)}) // b := 7
            .add(REF, V{vmInt(1), vmInt(0), vmInt(1)}).add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)})
            .add(POP, V{vmInt(2)});
        if (external)
            t.add(REFEX, V{vmInt(0)});
        else
            t.add(REF, V{vmInt(0), vmInt(0), vmInt(1)});
        if (checked)
            t.m.traceFlags = ScriptMachine::TraceGeneral;
        t.m.run();
        EXPECT_EQ(t.err.str(), "");
        ASSERT_EQ(t.m.stackTop(), 2);
        EXPECT_EQ(t.top().type(), SVT_POINTER);
        EXPECT_FALSE(t.top().changed());
    }
}

// A move through pointers checks both ranges first: one that passes the end
// of what a pointer designates, or reaches the operands on the stack, fails
// with nothing written.
TEST(ScriptMachine, MovesThroughPointersCheckTheirRangesBeforeWriting)
{
    struct Case
    {
        const char *name;
        std::int32_t leftAt, leftSize, rightAt, rightSize, count;
        bool fits;
    };
    const Case cases[] = {
        {"both ranges fit", 0, 2, 2, 2, 2, true},
        {"target range too long", 0, 2, 2, 2, 3, false},
        {"source range too long", 0, 4, 2, 2, 3, false},
        {"range over the operands", 2, -1, 0, 4, 3, false},
    };
    for (const Case &c : cases) {
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (checked ? ", checked loop" : ", lean loop"));
            Machine t;
            t.push(vmInt(1)).push(vmInt(2)).push(vmInt(3)).push(vmInt(4))
                .add(REF, V{vmInt(c.leftAt), vmInt(0), vmInt(c.leftSize)})
                .add(REF, V{vmInt(c.rightAt), vmInt(0), vmInt(c.rightSize)})
                .add(MOVS, V{vmInt(3), vmInt(c.count)});
            if (checked)
                t.m.traceFlags = ScriptMachine::TraceGeneral;
            t.m.run();
            std::vector<std::int32_t> slots;
            for (int i = 0; i < 4; ++i)
                slots.push_back(t.m.stackSlot(i).toInt32());
            if (c.fits) {
                EXPECT_EQ(t.err.str(), "");
                EXPECT_EQ(slots, (std::vector<std::int32_t>{3, 4, 3, 4}));
            } else {
                EXPECT_NE(t.err.str().find("passes the end of what the pointer designates"), std::string::npos)
                    << t.err.str();
                EXPECT_EQ(slots, (std::vector<std::int32_t>{1, 2, 3, 4}));
            }
        }
    }
}

// Slots above the top keep what earlier pushes left; the fast path leaves
// other things there, so the loop comparison needs runs that drop them.
TEST(ScriptMachine, DroppingScratchTellsAModuleThatReadsAboveTheTop)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "scratch dropped" : "scratch kept");
        Machine t;
        t.push(vmInt(7)).push(vmInt(8)).push(vmInt(9)).push(vmInt(10))
            .add(POP, V{vmInt(3)})
            .add(REF, V{vmInt(0), vmInt(0), vmInt(4)})
            .add(ADDRF, V{vmInt(3)})
            .add(DEREF, V{vmInt(1)});
        t.m.traceFlags = ScriptMachine::TraceGeneral | (drop ? ScriptMachine::TraceDropScratch : 0u);
        t.m.run();
        if (drop) {
            EXPECT_NE(t.err.str().find("Too large AddressPtr index!"), std::string::npos) << t.err.str();
        } else {
            EXPECT_EQ(t.err.str(), "");
            EXPECT_EQ(t.top().toInt32(), 10);
        }
    }
}

// A PUSH of a count over slots that earlier pushes left above the top: the
// kept slots and the new ones all take the value, flags included.
TEST(ScriptMachine, PushOfACountFillsKeptAndNewSlots)
{
    ScriptVariant changedText = vmText("ab");
    changedText.setChanged(true);
    for (const bool general : {false, true}) {
        SCOPED_TRACE(general ? "general" : "fast");
        Machine t;
        t.push(vmInt(1)).push(vmInt(2), 4).add(POP, V{vmInt(3)}).push(changedText, 6).push(vmInt(9), 0);
        if (general)
            t.m.traceFlags = ScriptMachine::TraceGeneral;
        t.m.run();
        EXPECT_EQ(t.err.str(), "");
        ASSERT_EQ(t.m.stackTop(), 8);
        EXPECT_EQ(t.m.stack().size(), 8u);
        EXPECT_EQ(slotsText(t.m.stackSlots(3), 3), slotsText(V{vmInt(1), vmInt(2), changedText}, 3));
        for (std::int32_t i = 2; i < 8; ++i) {
            EXPECT_EQ(t.m.stackSlot(i).toText(true), "string: ab") << i;
            EXPECT_TRUE(t.m.stackSlot(i).changed()) << i;
        }
    }
}

// The link keeps one copy of each plain value its PUSHes read: values of
// equal bits and other tags, and a double's two zeros, stay apart.
TEST(ScriptMachine, PushesOfEqualBitsKeepTheirOwnTags)
{
    const V values{vmInt(1),
                   vmValue(true, SVT_BOOL),
                   vmValue(std::uint32_t{1}, SVT_UINT32),
                   vmValue(std::int64_t{1}, SVT_INT64),
                   vmInt(1),
                   vmValue(0.0, SVT_FLOAT64),
                   vmValue(-0.0, SVT_FLOAT64),
                   vmValue(std::int64_t{-1}, SVT_INT64),
                   vmValue(~std::uint64_t{0}, SVT_UINT64),
                   vmInt(-1),
                   vmValue(true, SVT_BOOL)};
    for (const bool general : {false, true}) {
        SCOPED_TRACE(general ? "general" : "fast");
        Machine t;
        for (const ScriptVariant &v : values)
            t.push(v);
        if (general)
            t.m.traceFlags = ScriptMachine::TraceGeneral;
        t.m.run();
        EXPECT_EQ(t.err.str(), "");
        ASSERT_EQ(t.m.stackTop(), static_cast<std::int32_t>(values.size()));
        EXPECT_EQ(slotsText(t.m.stackSlots(static_cast<std::int32_t>(values.size())), values.size()),
                  slotsText(values, values.size()));
    }
}

// Declaring large arrays takes the stack to their size in one allocation,
// with room for the temporaries after them: no doubling holds the slots
// twice, nor do both copies live while they move, nor does each of several
// arrays declared in a row move the ones before it.
TEST(ScriptMachine, LargeArraysTakeTheirSlotsInOneStep)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "needs the address sanitizer's allocator";
    // Texts are held as values, so the stack's top piece takes them in one
    // step; bools are held as typed runs, a byte and a bit each, and the
    // slots pushed after them never move a run.
    const struct
    {
        const char *name;
        ScriptVariant element;
        std::vector<int> arrays;
        double elementBytes;
        long long allocations;
    } cases[] = {
        {"one array of texts", vmText("x"), {1000001}, sizeof(ScriptVariant), 6},
        {"three arrays of texts in a row", vmText("x"), {300000, 300000, 300000}, sizeof(ScriptVariant), 6},
        // A run takes its scalars, its changed bits and its piece's entry.
        {"one array of bools", ScriptVariant(false), {1000001}, 1.125, 6 + 4},
        {"three arrays of bools in a row", ScriptVariant(false), {300000, 300000, 300000}, 1.125, 6 + 3 * 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Machine t;
        int elements = 0;
        for (const int n : c.arrays) {
            t.push(c.element, n);
            elements += n;
        }
        for (int i = 0; i < 8; ++i)
            t.push(vmInt(i));
        t.add(POP, V{vmInt(8)}).push(vmInt(3), 100);
        t.m.reset();
        long long peak = 0;
        long long allocations = 0;
        {
            HeapWatch watch;
            t.m.run();
            peak = watch.peakBytes();
            allocations = watch.allocations();
        }
        EXPECT_EQ(t.err.str(), "");
        ASSERT_EQ(t.m.stackTop(), elements + 100);
        // The slots above the arrays: what was pushed and the top piece's
        // room for temporaries.
        const double needed = double(elements) * c.elementBytes + double(100 + 1024) * sizeof(ScriptVariant);
        EXPECT_LE(double(peak), needed * 1.01) << "peak " << peak << " for " << needed;
        EXPECT_LE(allocations, c.allocations) << "the stack grew in steps";
    }
}

// The static area takes the module's initial values in one allocation at
// their size: three arrays inserted one by one would grow it by doublings.
TEST(ScriptMachine, StaticsTakeTheirValuesInOneStep)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "needs the address sanitizer's allocator";
    constexpr int elements = 100000;
    Machine t;
    for (const char *name : {"a", "b", "c"})
        t.m.addInitializedVariable(name, V(elements, vmInt(1)));
    long long peak = 0;
    long long allocations = 0;
    {
        HeapWatch watch;
        EXPECT_TRUE(t.m.allocateStatics());
        peak = watch.peakBytes();
        allocations = watch.allocations();
    }
    ASSERT_EQ(t.m.statics().size(), 3u * elements);
    const double needed = 3.0 * elements * sizeof(ScriptVariant);
    EXPECT_LE(double(peak), needed * 1.01) << "peak " << peak << " for " << needed;
    EXPECT_LE(allocations, 1);
}

// Slot by slot or by a count, the stack grows in bounded steps: it holds at
// most half again the slots a run took, or 16 more, where a doubling holds
// up to twice them (4,096 after 2,049 slots).
TEST(ScriptMachine, TheStackGrowsInBoundedSteps)
{
    const struct
    {
        const char *name;
        int pushes;
        int copies;
    } cases[] = {{"slot by slot", 2049, 1}, {"after a count", 3, 600000}, {"counts", 5, 3000}, {"a small count", 1, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Machine t;
        for (int i = 0; i < c.pushes; ++i)
            t.push(vmInt(i), i == 0 ? c.copies : 1);
        t.m.run();
        EXPECT_EQ(t.err.str(), "");
        const auto slots = static_cast<std::size_t>(t.m.stackTop());
        ASSERT_EQ(slots, static_cast<std::size_t>(c.copies + c.pushes - 1));
        EXPECT_LE(t.m.stack().capacity(), slots + std::max<std::size_t>(slots / 2, 16));
    }
}

TEST(ScriptMachine, RefWithAnUnknownScopeLevelUsesTheMainFrame)
{
    Machine t;
    t.push(vmInt(5)).push(vmInt(0)).add(CALL, V{vmInt(4), vmInt(0), vmInt(0), vmInt(2)}).add(JMP, V{vmInt(4)})
        .add(REF, V{vmInt(0), vmInt(9), vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(0)}).add(RET);
    t.m.run();
    EXPECT_EQ(t.err.str(), "");
    EXPECT_EQ(t.out.str(), "5 ");
}

TEST(ScriptMachine, TracesAndDumps)
{
    Machine t;
    t.m.traceStream = &t.trace;
    t.m.traceFlags = ScriptMachine::TraceInstructions | ScriptMachine::TraceOperations | ScriptMachine::TraceStack |
                     ScriptMachine::TraceCalls;
    t.push(vmInt(2)).push(vmInt(3)).add(BINOP, V{vmInt(OpMul), vmInt(SVT_INT32), vmInt(0)})
        .add(UNOP, V{vmInt(UnMinus), vmInt(SVT_INT32)});
    t.m.run();
    EXPECT_EQ(t.trace.str(), "[  0]: PUSH   (2)\n"
                             "   --- stack  ---\n"
                             "   >0: int32: 2\n"
                             "   --- calls  ---\n"
                             " [0] :  ret=4 scopeLevel=0\n"
                             "[  1]: PUSH   (3)\n"
                             "   --- stack  ---\n"
                             "   *0: int32: 2\n"
                             "   >1: int32: 3\n"
                             "   --- calls  ---\n"
                             " [0] :  ret=4 scopeLevel=0\n"
                             "[  2]: BINOP  *, type:7, flags:0\n"
                             "BINOP t=7 2 * 3 = 6\n"
                             "   --- stack  ---\n"
                             "   >0: int32: 6\n"
                             "   --- calls  ---\n"
                             " [0] :  ret=4 scopeLevel=0\n"
                             "[  3]: UNOP   -, type:7\n"
                             "UNNOP t=7 - 6 = -6\n"
                             "   --- stack  ---\n"
                             "   >0: int32: -6\n"
                             "   --- calls  ---\n"
                             " [0] :  ret=4 scopeLevel=0\n");
}

TEST(ScriptMachine, DebuggerExchange)
{
    Machine t;
    std::vector<ScriptVariant> area;
    t.m.addVariable("io", 2, 3);
    t.m.allocateExternals(area);
    area[0] = vmValue<std::uint8_t>(0, SVT_UINT8);
    area[1] = vmText("");
    ScriptVariant in;
    in.member("io").appendElement(vmInt(300));
    in.member("io").appendElement(vmInt(7));
    in.member("io").appendElement(vmInt(8));
    t.m.setExternals(in);
    EXPECT_EQ(area[0].toText(true), "uint8: 44");
    EXPECT_EQ(area[1].toText(true), "string: 7");
    ScriptVariant outMap;
    t.m.getExternals(outMap);
    EXPECT_EQ(outMap.findMember("io").toText(), "[ 44, 7 ]");
    EXPECT_EQ(outMap.findMember("io").element(0).type(), SVT_UINT8);

    t.push(vmInt(4)).add(REF, V{vmInt(0), vmInt(0), vmInt(1)});
    t.m.instructionLimit = 1;
    t.m.run();
    ScriptVariant stack;
    t.m.getStack(stack);
    ASSERT_EQ(stack.arraySize(), 2u);
    EXPECT_EQ(stack.element(1).toText(true), "int32: 4") << "slots are followed through pointers";
}

TEST(ScriptMachine, CopiesAreIndependent)
{
    Machine t;
    t.m.addInitializedVariable("x", V{vmInt(1)});
    t.push(vmInt(0)).add(REF, V{vmInt(0), vmInt(0), vmInt(1)}).add(REFEX, V{vmInt(0)}).push(vmInt(2))
        .add(MOVS, V{vmInt(1), vmInt(1)}).add(REFEX, V{vmInt(0)}).add(WRITE, V{vmInt(1), vmInt(0)});
    t.m.link();
    t.m.allocateStatics();
    t.m.instructionLimit = 2;
    t.m.run();
    ASSERT_EQ(t.m.pc(), 3);
    ScriptMachine copy;
    {
        ScriptMachine source = t.m;
        copy = source;
    }
    EXPECT_EQ(copy.stackSlot(1).pointer().area, static_cast<const SlotArea *>(&copy.stack()));
    EXPECT_EQ(copy.stackSlot(2).pointer().values, &copy.statics());
    std::ostringstream out;
    copy.outputStream = &out;
    copy.instructionLimit = -1;
    copy.run();
    EXPECT_EQ(out.str(), "2 ") << "the copy's variable reads the copy's static area";
    EXPECT_EQ(copy.runState(), 0);
    EXPECT_EQ(copy.statics()[0].toText(true), "int32: 2");
    EXPECT_EQ(t.m.statics()[0].toText(true), "int32: 1") << "the copy wrote its own static area";
}

// Every hand-built program runs alike on the fast path and in the general
// interpreter: output, errors, counts, frames, stack and statics, also when
// the run is sliced by an instruction limit or stopped at breakpoints.
TEST(ScriptMachine, HandBuiltProgramsRunAlikeOnBothPaths)
{
    using Build = std::function<void(Machine &)>;
    const auto ref = [](int slot) { return V{vmInt(slot), vmInt(0), vmInt(1)}; };
    // slot 0 counts up by one until it equals the constant (CMPS 5,1 and
    // TJMP: while slot <> constant), the constant converted to the slot's
    // type as the compare converts it.
    const auto countTo = [ref](ScriptVariant start, ScriptVariant stop) {
        return [ref, start, stop](Machine &t) {
            t.push(start)
                .add(REF, ref(0)).add(UNOP, V{vmInt(UnIncrement), vmInt(start.type())}).add(POP, V{vmInt(1)})
                .add(REF, ref(0)).push(stop).add(CMPS, V{vmInt(5), vmInt(1)}).add(TJMP, V{vmInt(-6)});
        };
    };
    std::vector<std::pair<std::string, Build>> programs = {
        {"counting loop", [](Machine &t) { countingLoop(t, 300); }},
        {"write forms",
         [](Machine &t) {
             t.push(vmInt(1)).push(vmText("b")).push(vmValue(2.5, SVT_FLOAT64))
                 .add(REF, V{vmInt(0), vmInt(0), vmInt(3)}).add(WRITE, V{vmInt(3), ScriptVariant(true)})
                 .push(vmInt(7)).add(WRITE, V{vmInt(1), ScriptVariant(false)}).add(RET).push(vmInt(99));
         }},
        {"call and return",
         [](Machine &t) {
             t.push(vmInt(0)).push(vmInt(20)).add(CALL, V{vmInt(5), vmInt(1), vmInt(1), vmInt(1)})
                 .add(WRITE, V{vmInt(1), vmInt(0)}).add(JMP, V{vmInt(6)})
                 .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).add(REF, V{vmInt(1), vmInt(1), vmInt(1)})
                 .add(DEREF, V{vmInt(1)}).add(MOVS, V{vmInt(1), vmInt(1)}).add(RET);
         }},
        // The second call's pushes take the form (the first call left the
        // stack long enough) but reference a slot nothing pushed yet: the
        // REF's own step reports it.
        {"call pushes referencing past what they pushed",
         [ref](Machine &t) {
             const V call{vmInt(12), vmInt(1), vmInt(1), vmInt(1)};
             t.push(vmInt(3)).push(vmInt(0)).add(REF, ref(0)).push(vmInt(1))
                 .add(BINOP, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)}).add(CALL, call)
                 .add(WRITE, V{vmInt(1), vmInt(1)}).push(vmInt(0)).add(REF, ref(2)).add(CALL, call)
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(RET)
                 .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).add(REF, V{vmInt(1), vmInt(1), vmInt(1)})
                 .add(DEREF, V{vmInt(1)}).add(MOVS, V{vmInt(1), vmInt(1)}).add(RET);
         }},
        // R passes its var parameter on, twice; the second time the stack
        // is long enough for that call's form. The parameter designates a
        // pointer (a REF without collapse made it), so the collapsing REF
        // pushes the pointer at the chain's end, not the parameter's own.
        {"var parameter passed on along a chain of pointers",
         [ref](Machine &t) {
             const V callR{vmInt(10), vmInt(1), vmInt(0), vmInt(1)};
             const V chained{vmInt(1), vmInt(0), vmInt(1), ScriptVariant(false)};
             const auto param = [](int level) { return V{vmInt(0), vmInt(level), vmInt(1)}; };
             t.push(vmInt(7)).add(REF, ref(0)).add(REF, chained).add(CALL, callR).add(REF, chained)
                 .add(CALL, callR).add(REF, ref(0)).add(DEREF, V{vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(1)})
                 .add(RET)
                 .add(REF, param(1)).add(CALL, V{vmInt(13), vmInt(1), vmInt(0), vmInt(2)}).add(RET)
                 .add(REF, param(2)).add(REF, param(2)).add(DEREF, V{vmInt(1)}).push(vmInt(1))
                 .add(BINOP, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)}).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(RET);
         }},
        // A function's last statement on its call's result, the BINOP of
        // another type than its lint operands and its lint target: the sum
        // is taken in the BINOP's type, as its own step takes it.
        {"result sum in a type of its own",
         [](Machine &t) {
             const auto lint = [](std::int64_t v) { return vmValue(v, SVT_INT64); };
             t.push(lint(0)).add(CALL, V{vmInt(4), vmInt(0), vmInt(1), vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(0)})
                 .add(JMP, V{vmInt(12)})
                 .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).push(lint(0))
                 .add(CALL, V{vmInt(11), vmInt(0), vmInt(1), vmInt(2)}).push(lint(1))
                 .add(BINOP, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)}).add(MOVS, V{vmInt(1), vmInt(1)}).add(RET)
                 .add(REF, V{vmInt(0), vmInt(2), vmInt(1)}).push(lint(std::int64_t{1} << 40))
                 .add(MOVS, V{vmInt(1), vmInt(1)}).add(RET);
         }},
        {"multo",
         [](Machine &t) {
             t.push(vmInt(4)).add(MULTO, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)})
                 .push(vmInt(5)).push(vmInt(6)).add(MULTO, V{vmInt(OpMax), vmInt(SVT_INT32), vmInt(3)});
         }},
        {"statics, moves and indexing",
         [](Machine &t) {
             t.m.addInitializedVariable("x", V{vmValue<std::int16_t>(0, SVT_INT16)});
             t.m.addInitializedVariable("arr", V{vmInt(10), vmInt(20), vmInt(30)});
             t.add(REFEX, V{vmInt(0)}).push(vmInt(300)).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(REFEX, V{vmInt(1)}).push(vmInt(3)).add(IDX, V{vmInt(1), vmInt(1)})
                 .add(DEREF, V{vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(0)})
                 .add(REFEX, V{vmInt(1)}).add(REFEX, V{vmInt(1)}).add(CMPS, V{vmInt(3), vmInt(3)});
             t.m.link();
             t.m.allocateStatics();
         }},
        {"index below the low bound", indexBelowTheLowBound},
        {"pushed reference",
         [ref](Machine &t) {
             t.push(vmInt(1)).push(vmInt(2)).add(REF, ref(1)).push(vmInt(7)).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(REF, ref(1)).add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)}).add(POP, V{vmInt(2)})
                 .add(REF, ref(0));
         }},
        {"unknown scope level",
         [](Machine &t) {
             t.push(vmInt(5)).push(vmInt(0)).add(CALL, V{vmInt(4), vmInt(0), vmInt(0), vmInt(2)})
                 .add(JMP, V{vmInt(4)}).add(REF, V{vmInt(0), vmInt(9), vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(0)})
                 .add(RET);
         }},
        // A (level 2) calls B (level 1) calls C (level 9, beyond the levels
        // held per level) and A again: each prints the innermost slot of
        // the levels it names, before and after the deeper calls return
        // (with slots pushed where the returned frame was).
        {"frames of repeated and skipped levels",
         [](Machine &t) {
             const auto refAt = [](int level) { return V{vmInt(0), vmInt(level), vmInt(1)}; };
             const V print{vmInt(1), vmInt(0)};
             const auto call = [](int at, int level) { return V{vmInt(at), vmInt(1), vmInt(0), vmInt(level)}; };
             t.push(vmInt(100)).push(vmInt(2)).add(CALL, call(6, 2)).add(REF, refAt(0))
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(JMP, V{vmInt(44)});
             // A at 6
             t.add(REF, refAt(2)).add(WRITE, print)
                 .add(REF, refAt(0)).add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)}).add(POP, V{vmInt(1)})
                 .push(vmInt(0)).add(REF, refAt(2)).add(DEREF, V{vmInt(1)})
                 .add(BINOP, V{vmInt(OpLess), vmInt(SVT_INT32), vmInt(0)}).add(FJMP, V{vmInt(6)})
                 .add(REF, refAt(2)).add(DEREF, V{vmInt(1)}).push(vmInt(1))
                 .add(BINOP, V{vmInt(OpSub), vmInt(SVT_INT32), vmInt(0)}).add(CALL, call(24, 1))
                 .add(REF, refAt(2)).add(WRITE, print).add(RET);
             // B at 24
             t.add(REF, refAt(1)).add(WRITE, print).add(REF, refAt(2)).add(WRITE, print)
                 .add(REF, refAt(1)).add(DEREF, V{vmInt(1)}).add(CALL, call(40, 9))
                 .add(REF, refAt(1)).add(DEREF, V{vmInt(1)}).add(CALL, call(6, 2)).push(vmInt(7), 2)
                 .add(REF, refAt(2)).add(WRITE, print).add(REF, refAt(1)).add(WRITE, print).add(RET);
             // C at 40; levels 5 and -3 have no frame: the main one's
             t.add(REF, refAt(9)).add(WRITE, print).add(REF, refAt(1)).add(WRITE, print)
                 .add(REF, refAt(5)).add(WRITE, print).add(REF, refAt(-3)).add(WRITE, print).add(RET);
         }},
        // Tests whose jump lands outside the program, forwards when the
        // test fails and backwards when it holds: the jump's own step
        // reports it, after the test's instructions ran.
        // A fold whose group starts inside an array's run and ends on the
        // stack's top: it reads the slots where each is held.
        {"a fold reaching into a run below the top",
         [](Machine &t) {
             t.push(vmInt(3), 100).push(vmInt(4)).add(MULTO, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(3)})
                 .add(WRITE, V{vmInt(1), vmInt(0)}).add(RET);
         }},
        {"a test jumping past the end",
         [ref](Machine &t) {
             t.push(vmInt(5)).add(REF, ref(0)).push(vmInt(2))
                 .add(BINOP, V{vmInt(OpLess), vmInt(SVT_INT32), vmInt(0)}).add(FJMP, V{vmInt(100)})
                 .push(vmInt(1)).add(WRITE, V{vmInt(1), vmInt(0)}).add(RET);
         }},
        {"a test jumping before the start",
         [ref](Machine &t) {
             t.push(vmInt(5)).add(REF, ref(0)).push(vmInt(9))
                 .add(BINOP, V{vmInt(OpLess), vmInt(SVT_INT32), vmInt(0)}).add(TJMP, V{vmInt(-50)})
                 .push(vmInt(1)).add(WRITE, V{vmInt(1), vmInt(0)}).add(RET);
         }},
        {"int32 slot against an int32", countTo(vmInt(0), vmInt(200))},
        {"uint8 slot against an int32 beyond its range", countTo(vmValue<std::uint8_t>(0, SVT_UINT8), vmInt(300))},
        {"int64 slot against a bool", countTo(vmValue<std::int64_t>(-3, SVT_INT64), ScriptVariant(true))},
        // slot 0 := slot 0 + 1 in int32 arithmetic: the sum wraps at 32
        // bits before it goes into the 64-bit slot.
        {"64-bit slot given an int32 sum",
         [ref](Machine &t) {
             t.push(vmValue<std::int64_t>(2147483640, SVT_INT64)).push(vmInt(0))
                 .add(REF, ref(0)).add(REF, ref(0)).push(vmInt(1))
                 .add(BINOP, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)}).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(REF, ref(1)).add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)}).add(POP, V{vmInt(1)})
                 .add(REF, ref(1)).push(vmInt(20)).add(CMPS, V{vmInt(5), vmInt(1)}).add(TJMP, V{vmInt(-11)});
         }},
        // MOVS 3,1 whose right pointer designates a slot above the
        // operands: the routine made its result a pointer to a slot of its
        // own frame, which it returned.
        {"slot copied through a pointer into a returned frame",
         [ref](Machine &t) {
             const V noCollapse{vmInt(0), vmInt(2), vmInt(1), ScriptVariant(false)};
             t.push(vmInt(0)).add(REF, ref(0)).add(CALL, V{vmInt(9), vmInt(0), vmInt(1), vmInt(2)})
                 .add(REF, ref(0)).add(REF, ref(1)).add(MOVS, V{vmInt(3), vmInt(1)}).add(REF, ref(0))
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(JMP, V{vmInt(8)})
                 .push(vmInt(11)).push(vmInt(22)).push(vmInt(33)).add(REF, noCollapse)
                 .add(REF, V{vmInt(3), vmInt(2), vmInt(1), ScriptVariant(false)}).add(MOVS, V{vmInt(5), vmInt(1)})
                 .add(RET);
         }},
        // A function whose result is stored at the end of a branch: MOVS,
        // then a JMP back to its RET at 5, a breakpoint of one stop set.
        // Entered at the MOVS (after the steps before it stopped or were
        // sliced off), the store, the jump and the return run as one form
        // wherever no stop falls on them.
        {"result stored before a jump to the return",
         [](Machine &t) {
             t.push(vmInt(0)).add(CALL, V{vmInt(6), vmInt(0), vmInt(1), vmInt(1)})
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(JMP, V{vmInt(7)}).push(vmInt(0)).add(RET)
                 .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).push(vmInt(42)).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(JMP, V{vmInt(-4)});
         }},
        // The same in the main frame, whose RET the form leaves to its own
        // step: the store and the jump run, the return declines.
        {"main frame's result stored before a jump to its return",
         [](Machine &t) {
             const V slot{vmInt(0), vmInt(0), vmInt(1)};
             t.push(vmInt(0)).add(CALL, V{vmInt(10), vmInt(0), vmInt(1), vmInt(1)}).add(REF, slot)
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(REF, slot).push(vmInt(5)).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(JMP, V{vmInt(2)}).push(vmInt(7)).add(RET)
                 .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).push(vmInt(42)).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(JMP, V{vmInt(-4)});
         }},
        // Calls R(x + 1), R(x - 1) and the like in each integer type, at
        // the ends of its range and with operands of other widths: an int
        // -1 and a lint beyond 32 bits. R writes its argument. The second
        // round finds the stack long enough for the calls' forms.
        {"integer call arguments at the ends of their ranges",
         [ref](Machine &t) {
             const ScriptVariant ends[][2] = {
                 {vmInt(INT32_MAX), vmInt(INT32_MIN)},
                 {vmValue<std::uint32_t>(UINT32_MAX, SVT_UINT32), vmValue<std::uint32_t>(0, SVT_UINT32)},
                 {vmValue<std::int64_t>(INT64_MAX, SVT_INT64), vmValue<std::int64_t>(INT64_MIN, SVT_INT64)},
                 {vmValue<std::uint64_t>(UINT64_MAX, SVT_UINT64), vmValue<std::uint64_t>(0, SVT_UINT64)}};
             const std::int32_t types[] = {SVT_INT32, SVT_UINT32, SVT_INT64, SVT_UINT64};
             const int callee = 10 + 2 * 4 * 6 * 4 + 1;
             for (const auto &end : ends)
                 t.push(end[0]).push(end[1]);
             // slot 8: an int -1; slot 9: a lint of 2^32 + 5.
             t.push(vmInt(-1)).push(vmValue<std::int64_t>((std::int64_t{1} << 32) + 5, SVT_INT64));
             for (int round = 0; round < 2; ++round) {
                 for (int k = 0; k < 4; ++k) {
                     const V add{vmInt(OpAdd), vmInt(types[k]), vmInt(0)};
                     const V sub{vmInt(OpSub), vmInt(types[k]), vmInt(0)};
                     const V call{vmInt(callee), vmInt(1), vmInt(0), vmInt(1)};
                     t.add(REF, ref(2 * k)).push(vmInt(1)).add(BINOP, add).add(CALL, call)
                         .add(REF, ref(2 * k + 1)).push(vmInt(1)).add(BINOP, sub).add(CALL, call)
                         .add(REF, ref(2 * k)).add(REF, ref(8)).add(BINOP, add).add(CALL, call)
                         .add(REF, ref(8)).push(vmInt(1)).add(BINOP, sub).add(CALL, call)
                         .add(REF, ref(9)).push(vmInt(1)).add(BINOP, add).add(CALL, call)
                         .push(vmInt(1)).add(REF, ref(2 * k + 1)).add(BINOP, sub).add(CALL, call);
                 }
             }
             t.add(RET);
             ASSERT_EQ(t.m.instructions.size(), static_cast<std::size_t>(callee));
             t.add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).add(DEREF, V{vmInt(1)})
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(RET);
         }},
        // R (level 1) loops over four slots it reaches at level 2, a level
        // none of its own: called from the main program they are the main
        // frame's slots 2..5, where the loop's code keeps them; called from
        // T (level 2) they start past the top, and the REF's own step fails.
        // The slots above the top hold numbers a longer push left there, as
        // the kept places would find them.
        {"an array a loop keeps, reached past the top on a later entry",
         [](Machine &t) {
             const V i{vmInt(0), vmInt(1), vmInt(1), ScriptVariant(true)};
             const V g{vmInt(2), vmInt(2), vmInt(4), ScriptVariant(true)};
             const V callR{vmInt(8), vmInt(0), vmInt(0), vmInt(1)};
             t.push(vmInt(0), 16).add(POP, V{vmInt(8)}).add(CALL, callR).add(CALL, callR)
                 .add(CALL, V{vmInt(27), vmInt(0), vmInt(0), vmInt(2)}).add(REF, V{vmInt(5), vmInt(0), vmInt(1)})
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(RET);
             // R at 8: for i := 0 to 3 do g[i] := g[i] + 1
             t.push(vmInt(0)).add(REF, i).push(vmInt(4)).add(BINOP, V{vmInt(OpLess), vmInt(SVT_INT32), vmInt(0)})
                 .add(FJMP, V{vmInt(14)})
                 .add(REF, g).add(REF, i).add(IDX, V{vmInt(1), vmInt(0), vmInt(3)})
                 .add(REF, g).add(REF, i).add(IDX, V{vmInt(1), vmInt(0), vmInt(3)}).push(vmInt(1))
                 .add(BINOP, V{vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)}).add(MOVS, V{vmInt(1), vmInt(1)})
                 .add(REF, i).add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)}).add(POP, V{vmInt(1)})
                 .add(JMP, V{vmInt(-16)}).add(RET);
             // T at 27
             t.add(CALL, callR).add(RET);
         }},
        // A call's push of a reference counting the whole stack (-1): its
        // bound is the stack's, so that the callee's field past the stack
        // reports that bound.
        {"call push of a reference to the whole stack",
         [](Machine &t) {
             t.push(vmInt(5)).push(vmInt(7)).push(vmInt(0)).add(POP, V{vmInt(1)})
                 .add(REF, V{vmInt(1), vmInt(0), vmInt(-1)}).add(CALL, V{vmInt(8), vmInt(1), vmInt(0), vmInt(1)})
                 .add(RET).push(vmInt(0))
                 .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).add(DEREF, V{vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(1)})
                 .add(REF, V{vmInt(0), vmInt(1), vmInt(1)}).add(ADDRF, V{vmInt(10)}).add(DEREF, V{vmInt(1)})
                 .add(WRITE, V{vmInt(1), vmInt(1)}).add(RET);
         }},
        {"slot copied from a slot",
         [ref](Machine &t) {
             t.push(vmInt(0)).push(vmValue<std::int64_t>(0, SVT_INT64))
                 .add(REF, ref(0)).add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)}).add(POP, V{vmInt(1)})
                 .add(REF, ref(1)).add(REF, ref(0)).add(MOVS, V{vmInt(3), vmInt(1)})
                 .add(REF, ref(1)).push(vmInt(40)).add(CMPS, V{vmInt(5), vmInt(1)}).add(TJMP, V{vmInt(-9)});
         }},
    };
    for (const auto &c : runTimeErrorCases()) {
        const std::vector<ScriptInstruction> code = c.code;
        programs.emplace_back(c.name, [code](Machine &t) { t.m.instructions = code; });
    }
    struct Stops
    {
        std::int32_t limit;
        std::set<std::int32_t> breakpoints;
    };
    const Stops stops[] = {{-1, {}}, {0, {}}, {3, {}}, {50, {}}, {-1, {2, 5}}, {7, {1, 4, 6}}};
    for (const auto &[name, build] : programs) {
        for (const Stops &stop : stops) {
            SCOPED_TRACE(name + " limit " + std::to_string(stop.limit) + " breakpoints " +
                         std::to_string(stop.breakpoints.size()));
            std::string seen[2];
            for (const bool general : {false, true}) {
                Machine t;
                build(t);
                t.m.instructionLimit = stop.limit;
                t.m.breakpointsOn = !stop.breakpoints.empty();
                t.m.breakpoints = stop.breakpoints;
                if (general)
                    t.m.traceFlags = ScriptMachine::TraceGeneral;
                std::string &s = seen[general ? 1 : 0];
                t.m.run();
                for (int slice = 0; t.m.runState() == 1 && slice < 5000; ++slice) {
                    s += std::to_string(t.m.executedCount()) + "@" + std::to_string(t.m.pc()) + " ";
                    t.m.run();
                }
                s += "\nout " + t.out.str() + "\nerr " + t.err.str() + "\nexecuted " +
                     std::to_string(t.m.executedCount()) + " pc " + std::to_string(t.m.pc()) + " state " +
                     std::to_string(t.m.runState()) + " frames " + std::to_string(t.m.frames().size()) +
                     "\nstack\n" + slotsText(t.m.stackSlots(t.m.stackTop()), static_cast<std::size_t>(std::max(0, t.m.stackTop()))) +
                     "statics\n" + slotsText(t.m.statics(), t.m.statics().size());
            }
            EXPECT_EQ(seen[0], seen[1]);
        }
    }
}

// A var parameter passed on whose slot still holds the text a string left
// there (a REF over it keeps that part): the pointer a call's pushes give
// the callee is a fresh one on both paths, without a share of that text.
TEST(ScriptMachine, VarParameterPassedOnTakesNoTextFromItsSlot)
{
    const auto param = [](int level) { return V{vmInt(0), vmInt(level), vmInt(1), ScriptVariant(true)}; };
    std::vector<bool> owns[2];
    for (const bool general : {false, true}) {
        SCOPED_TRACE(general ? "general" : "fast");
        Machine t;
        // Four slots make the stack long enough for the second call's form.
        t.push(vmInt(5), 4).add(POP, V{vmInt(3)}).push(vmText("left over")).add(POP, V{vmInt(1)})
            .add(REF, param(0)).add(CALL, V{vmInt(7), vmInt(1), vmInt(0), vmInt(1)}).add(RET)
            .add(REF, param(1)).add(CALL, V{vmInt(10), vmInt(1), vmInt(0), vmInt(2)}).add(RET)
            .add(REF, param(2)).add(DEREF, V{vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(1)}).add(RET);
        t.m.breakpointsOn = true;
        t.m.breakpoints = {10};
        if (general)
            t.m.traceFlags = ScriptMachine::TraceGeneral;
        t.m.run();
        ASSERT_EQ(t.m.runState(), 1) << t.err.str();
        ASSERT_EQ(t.m.pc(), 10);
        ASSERT_EQ(t.m.stackTop(), 3);
        for (std::int32_t i = 0; i < t.m.stackTop(); ++i)
            owns[general ? 1 : 0].push_back(!t.m.stackSlot(i).ownsNothing());
        EXPECT_TRUE(t.m.stackSlot(2).ownsNothing());
        t.m.run();
        EXPECT_EQ(t.out.str(), "5 \n");
        EXPECT_EQ(t.err.str(), "");
    }
    EXPECT_EQ(owns[0], owns[1]);
}

} // namespace

namespace {

// Runs a module from its hex text under a small instruction limit, as the
// fuzzing did; everything it writes.
std::string runFoundByFuzzing(const std::string &hex)
{
    ScriptMachine m;
    if (!m.fromHexText(hex))
        return "not loaded";
    std::ostringstream sink;
    m.errorStream = &sink;
    m.outputStream = &sink;
    m.traceStream = &sink;
    m.instructionLimit = 2000;
    std::vector<ScriptVariant> externals;
    m.allocateExternals(externals);
    m.allocateStatics();
    m.link();
    EXPECT_NO_THROW(m.run());
    return sink.str();
}

} // namespace

// A module (found by fuzzing) whose run-time error comes while a stack slot
// points into a container that no longer holds it: the error report's stack
// dump shows that slot's fault and the run ends with the error, instead of
// the dump's exception leaving the machine.
TEST(ScriptMachine, ErrorDumpOfAPointerWithoutItsContainer)
{
    const std::string out =
        runFoundByFuzzing("00000001000000000000000a0d020b0505050505050505050505050505050505050500000001000505"
                          "0514007100000015000000000001150207000000010700000000000200000010000000000000000000"
                          "000000000000000000000500050005");
    EXPECT_NE(out.find("<No valid container found!>"), std::string::npos) << out;
}

// A module (found by fuzzing) whose loop's head test of two slots and a
// constant starts at the last instruction of the loop's code: planning the
// loop reads no operand past the code it translates.
TEST(ScriptMachine, LoopHeadTestAtTheEndOfItsCode)
{
    EXPECT_NE(runFoundByFuzzing("00000001000000000000000a0d020b0505fb050505050505000000010005050505050011000000000000"
                                "000000000000000000000000000000000500050005"),
              "not loaded");
}

// A PUSH whose record carries operands past its count (a foreign byte
// stream's) pushes its value all the same: the decoded copy keeps the value
// where other instructions keep their third and fourth operands, so those
// of a PUSH must not be read in. The loop reads its limit through the fast
// forms, the last pushes through the single steps.
TEST(ScriptMachine, PushWithSurplusOperandsPushesItsValue)
{
    const V surpluses[] = {{}, {vmInt(-1)}, {vmInt(-1), vmInt(0)}, {vmInt(3), vmInt(1)}};
    const V values = {vmInt(7), vmValue(2.5, SVT_FLOAT64), vmValue(std::int64_t{1} << 40, SVT_INT64), vmText("abc")};
    const auto push = [](Machine &t, const ScriptVariant &v, const V &surplus) {
        V operands{v, vmInt(1)};
        operands.insert(operands.end(), surplus.begin(), surplus.end());
        t.add(PUSH, operands);
    };
    for (const V &surplus : surpluses) {
        for (const bool general : {false, true}) {
            SCOPED_TRACE(std::to_string(surplus.size()) + " surplus operands" + (general ? ", general" : ", fast"));
            Machine t;
            // i := 0; repeat i++ until not (i < 500), the limit pushed with the surplus.
            push(t, vmInt(0), surplus);
            t.add(REF, V{vmInt(0), vmInt(0), vmInt(1)})
                .add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)})
                .add(POP, V{vmInt(1)})
                .add(REF, V{vmInt(0), vmInt(0), vmInt(1)})
                .add(DEREF, V{vmInt(1)});
            push(t, vmInt(500), surplus);
            t.add(BINOP, V{vmInt(OpLess), vmInt(SVT_INT32), vmInt(0)}).add(TJMP, V{vmInt(-7)});
            for (const ScriptVariant &v : values)
                push(t, v, surplus);
            if (general)
                t.m.traceFlags = ScriptMachine::TraceGeneral;
            t.m.run();
            EXPECT_EQ(t.err.str(), "");
            ASSERT_EQ(t.m.stackTop(), 1 + static_cast<int>(values.size()));
            EXPECT_EQ(t.m.stackSlot(0).type(), SVT_INT32);
            EXPECT_EQ(t.m.stackSlot(0).toInt32(), 500);
            for (std::size_t i = 0; i < values.size(); ++i) {
                EXPECT_EQ(t.m.stackSlot(static_cast<int>(i) + 1).type(), values[i].type()) << i;
                EXPECT_EQ(t.m.stackSlot(static_cast<int>(i) + 1).toText(false), values[i].toText(false)) << i;
            }
        }
    }
}

// Operands past what a decoded entry holds in place: counts and bounds past
// a byte (256, whose low byte is 0), a half word or 24 bits, targets in a program of 70000
// instructions, a line past a byte and a c where a form's marks stand.
// Each runs to the same output on both paths as its operands say, and the
// module as stored after the run (its instructions read back from the
// entries) is the one built.
TEST(ScriptMachine, OperandsPastTheEntrysBoundsKeepTheirValues)
{
    using Build = std::function<void(Machine &)>;
    const auto three = [](Machine &t) { t.push(vmInt(1)).push(vmInt(2)).push(vmInt(3)); };
    const auto writeTop = [](Machine &t) { t.add(DEREF, V{vmInt(1)}).add(WRITE, V{vmInt(1), vmInt(1)}); };
    const int wide = 40000;        // past a half word
    const int wider = (1 << 24) + 1; // past 24 bits
    // Element `index` of the three slots as an array of bounds past 24 bits.
    const auto element = [&](int index) {
        return [=](Machine &t) {
            three(t);
            t.add(REF, V{vmInt(0), vmInt(0), vmInt(3)}).push(vmInt(index))
                .add(IDX, V{vmInt(1), vmInt(wider - 1), vmInt(wider + 1)});
            writeTop(t);
        };
    };
    struct Case
    {
        std::string name;
        Build build;
        std::string out;
        std::string err;
    };
    // x := x + 4 in slot 0 holding 5 (an assignment form), then x written;
    // its MOVS given a c, where the form's marks stand otherwise.
    const auto assign = [&](int c) {
        return [=](Machine &t) {
            t.push(vmInt(5)).add(REF, V{vmInt(0), vmInt(0), vmInt(1)}).add(REF, V{vmInt(0), vmInt(0), vmInt(1)});
            t.push(vmInt(4)).add(BINOP, V{vmInt(OpAdd), vmInt(SVT_INT32)});
            t.add(MOVS, c ? V{vmInt(1), vmInt(1), vmInt(c)} : V{vmInt(1), vmInt(1)}).add(REF, V{vmInt(0), vmInt(0), vmInt(1)});
            writeTop(t);
        };
    };
    const Case cases[] = {
        {"a push of 256 copies",
         [&](Machine &t) {
             t.push(vmInt(5), 256).add(POP, V{vmInt(255)}).add(REF, V{vmInt(0), vmInt(0), vmInt(1)});
             writeTop(t);
         },
         "5 \n", ""},
        {"an element of a low bound past a byte",
         [&](Machine &t) {
             three(t);
             t.add(REF, V{vmInt(0), vmInt(0), vmInt(3)}).push(vmInt(257)).add(IDX, V{vmInt(1), vmInt(256), vmInt(258)});
             writeTop(t);
         },
         "2 \n", ""},
        {"a line past a byte and one past 24 bits",
         [&](Machine &t) {
             t.push(vmInt(7)).add(WRITE, V{vmInt(1), vmInt(256)});
             t.push(vmInt(8)).add(WRITE, V{vmInt(1), vmInt(wider)});
             t.push(vmInt(9)).add(WRITE, V{vmInt(1), vmInt(0)});
         },
         "7 \n8 \n9 ", ""},
        {"an assignment", assign(0), "9 \n", ""},
        {"an assignment whose MOVS has a c", assign(7), "9 \n", ""},
        {"a push of 40000 copies",
         [&](Machine &t) {
             t.push(vmInt(5), wide).add(POP, V{vmInt(wide - 1)}).add(REF, V{vmInt(0), vmInt(0), vmInt(1)});
             writeTop(t);
         },
         "5 \n", ""},
        {"a move of 40000 slots",
         [&](Machine &t) {
             t.push(vmInt(5), wide).push(vmInt(0), wide)
                 .add(REF, V{vmInt(wide), vmInt(0), vmInt(wide)}).add(REF, V{vmInt(0), vmInt(0), vmInt(wide)})
                 .add(MOVS, V{vmInt(3), vmInt(wide)}).add(REF, V{vmInt(2 * wide - 1), vmInt(0), vmInt(1)});
             writeTop(t);
         },
         "5 \n", ""},
        {"an element of bounds past 24 bits", element(wider + 1), "3 \n", ""},
        {"an element below bounds past 24 bits", element(wider - 2), "",
         "[pc=5] Runtime error:index 16777215 outside the bounds 16777216..16777218\n"},
        {"a reference whose bound passes 24 bits",
         [&](Machine &t) {
             three(t);
             t.add(REF, V{vmInt(0), vmInt(0), vmInt(wider)}).push(vmInt(2)).add(IDX, V{vmInt(1), vmInt(0), vmInt(2)});
             writeTop(t);
         },
         "3 \n", ""},
        {"a call and a jump across 70000 instructions",
         [&](Machine &t) {
             const int routine = 70000;
             // The routine writes 7 and returns; the jump then goes past it.
             t.add(CALL, V{vmInt(routine), vmInt(0), vmInt(0), vmInt(1)}).add(JMP, V{vmInt(routine + 3 - 1)});
             while (t.m.instructions.size() < static_cast<std::size_t>(routine))
                 t.add(NOP);
             t.push(vmInt(7)).add(WRITE, V{vmInt(1), vmInt(1)}).add(RET).push(vmInt(8)).add(WRITE, V{vmInt(1), vmInt(1)});
         },
         "7 \n8 \n", ""},
    };
    for (const Case &c : cases) {
        for (const bool general : {false, true}) {
            SCOPED_TRACE(c.name + (general ? ", general" : ", fast"));
            Machine t;
            c.build(t);
            const std::string stored = t.m.toHexText();
            if (general)
                t.m.traceFlags = ScriptMachine::TraceGeneral;
            t.m.run();
            EXPECT_EQ(t.out.str(), c.out);
            EXPECT_EQ(t.err.str(), c.err);
            EXPECT_EQ(t.m.toHexText(), stored);
        }
    }
}
