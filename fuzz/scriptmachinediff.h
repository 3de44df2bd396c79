#pragma once
// The machine's lean loop against its checked loop, shared by the script
// targets: the same module prepared twice, one run with the trace flag that
// keeps the machine in the checked (general) loop, each run in the same slices under an instruction limit. Output, errors,
// where each slice stopped, the executed count, pc, stack top, run state,
// frames, the stack up to its top and the statics must all agree. Slots
// above the top are scratch, which the two loops leave differently: a
// module that reaches them (a pointer left on a popped slot, a count past
// the top) ends otherwise in a checked run that drops them after every
// instruction, and is not compared.

#include "script/tests/slotstext.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace machinediff {

struct Outcome
{
    std::string trail, output, errors, stack, statics;
    std::uint32_t executed = 0;
    std::int32_t pc = 0, top = 0, state = 0;
    std::size_t frames = 0;

    std::string text() const
    {
        return "trail " + trail + "\nexecuted " + std::to_string(executed) + " pc " + std::to_string(pc) +
               " top " + std::to_string(top) + " state " + std::to_string(state) + " frames " +
               std::to_string(frames) + "\n--- output\n" + output + "\n--- errors\n" + errors + "\n--- stack\n" +
               stack + "--- statics\n" + statics;
    }
    bool operator==(const Outcome &o) const
    {
        return trail == o.trail && output == o.output && errors == o.errors && stack == o.stack &&
               statics == o.statics && executed == o.executed && pc == o.pc && top == o.top && state == o.state &&
               frames == o.frames;
    }
};

// A module made ready to run: prepare(machine, externals) loads, binds,
// links and allocates; false when there is nothing to run. The externals
// are the storage allocateExternals may bind, one per machine.
template <class Prepare>
bool runOnce(Prepare &prepare, std::uint32_t trace, std::int32_t limit, int slices, Outcome &out)
{
    ScriptMachine m;
    std::vector<ScriptVariant> externals;
    std::ostringstream output, errors;
    m.outputStream = &output;
    m.errorStream = &errors;
    if (!prepare(m, externals))
        return false;
    m.traceFlags |= trace;
    m.instructionLimit = limit;
    m.run();
    for (int slice = 0; m.runState() == 1 && slice < slices; ++slice) {
        out.trail += std::to_string(m.executedCount()) + "@" + std::to_string(m.pc()) + " ";
        m.run();
    }
    out.output = output.str();
    out.errors = errors.str();
    out.stack = slotsText(m.stackSlots(m.stackTop()), static_cast<std::size_t>(m.stackTop() > 0 ? m.stackTop() : 0));
    out.statics = slotsText(m.statics(), m.statics().size());
    out.executed = m.executedCount();
    out.pc = m.pc();
    out.top = m.stackTop();
    out.state = m.runState();
    out.frames = m.frames().size();
    return true;
}

// Runs the module both ways; aborts with both outcomes when they differ.
template <class Prepare>
void checkLeanMatchesChecked(Prepare prepare, std::int32_t limit, int slices)
{
    Outcome lean, checked;
    if (!runOnce(prepare, 0, limit, slices, lean))
        return;
    if (!runOnce(prepare, ScriptMachine::TraceGeneral, limit, slices, checked)) {
        std::fprintf(stderr, "a module prepared once was refused the second time\n");
        std::abort();
    }
    if (!(lean == checked)) {
        Outcome withoutScratch;
        if (runOnce(prepare, ScriptMachine::TraceGeneral | ScriptMachine::TraceDropScratch, limit, slices,
                    withoutScratch) &&
            !(withoutScratch == checked))
            return;
        std::fprintf(stderr, "lean loop differs from the checked loop (limit %d)\n=== lean\n%s\n=== checked\n%s\n",
                     int(limit), lean.text().c_str(), checked.text().c_str());
        std::abort();
    }
}

} // namespace machinediff
