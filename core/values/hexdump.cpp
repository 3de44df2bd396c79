/*
 * Turns bytes into hexadecimal text and single hexadecimal digits back into numbers, keeping no
 * state between calls.
 */
#include "core/values/hexdump.h"

std::string hexDump(const void *bytes, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    if (!bytes)
        return out;
    out.reserve(length * 3);
    // Read as unsigned, since a negative char would give a negative index into the digits.
    const auto *p = static_cast<const unsigned char *>(bytes);
    for (std::size_t i = 0; i < length; ++i) {
        // The high half goes first: 0x3c gives digits[3], then digits[12], so "3c ".
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
        out += ' ';
    }
    return out;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
