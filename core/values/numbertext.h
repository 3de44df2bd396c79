#pragma once

#include <charconv>
#include <string>
#include <type_traits>

// Numbers in the value text form: C locale, no stream. Integers in decimal;
// floating point with 15 significant digits in the general notation
// (printf's %.15g): fixed unless the exponent is below -4 or at least 15,
// trailing zeros dropped.
template <typename T> void appendNumberText(std::string &out, T value)
{
    char digits[32];
    std::to_chars_result r{};
    if constexpr (std::is_floating_point_v<T>)
        r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
    else
        r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, r.ptr);
}
