#pragma once
// What the script targets give a module before it runs: caps that keep a
// fuzzed run small, a binding for every external function, storage for its
// variables, the link and its statics.

#include "script/vm/scriptmachine.h"

#include <vector>

namespace machinefuzz {

inline void capRun(ScriptMachine &m)
{
    m.maxStackSlots = 4096;
    m.maxCallDepth = 256;
}

// Functions of even-length names are bound as functions of one real, which
// loops call directly; the others copy their argument to their result.
inline void bindEveryFunction(ScriptMachine &m)
{
    for (const auto &f : m.functions)
        if (f.name.size() % 2 == 0)
            m.bindRealFunction(f.name, [](double x) { return x * 0.5 - 1; });
        else
            m.bindFunction(f.name, [](const ScriptSlots &results, const ScriptSlots &arguments) {
                if (!results.empty() && !arguments.empty())
                    results[0]->assign(*arguments[0]);
            });
}

// Binds the variables to externals, links, allocates the statics and
// resets; false when the link fails.
inline bool linkAndReset(ScriptMachine &m, std::vector<ScriptVariant> &externals)
{
    m.allocateExternals(externals);
    if (!m.link())
        return false;
    m.allocateStatics();
    m.reset();
    return true;
}

} // namespace machinefuzz
