#pragma once

#include <charconv>
#include <string>
#include <type_traits>

// Room enough for any number writeNumberText() writes.
constexpr std::size_t kNumberTextRoom = 32;

// Numbers in the value text form: C locale, no stream. Integers in decimal;
// floating point with 15 significant digits in the general notation
// (printf's %.15g): fixed unless the exponent is below -4 or at least 15,
// trailing zeros dropped. Writes at first, which has kNumberTextRoom bytes;
// returns where the text ends.
template <typename T> char *writeNumberText(char *first, T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::to_chars(first, first + kNumberTextRoom, value, std::chars_format::general, 15).ptr;
    else
        return std::to_chars(first, first + kNumberTextRoom, value).ptr;
}

template <typename T> void appendNumberText(std::string &out, T value)
{
    char digits[kNumberTextRoom];
    out.append(digits, writeNumberText(digits, value));
}
