/*
 * Keeps each string in one malloc block: a 32-bit byte count, the units and a closing 0 unit.
 * Callers hold a pointer just past the count, and blockOf() steps back to it for freeing and
 * measuring. Those functions therefore accept only null or pointers allocated here.
 */
#include "orlanthe/com/platform/bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t prefixBytes = sizeof(std::uint32_t);

// The text must not be null; the callers check that first.
unsigned char *blockOf(BSTR text)
{
    return reinterpret_cast<unsigned char *>(text) - prefixBytes;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR *text, UINT length)
{
    // The byte length must fit the 32-bit prefix.
    if (length > (UINT32_MAX - prefixBytes - sizeof(OLECHAR)) / sizeof(OLECHAR))
        return nullptr;
    const std::uint32_t bytes = std::uint32_t(length * sizeof(OLECHAR));
    // The closing unit is allocated but not counted: 3 units take 4 + 6 + 2 = 12 bytes, and the
    // prefix holds 6.
    auto *block = static_cast<unsigned char *>(std::malloc(prefixBytes + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, prefixBytes);
    auto *units = reinterpret_cast<OLECHAR *>(block + prefixBytes);
    if (text)
        std::memcpy(units, text, bytes);
    else
        std::memset(units, 0, bytes);
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const OLECHAR *text)
{
    if (!text)
        return nullptr;
    std::size_t length = 0;
    while (text[length])
        ++length;
    // Checked before the cast to UINT, which would silently cut a longer length.
    if (length > UINT32_MAX)
        return nullptr;
    return SysAllocStringLen(text, UINT(length));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(blockOf(text));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, blockOf(text), prefixBytes);
    return bytes;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}
