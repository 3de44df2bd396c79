// The script machine's interpreter on hand-built loops, reported as
// instructions per second, beside Lua 5.4 running the same loops: a
// counter stepped through a reference, and a sum with an array index.

#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/scriptmachine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <stdexcept>
#include <string>

namespace {

using V = std::vector<ScriptVariant>;

// Makes every operand of the loops below: slots, counts, type codes and jump offsets as well as
// values.
ScriptVariant i32(std::int32_t v)
{
    ScriptVariant x;
    x.setValue(v, SVT_INT32);
    return x;
}

// i := 0; repeat i++ until i >= n   (8 instructions per iteration)
void countingLoop(ScriptMachine &m, std::int32_t n)
{
    auto add = [&](std::int32_t op, V ops) { m.instructions.emplace_back(op, std::move(ops)); };
    // Slot 0 holds i. This instruction lies outside the loop, so each run of the machine starts
    // again from zero.
    add(PUSH, V{i32(0), i32(1)});
    add(REF, V{i32(0), i32(0), i32(1)});
    add(UNOP, V{i32(UnIncrement), i32(SVT_INT32)});
    // The increment leaves its reference on the stack, so it is dropped here; sumLoop reads the
    // new value through it instead.
    add(POP, V{i32(1)});
    add(REF, V{i32(0), i32(0), i32(1)});
    add(DEREF, V{i32(1)});
    add(PUSH, V{i32(n), i32(1)});
    add(BINOP, V{i32(OpLess), i32(SVT_INT32), i32(0)});
    // The offset counts from the jump itself: 8 - 7 = 1, the first REF. An instruction added
    // inside the loop changes it. With the test at the end the body runs once even for n = 0.
    add(TJMP, V{i32(-7)});
}

// s := 0; i := 0; repeat s := s + a[i mod 4]; i := i + 1 until i >= n
// (17 instructions per iteration)
void sumLoop(ScriptMachine &m, std::int32_t n)
{
    // REFEX 0 below refers to this array, so it must be declared before the link. Four iterations
    // add 1 + 2 + 3 + 4 = 10, so 100,000 of them reach 250,000, well inside 32 bits.
    m.addInitializedVariable("a", V{i32(1), i32(2), i32(3), i32(4)});
    auto add = [&](std::int32_t op, V ops) { m.instructions.emplace_back(op, std::move(ops)); };
    add(PUSH, V{i32(0), i32(2)});                                   // 0: s, i
    add(REF, V{i32(0), i32(0), i32(1)});                            // 1: &s
    // The slot is still 0 with &s already pushed above it, as REF does not count from the top.
    // That first &s waits under the sum until MOVS stores through it.
    add(REF, V{i32(0), i32(0), i32(1)});                            // 2: s
    add(DEREF, V{i32(1)});                                          // 3
    add(REFEX, V{i32(0)});                                          // 4: a
    add(REF, V{i32(1), i32(0), i32(1)});                            // 5: i
    add(DEREF, V{i32(1)});                                          // 6
    add(PUSH, V{i32(4), i32(1)});                                   // 7
    add(BINOP, V{i32(OpMod), i32(SVT_INT32), i32(0)});              // 8
    // i starts at 0 and only grows, so the index stays within 0 to 3.
    add(IDX, V{i32(1), i32(0)});                                    // 9: &a[i mod 4]
    add(DEREF, V{i32(1)});                                          // 10
    add(BINOP, V{i32(OpAdd), i32(SVT_INT32), i32(0)});              // 11
    add(MOVS, V{i32(1), i32(1)});                                   // 12: s := ...
    add(REF, V{i32(1), i32(0), i32(1)});                            // 13: &i
    add(UNOP, V{i32(UnIncrement), i32(SVT_INT32)});                 // 14
    add(DEREF, V{i32(1)});                                          // 15
    add(PUSH, V{i32(n), i32(1)});                                   // 16
    add(BINOP, V{i32(OpLess), i32(SVT_INT32), i32(0)});             // 17
    add(TJMP, V{i32(-17)});                                         // 18 -> 1
}

// Shared by the machine and Lua, so the times of a pair compare directly; the Lua side reports no
// instruction rate.
constexpr std::int32_t iterations = 100000;

// Builds, links and allocates once ahead of the timed loop, so that only run() is measured.
void runMachine(benchmark::State &state, void (*build)(ScriptMachine &, std::int32_t))
{
    ScriptMachine m;
    build(m, iterations);
    if (!m.link())
        throw std::runtime_error("link failed");
    m.allocateStatics();
    std::uint64_t executed = 0;
    for (auto _ : state) {
        m.run();
        // Added after each run, which takes executedCount() as the count of that run alone. For
        // countingLoop it is about 800,000, eight for each of the 100,000 iterations.
        executed += m.executedCount();
    }
    state.counters["instr/s"] = benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}

void runLua(benchmark::State &state, const char *chunk)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // n is a local of the chunk, so the loop test does not pay for a global lookup.
    const std::string text = std::string("local n = ") + std::to_string(iterations) + "\n" + chunk;
    if (luaL_loadstring(L, text.c_str()) != LUA_OK)
        throw std::runtime_error(lua_tostring(L, -1));
    // Takes the compiled chunk off the stack into the registry. lua_pcall consumes the function it
    // calls, so each iteration pushes it again from there, and the text is compiled only once.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(L, -1));
    }
    lua_close(L);
}

void BM_MachineCountingLoop(benchmark::State &state) { runMachine(state, countingLoop); }
void BM_LuaCountingLoop(benchmark::State &state)
{
    // Written as not (i < n) to make the same comparison as the machine's OpLess and TJMP.
    runLua(state, "local i = 0\nrepeat i = i + 1 until not (i < n)\n");
}
void BM_MachineSumLoop(benchmark::State &state) { runMachine(state, sumLoop); }
void BM_LuaSumLoop(benchmark::State &state)
{
    // Lua arrays start at 1, hence the + 1: i = 3 reads a[4], the value the machine finds at index
    // 3.
    runLua(state, "local a = {1, 2, 3, 4}\nlocal s, i = 0, 0\n"
                  "repeat s = s + a[i % 4 + 1]; i = i + 1 until not (i < n)\n");
}

BENCHMARK(BM_MachineCountingLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCountingLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachineSumLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaSumLoop)->Unit(benchmark::kMillisecond);

} // namespace
