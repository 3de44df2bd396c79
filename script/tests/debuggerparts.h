#pragma once

// Parts shared by the debugger tests: hand-made programs, the replies a
// debugger's result callback gathers, and a host function that holds a run
// until the test lets it go.
#include "core/values/scriptvariant.h"
#include "script/tests/vmvalues.h"
#include "script/vm/debugger/scriptdebugger.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/scriptmachine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Operands = std::vector<ScriptVariant>;

inline void put(ScriptMachine &m, std::int32_t op, Operands operands = {})
{
    m.instructions.emplace_back(op, std::move(operands));
}

// External x (one int32 slot) and static k = 5:
//   0-5  x := x + 1      6-8  write x      9-10  push 7, push 8
// It ends at pc 11 with the stack [7, 8].
inline void incrementProgram(ScriptMachine &m)
{
    m.addVariable("x", 1, 3);
    m.addInitializedVariable("k", Operands{vmInt(5)});
    put(m, REFEX, {vmInt(0)});
    put(m, REFEX, {vmInt(0)});
    put(m, DEREF, {vmInt(1)});
    put(m, PUSH, {vmInt(1), vmInt(1)});
    put(m, BINOP, {vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)});
    put(m, MOVS, {vmInt(1), vmInt(1)});
    put(m, REFEX, {vmInt(0)});
    put(m, DEREF, {vmInt(1)});
    put(m, WRITE, {vmInt(1), vmInt(0)});
    put(m, PUSH, {vmInt(7), vmInt(1)});
    put(m, PUSH, {vmInt(8), vmInt(1)});
}

// result := f(20), write it; f copies its argument into its result.
//   0-1 push result slot and argument   2 CALL 5   3 WRITE   4 JMP to the end (10)
//   5-9 the body of f, ending in RET
inline void callProgram(ScriptMachine &m)
{
    put(m, PUSH, {vmInt(0), vmInt(1)});
    put(m, PUSH, {vmInt(20), vmInt(1)});
    put(m, CALL, {vmInt(5), vmInt(1), vmInt(1), vmInt(1)});
    put(m, WRITE, {vmInt(1), vmInt(0)});
    put(m, JMP, {vmInt(6)});
    put(m, REF, {vmInt(0), vmInt(1), vmInt(1)});
    put(m, REF, {vmInt(1), vmInt(1), vmInt(1)});
    put(m, DEREF, {vmInt(1)});
    put(m, MOVS, {vmInt(1), vmInt(1)});
    put(m, RET);
}

// x := x + 1, `count` times: a run long enough to overlap with other work.
inline void loopProgram(ScriptMachine &m, std::int32_t count)
{
    m.addVariable("x", 1, 3);
    put(m, PUSH, {vmInt(count), vmInt(1)}); // 0 the counter
    put(m, REFEX, {vmInt(0)});              // 1
    put(m, REFEX, {vmInt(0)});
    put(m, DEREF, {vmInt(1)});
    put(m, PUSH, {vmInt(1), vmInt(1)});
    put(m, BINOP, {vmInt(OpAdd), vmInt(SVT_INT32), vmInt(0)});
    put(m, MOVS, {vmInt(1), vmInt(1)});     // 6 x := x + 1
    put(m, REF, {vmInt(0), vmInt(0), vmInt(1)});
    put(m, UNOP, {vmInt(UnDecrement), vmInt(SVT_INT32)});
    put(m, POP, {vmInt(1)});
    put(m, REF, {vmInt(0), vmInt(0), vmInt(1)});
    put(m, DEREF, {vmInt(1)});
    put(m, PUSH, {vmInt(0), vmInt(1)});
    put(m, BINOP, {vmInt(OpGreater), vmInt(SVT_INT32), vmInt(0)});
    put(m, TJMP, {vmInt(-13)});             // 14 back to 1 while counter > 0
}

// Holds the thread that calls wait() until release().
struct Gate
{
    void wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// The replies of a debugger, gathered from the client link's thread.
struct Replies
{
    struct Reply
    {
        std::string output, errors;
        ScriptVariant externals, statics, stack;
        std::int32_t pc = 0;
    };

    ScriptDebugger::ResultCallback collect()
    {
        return [this](const std::string &output, const std::string &errors, const ScriptVariant &externals,
                      const ScriptVariant &statics, const ScriptVariant &stack, std::int32_t pc) {
            std::lock_guard<std::mutex> guard(lock);
            all.push_back({output, errors, externals, statics, stack, pc});
            arrived.notify_all();
        };
    }
    // Waits for reply number n (from 1) with a generous deadline.
    bool waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        return arrived.wait_for(guard, std::chrono::seconds(20), [&] { return all.size() >= n; });
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return all.size();
    }
    Reply at(std::size_t i)
    {
        std::lock_guard<std::mutex> guard(lock);
        return all.at(i);
    }

    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Reply> all;
};

inline ScriptVariant intArray(std::vector<std::int32_t> values)
{
    ScriptVariant a;
    a.resizeArray(0);
    for (std::int32_t v : values)
        a.appendElement(vmInt(v));
    return a;
}

