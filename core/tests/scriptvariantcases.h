#pragma once

// Small makers shared by the value tests.

#include "core/values/scriptvariant.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// A value given v through the setter (an undefined value takes v's kind).
template <typename T> ScriptVariant valueOf(T v, std::uint8_t tag = SVT_KEEP)
{
    ScriptVariant s;
    s.setValue(v, tag);
    return s;
}

inline ScriptVariant textOf(const std::string &t)
{
    return valueOf(t);
}

// Runs `f` and gives the text of the std::domain_error it throws.
template <typename F> std::string domainErrorOf(F f)
{
    try {
        f();
    } catch (const std::domain_error &e) {
        return e.what();
    }
    return "(nothing thrown)";
}
