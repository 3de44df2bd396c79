#pragma once

#include "core/values/scriptvariant.h"
#include "script/vm/builtinfunction.h"

#include <cstddef>

// Safe access to the slots an external function is handed: nothing checks
// that a module passes as many as the function reads.
inline const ScriptVariant &argumentAt(const ScriptSlots &arguments, std::size_t i)
{
    return i < arguments.size() && arguments[i] ? *arguments[i] : ScriptVariant::emptyValue();
}

// Writes result slot 0 keeping its type (an undefined slot takes T's);
// nothing when the module gave no result slot.
template <typename T> void setResult(const ScriptSlots &results, T value)
{
    if (!results.empty() && results[0])
        results[0]->setValue(value, SVT_KEEP);
}
