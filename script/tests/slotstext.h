#pragma once
// The machine's stack or statics as text, one line per slot with its
// changed flag, type and value: what the lean and checked loops compare.

#include "core/values/scriptvariant.h"

#include <exception>
#include <string>
#include <vector>

// One slot as the comparisons see it: changed flag, type, value.
inline std::string slotText(const ScriptVariant &v)
{
    return (v.changed() ? "* " : "  ") + v.toText(true);
}

inline std::string slotsText(const std::vector<ScriptVariant> &values, std::size_t count)
{
    std::string t;
    for (std::size_t i = 0; i < count && i < values.size(); ++i) {
        t += std::to_string(i) + (values[i].changed() ? "* " : "  ");
        try {
            t += values[i].toText(true);
        } catch (const std::exception &e) {
            t += e.what();
        }
        t += "\n";
    }
    return t;
}
