#pragma once

#include "script/vm/builtinfunction.h"

// A host object that serves an external function of a script: the machine
// calls it with the result slots and the argument slots of one CALLX.
class ScriptHostObject
{
public:
    virtual ~ScriptHostObject() = default;
    virtual void call(const ScriptSlots &results, const ScriptSlots &arguments) = 0;
};
