#pragma once

#include <functional>
#include <vector>

class ScriptVariant;

// Slots of the machine's stack handed to an external function: the result
// slots, then the argument slots, in stack order.
using ScriptSlots = std::vector<ScriptVariant *>;

// The callback of every external function: (results, arguments).
using BuiltinFunction = std::function<void(const ScriptSlots &results, const ScriptSlots &arguments)>;
