#pragma once

#include "core/values/scriptvariant.h"

#include <cstdint>
#include <string>

// Values of a chosen tag for the machine's tests.
template <typename T> ScriptVariant vmValue(T v, std::uint8_t tag)
{
    ScriptVariant x;
    x.setValue(v, tag);
    return x;
}

inline ScriptVariant vmInt(std::int32_t v) { return vmValue(v, SVT_INT32); }
inline ScriptVariant vmText(const std::string &v) { return vmValue(v, SVT_STRING); }
