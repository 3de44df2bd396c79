#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

// Room enough for any number writeNumberText() writes.
constexpr std::size_t kNumberTextRoom = 32;

// Numbers in the value text form: C locale, no stream. Integers in decimal;
// floating point with 15 significant digits in the general notation
// (printf's %.15g): fixed unless the exponent is below -4 or at least 15,
// trailing zeros dropped. Writes at first, which has kNumberTextRoom bytes;
// returns where the text ends.
//
// A double whose shortest exact form has at most 15 digits has those digits
// as its 15-digit rounding too (15 decimal digits are coarser than a normal
// double; subnormals hold fewer digits), and the shortest form is far quicker to find than a rounding to a given
// precision.
inline char *writeDoubleText(char *first, double value)
{
    if (std::isnormal(value)) {
        char shortest[kNumberTextRoom];
        const char *end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        const char *p = shortest;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        char digits[24];
        int count = 0;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.' && count < int(sizeof digits))
                digits[count++] = *p;
        if (count <= 15 && p < end) {
            ++p; // 'e'
            const bool negativeExponent = *p == '-';
            int exponent = 0;
            std::from_chars(p + 1, end, exponent);
            if (negativeExponent)
                exponent = -exponent;
            char *out = first;
            if (negative)
                *out++ = '-';
            if (exponent < -4 || exponent >= 15) {
                *out++ = digits[0];
                if (count > 1) {
                    *out++ = '.';
                    for (int i = 1; i < count; ++i)
                        *out++ = digits[i];
                }
                *out++ = 'e';
                *out++ = exponent < 0 ? '-' : '+';
                const int magnitude = exponent < 0 ? -exponent : exponent;
                if (magnitude < 10)
                    *out++ = '0';
                return std::to_chars(out, first + kNumberTextRoom, magnitude).ptr;
            }
            if (exponent >= 0) {
                for (int i = 0; i <= exponent; ++i)
                    *out++ = i < count ? digits[i] : '0';
                if (count > exponent + 1) {
                    *out++ = '.';
                    for (int i = exponent + 1; i < count; ++i)
                        *out++ = digits[i];
                }
            } else {
                *out++ = '0';
                *out++ = '.';
                for (int i = 1; i < -exponent; ++i)
                    *out++ = '0';
                for (int i = 0; i < count; ++i)
                    *out++ = digits[i];
            }
            return out;
        }
    }
    return std::to_chars(first, first + kNumberTextRoom, value, std::chars_format::general, 15).ptr;
}

template <typename T> char *writeNumberText(char *first, T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return writeDoubleText(first, double(value));
    else
        return std::to_chars(first, first + kNumberTextRoom, value).ptr;
}

template <typename T> void appendNumberText(std::string &out, T value)
{
    char digits[kNumberTextRoom];
    out.append(digits, writeNumberText(digits, value));
}
