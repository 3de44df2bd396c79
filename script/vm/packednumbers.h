#pragma once

// Numbers as packed code writes them: seven bits a byte, the lowest first,
// the top bit set on every byte but the last, so that small ones take one
// byte; signed ones zigzagged first, so that a small negative one is short
// too. Texts as their length, then their characters.

#include <cstddef>
#include <cstdint>
#include <string>

namespace packednumbers {

inline std::uint64_t zigzag(std::int64_t v)
{
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

inline std::int64_t unzigzag(std::uint64_t z)
{
    return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
}

// Gives `v`'s bytes to put(byte), in order.
template <typename Put> void putNumber(std::uint64_t v, Put put)
{
    for (; v >= 0x80; v >>= 7)
        put(static_cast<std::uint8_t>(v | 0x80));
    put(static_cast<std::uint8_t>(v));
}

// The number at `at`, which moves past it.
inline std::uint64_t readNumber(const std::uint8_t *&at)
{
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t b = *at++;
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
    }
}

inline std::string readText(const std::uint8_t *&at)
{
    const auto length = static_cast<std::size_t>(readNumber(at));
    std::string s(reinterpret_cast<const char *>(at), length);
    at += length;
    return s;
}

} // namespace packednumbers
