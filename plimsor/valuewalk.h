#pragma once

#include <functional>

class ScriptVariant;

// Whether test holds for the value or any value inside it (array elements,
// map members, at any depth). Walks with its own stack, so deep nesting
// cannot exhaust the call stack.
bool anyValueInside(const ScriptVariant &root, const std::function<bool(const ScriptVariant &)> &test);
