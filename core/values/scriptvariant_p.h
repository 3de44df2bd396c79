#pragma once

// Internals shared by the value's source files; not for users of the value.

#include "core/values/scriptvariant.h"

#include <map>
#include <string>
#include <vector>

struct ScriptVariant::MapData
{
    std::map<std::string, ScriptVariant> members;
    // Names in the order they were first added (or as the byte form had them).
    std::vector<std::string> order;
};

namespace scriptvariant_detail {

[[noreturn]] void throwCyclic();

} // namespace scriptvariant_detail
