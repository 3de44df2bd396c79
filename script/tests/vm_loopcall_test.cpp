// A loop whose statements call host functions runs as register code around
// the calls. Whatever a function does on one of its calls (answer with a
// value of another type, throw, halt the machine, relink the module, report
// an error), the lean loop must leave the machine exactly as the checked
// loop does: output, errors, executed count, pc, run state and every live
// stack slot with its type, value and changed flag.

#include "script/tests/vmvalues.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/scriptmachine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using V = std::vector<ScriptVariant>;

enum class Misstep { None, OtherType, Text, Throws, Halts, Relinks, Reports };

struct CallCase
{
    const char *name;
    Misstep misstep;
    int atCall; // the call of `twice` that misbehaves
    std::int32_t limit;
};

ScriptVariant value(double v)
{
    ScriptVariant x;
    x.setValue(v, SVT_FLOAT64);
    return x;
}

V ref(std::int32_t address) { return V{vmInt(address), vmInt(0), vmInt(1)}; }

// i: int = 0, s: real = 1, n: int = 0;
// while i < 8 do begin s := s + twice(s) * 0.5 + s; n := square(i); i++ end
void buildLoop(ScriptMachine &m)
{
    auto add = [&m](std::int32_t op, V operands) { m.instructions.emplace_back(op, std::move(operands)); };
    add(PUSH, V{vmInt(0), vmInt(1)});
    add(PUSH, V{value(1), vmInt(1)});
    add(PUSH, V{vmInt(0), vmInt(1)});
    add(REF, ref(0)); // 3: the loop's test
    add(PUSH, V{vmInt(8), vmInt(1)});
    add(BINOP, V{vmInt(OpLess), vmInt(SVT_INT32), vmInt(0)});
    add(FJMP, V{vmInt(23)});
    add(REF, ref(1)); // 7: s := s + twice(s) * 0.5 + s
    add(REF, ref(1));
    add(PUSH, V{value(0), vmInt(1)});
    add(REF, ref(1));
    add(DEREF, V{vmInt(1)});
    add(CALLX, V{vmInt(0), vmInt(1), vmInt(1)});
    add(PUSH, V{value(0.5), vmInt(1)});
    add(BINOP, V{vmInt(OpMul), vmInt(SVT_FLOAT64), vmInt(0)});
    add(BINOP, V{vmInt(OpAdd), vmInt(SVT_FLOAT64), vmInt(0)});
    add(REF, ref(1));
    add(BINOP, V{vmInt(OpAdd), vmInt(SVT_FLOAT64), vmInt(0)});
    add(MOVS, V{vmInt(1), vmInt(1)});
    add(REF, ref(2)); // 19: n := square(i)
    add(PUSH, V{vmInt(0), vmInt(1)});
    add(REF, ref(0));
    add(DEREF, V{vmInt(1)});
    add(CALLX, V{vmInt(1), vmInt(1), vmInt(1)});
    add(MOVS, V{vmInt(1), vmInt(1)});
    add(REF, ref(0)); // 25: i++
    add(UNOP, V{vmInt(UnIncrement), vmInt(SVT_INT32)});
    add(POP, V{vmInt(1)});
    add(JMP, V{vmInt(-25)});
    // 29: the end
}

std::string liveStack(const ScriptMachine &m)
{
    std::string t;
    for (std::int32_t i = 0; i < m.stackTop(); ++i) {
        const ScriptVariant v = m.stackSlot(i);
        t += std::to_string(i) + (v.changed() ? "* " : "  ") + v.toText(true) + "\n";
    }
    return t;
}

std::string outcome(const CallCase &c, bool checked)
{
    ScriptMachine m;
    std::ostringstream err, out;
    m.errorStream = &err;
    m.outputStream = &out;
    buildLoop(m);
    m.addFunction("twice");
    m.addFunction("square");
    int calls = 0;
    EXPECT_TRUE(m.bindFunction("twice", [&](const ScriptSlots &results, const ScriptSlots &arguments) {
        ++calls;
        const double x = arguments[0]->toDouble();
        if (calls == c.atCall) {
            switch (c.misstep) {
            case Misstep::OtherType: results[0]->setValue(7, SVT_INT32); return;
            case Misstep::Text: results[0]->setValue(std::string("7"), SVT_STRING); return;
            case Misstep::Throws: throw std::runtime_error("twice failed");
            case Misstep::Halts: m.halted = true; break;
            case Misstep::Relinks:
                m.instructions.emplace_back(PUSH, V{vmInt(99), vmInt(1)});
                m.link();
                break;
            case Misstep::Reports: m.runtimeError("twice complains"); break;
            case Misstep::None: break;
            }
        }
        results[0]->setValue(2 * x, SVT_FLOAT64);
    }));
    EXPECT_TRUE(m.bindFunction("square", [](const ScriptSlots &results, const ScriptSlots &arguments) {
        const std::int32_t x = arguments[0]->toInt32();
        results[0]->setValue(x * x, SVT_INT32);
    }));
    EXPECT_TRUE(m.link()) << err.str();
    // The general interpreter is the reference.
    if (checked)
        m.traceFlags = ScriptMachine::TraceGeneral;
    m.instructionLimit = c.limit;
    std::string trail;
    m.run();
    for (int slice = 0; m.runState() == 1 && !m.halted && slice < 1000; ++slice) {
        trail += std::to_string(m.executedCount()) + "@" + std::to_string(m.pc()) + " ";
        m.run();
    }
    return "out: " + out.str() + "\nerr: " + err.str() + "\ntrail: " + trail +
           "\nexecuted " + std::to_string(m.executedCount()) + " pc " + std::to_string(m.pc()) + " top " +
           std::to_string(m.stackTop()) + " state " + std::to_string(m.runState()) + " frames " +
           std::to_string(m.frames().size()) + " calls " +
           std::to_string(calls) + "\n" + liveStack(m);
}

class LoopCall : public ::testing::TestWithParam<CallCase>
{
};

TEST_P(LoopCall, LeavesTheMachineAsTheCheckedLoopDoes)
{
    const std::string lean = outcome(GetParam(), false);
    const std::string checked = outcome(GetParam(), true);
    EXPECT_EQ(lean, checked);
    EXPECT_NE(lean.find("calls "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoopCall,
    ::testing::Values(CallCase{"PlainCalls", Misstep::None, 0, -1},
                      CallCase{"AnswerOfAnotherType", Misstep::OtherType, 3, -1},
                      CallCase{"TextAnswer", Misstep::Text, 3, -1},
                      CallCase{"FunctionThrows", Misstep::Throws, 4, -1},
                      CallCase{"FunctionHaltsTheMachine", Misstep::Halts, 2, -1},
                      CallCase{"FunctionRelinksTheModule", Misstep::Relinks, 5, -1},
                      CallCase{"FunctionReportsAnError", Misstep::Reports, 3, -1},
                      CallCase{"PlainCallsUnderALimit", Misstep::None, 0, 23},
                      CallCase{"AnswerOfAnotherTypeUnderALimit", Misstep::OtherType, 6, 40}),
    [](const ::testing::TestParamInfo<CallCase> &info) { return std::string(info.param.name); });

double doubled(double x) { return 2 * x; }

// The loop with `twice` bound as a function of one real, which the loop
// computes in registers; on call `rebindAt` of `square` the host replaces
// `twice` with a function that triples.
std::string realOutcome(int rebindAt, bool checked)
{
    ScriptMachine m;
    std::ostringstream err;
    m.errorStream = &err;
    buildLoop(m);
    m.addFunction("twice");
    m.addFunction("square");
    EXPECT_TRUE(m.bindRealFunction("twice", doubled));
    int calls = 0;
    EXPECT_TRUE(m.bindFunction("square", [&](const ScriptSlots &results, const ScriptSlots &arguments) {
        if (++calls == rebindAt) {
            m.functions[0].callback = [](const ScriptSlots &r, const ScriptSlots &a) {
                r[0]->setValue(3 * a[0]->toDouble(), SVT_KEEP);
            };
            m.functions[0].real = nullptr;
        }
        const std::int32_t x = arguments[0]->toInt32();
        results[0]->setValue(x * x, SVT_INT32);
    }));
    EXPECT_TRUE(m.link()) << err.str();
    if (checked)
        m.traceFlags = ScriptMachine::TraceGeneral;
    m.instructionLimit = -1;
    m.run();
    return "err: " + err.str() + "\nexecuted " + std::to_string(m.executedCount()) + " pc " +
           std::to_string(m.pc()) + " state " + std::to_string(m.runState()) + "\n" + liveStack(m);
}

// A host function that rebinds a function of one real while the loop runs:
// the loop's next call of it already calls the new binding.
TEST(LoopCallReal, RebindingTakesEffectAtTheNextCall)
{
    const std::string unchanged = realOutcome(0, false);
    EXPECT_EQ(unchanged, realOutcome(0, true));
    const std::string rebound = realOutcome(3, false);
    EXPECT_EQ(rebound, realOutcome(3, true));
    EXPECT_NE(rebound, unchanged);
}

} // namespace
