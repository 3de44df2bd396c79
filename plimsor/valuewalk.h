#pragma once

#include <functional>

class ScriptVariant;

// Whether test holds for the value or any value inside it (array elements,
// map members, at any depth). Walks with its own stack, so deep nesting
// cannot exhaust the call stack.
bool anyValueInside(const ScriptVariant &root, const std::function<bool(const ScriptVariant &)> &test);

// Whether the value and every value inside it have a type byte the value byte
// form knows. An unknown type byte is read as a value without payload, so the
// bytes after it would be taken for the next value.
bool onlyKnownTypes(const ScriptVariant &root);
