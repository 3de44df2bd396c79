#pragma once

#include <functional>

class ScriptMachine;

// One program a debugger serves: the machine (owned by the caller, who keeps
// it alive while the entry exists) and the hooks the service calls around a
// run. The hooks run on the service link's worker thread while the program's
// lock is held.
struct DebugProgram
{
    using Hook = std::function<void()>;

    ScriptMachine *machine = nullptr;
    // At the start of every "run" and "runStep" call.
    Hook onCall;
    // Before a fresh run starts.
    Hook onStart;
    // After the call in which the run ended.
    Hook onFinish;
};
