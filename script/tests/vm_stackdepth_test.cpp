#include "script/tests/vmvalues.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/stackdepth.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using V = std::vector<ScriptVariant>;
using Code = std::vector<ScriptInstruction>;

ScriptInstruction in(std::int32_t op, V operands = {})
{
    return ScriptInstruction(op, operands);
}

ScriptInstruction push(int copies)
{
    return in(PUSH, V{vmInt(0), vmInt(copies)});
}

ScriptInstruction call(int target, int args, int results)
{
    return in(CALL, V{vmInt(target), vmInt(args), vmInt(results), vmInt(1)});
}

ScriptInstruction pop(int n)
{
    return in(POP, V{vmInt(n)});
}

// The deepest stack of hand-made modules, each read from its entry 0 with
// a limit of 100 slots.
TEST(StackDepth, DeepestStackOfTheCodeOrNone)
{
    const struct
    {
        const char *name;
        Code code;
        std::int64_t deepest;
    } cases[] = {
        {"pushes and pops", {push(3), push(1), in(BINOP, V{vmInt(OpAdd), vmInt(SVT_INT32)}), pop(2), in(EXIT)}, 4},
        {"the end of the code ends the run", {push(2), push(5)}, 7},
        // Two slots below the call, the callee's three locals and a pointer
        // above them.
        {"a routine on top of its caller",
         {push(1), push(1), call(5, 1, 1), pop(1), in(EXIT), push(3), in(REF, V{vmInt(0), vmInt(0), vmInt(1)}), pop(1),
          in(RET)},
         6},
        // Called at heights 1 and 4: the deeper call counts.
        {"one routine called at two heights",
         {push(1), call(6, 0, 1), push(3), call(6, 0, 1), pop(4), in(EXIT), push(2), in(RET)},
         6},
        {"both ways of a branch",
         {push(1), in(FJMP, V{vmInt(4)}), push(5), pop(5), in(JMP, V{vmInt(3)}), push(2), pop(2), in(EXIT)},
         5},
        {"moves and compares take their operands",
         {push(4), in(MOVS, V{vmInt(0), vmInt(2)}), push(2), in(CMPS, V{vmInt(3), vmInt(1)}), in(WRITE, V{vmInt(1)}),
          in(EXIT)},
         4},
        {"a routine that calls itself", {call(2, 0, 0), in(EXIT), call(2, 0, 0), in(RET)}, StackDepth::unknown},
        {"two routines that call each other",
         {call(2, 0, 0), in(EXIT), call(4, 0, 0), in(RET), call(2, 0, 0), in(RET)},
         StackDepth::unknown},
        {"a join reached at two heights", {push(1), in(FJMP, V{vmInt(2)}), push(1), in(EXIT)}, StackDepth::unknown},
        {"a pop below the entry", {push(1), pop(2), in(EXIT)}, StackDepth::unknown},
        {"a call with its operands missing", {push(1), call(3, 1, 1), in(EXIT), in(RET)}, StackDepth::unknown},
        {"a negative count", {push(-1), in(EXIT)}, StackDepth::unknown},
        {"a jump outside the code", {in(JMP, V{vmInt(7)})}, StackDepth::unknown},
        {"a call outside the code", {call(-3, 0, 0), in(EXIT)}, StackDepth::unknown},
        {"past the limit", {push(60), push(41), in(EXIT)}, StackDepth::unknown},
        {"up to the limit", {push(60), push(40), in(EXIT)}, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StackDepth::deepest(c.code, 0, 100), c.deepest);
        // Read in order where the machine holds it, packed.
        ModuleCode packed(c.code);
        packed.pack();
        EXPECT_EQ(StackDepth::deepest(packed, 0, 100), c.deepest);
        EXPECT_TRUE(packed.packed());
    }
}

// A chain of calls too deep for any generated module is given no bound,
// without the search nesting as deep.
TEST(StackDepth, AVeryLongChainOfCallsHasNoBound)
{
    Code code;
    const int routines = 5000;
    for (int i = 0; i < routines; ++i)
        code.push_back(call(2 * i + 2, 0, 0)), code.push_back(in(RET));
    code.push_back(push(1));
    code.push_back(in(RET));
    EXPECT_EQ(StackDepth::deepest(code, 0, 100), StackDepth::unknown);
}

// Routines that run on into one another's code would each read it again:
// the search gives up after a few passes over the module instead.
TEST(StackDepth, RoutinesSharingTheirCodeAreNotReadOverAndOver)
{
    const int routines = 300;
    const int body = 300;
    Code code;
    for (int k = 0; k < routines; ++k)
        code.push_back(call(routines + 1 + k, 0, 0));
    code.push_back(in(EXIT));
    for (int k = 0; k < routines; ++k)
        code.push_back(in(DEREF, V{vmInt(1)})); // each entry runs on through the later ones
    for (int k = 0; k < body; ++k)
        code.push_back(push(1)), code.push_back(pop(1));
    code.push_back(in(RET));
    EXPECT_EQ(StackDepth::deepest(code, 0, 100), StackDepth::unknown);
    // One routine alone is read whole.
    EXPECT_EQ(StackDepth::deepest(code, routines + 1, 100), 1);
}

// The machine takes the room its code needs at once: a large declaration
// and a routine's locals above it in one block of their exact size, where
// steps would leave up to half again and hold two blocks while moving.
TEST(StackDepth, TheMachineTakesTheRoomItsCodeNeedsAtOnce)
{
    ScriptMachine m;
    std::ostringstream err;
    m.errorStream = &err;
    m.instructions = {push(3000), push(1), call(5, 0, 1), pop(3001), in(EXIT), push(40), pop(40), in(RET)};
    m.run();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(m.stack().size(), 3041u);
    EXPECT_EQ(m.stack().capacity(), 3041u);
}

// A deepest stack far above what the run holds so far (a routine's large
// locals, here in a routine the run never calls) is not taken up front.
TEST(StackDepth, RoomForARoutineNotCalledYetIsNotTakenUpFront)
{
    ScriptMachine m;
    std::ostringstream err;
    m.errorStream = &err;
    m.instructions = {in(PUSH, V{ScriptVariant(false), vmInt(1)}), in(FJMP, V{vmInt(2)}), call(5, 0, 0), push(10),
                      in(EXIT), push(100000), pop(100000), in(RET)};
    ASSERT_EQ(StackDepth::deepest(m.instructions, 0, 1 << 20), 100000);
    m.run();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(m.stackTop(), 10);
    EXPECT_LT(m.stack().capacity(), 100u);
}

} // namespace
