#include "core/values/hexdump.h"

std::string hexDump(const void *bytes, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    if (!bytes)
        return out;
    out.reserve(length * 3);
    const auto *p = static_cast<const unsigned char *>(bytes);
    for (std::size_t i = 0; i < length; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
        out += ' ';
    }
    return out;
}
