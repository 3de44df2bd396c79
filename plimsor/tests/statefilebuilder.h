#pragma once

// Builds tag-state files byte by byte for the tests, independently of the
// program's own encoder, so that odd files (bytes the reader would not
// reproduce, wrong lengths, broken values) can be made on purpose.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class StateFileBuilder
{
public:
    // Starts a tag; its value follows through one of the value calls.
    StateFileBuilder &tag(std::uint32_t uid, std::int64_t time = 0, std::uint16_t quality = 192)
    {
        ++m_tags;
        u32(uid);
        u64(std::uint64_t(time));
        u16(quality);
        return *this;
    }

    StateFileBuilder &boolean(std::uint8_t raw) { return type(0).u8(raw); }
    StateFileBuilder &float32(float v) { std::uint32_t b; std::memcpy(&b, &v, 4); return type(1).u32(b); }
    StateFileBuilder &float64(double v) { std::uint64_t b; std::memcpy(&b, &v, 8); return type(2).u64(b); }
    StateFileBuilder &int8(std::int8_t v) { return type(3).u8(std::uint8_t(v)); }
    StateFileBuilder &uint8(std::uint8_t v) { return type(4).u8(v); }
    StateFileBuilder &int16(std::int16_t v) { return type(5).u16(std::uint16_t(v)); }
    StateFileBuilder &uint16(std::uint16_t v) { return type(6).u16(v); }
    StateFileBuilder &int32(std::int32_t v) { return type(7).u32(std::uint32_t(v)); }
    StateFileBuilder &uint32(std::uint32_t v) { return type(8).u32(v); }
    StateFileBuilder &int64(std::int64_t v) { return type(9).u64(std::uint64_t(v)); }
    StateFileBuilder &uint64(std::uint64_t v) { return type(10).u64(v); }
    StateFileBuilder &pointer() { return type(11); }
    StateFileBuilder &string(const std::string &text) { return type(12).text(text); }
    StateFileBuilder &stringChar(std::uint8_t c) { return type(13).u8(c); }
    // An array or map header; count elements (or name and value pairs) follow.
    StateFileBuilder &array(std::uint32_t count) { return type(14).u32(count); }
    StateFileBuilder &map(std::uint32_t count) { return type(15).u32(count); }
    StateFileBuilder &undefined() { return type(16); }
    StateFileBuilder &type(std::uint8_t t) { return u8(t); }

    // A length word that counts the closing zero, the bytes and that zero:
    // a string's payload or a member name.
    StateFileBuilder &text(const std::string &t)
    {
        u32(std::uint32_t(t.size() + 1));
        return raw(t).u8(0);
    }

    StateFileBuilder &raw(const std::string &bytes)
    {
        m_body.insert(m_body.end(), bytes.begin(), bytes.end());
        return *this;
    }
    StateFileBuilder &u8(std::uint8_t v) { m_body.push_back(char(v)); return *this; }
    StateFileBuilder &u16(std::uint16_t v) { return u8(std::uint8_t(v >> 8)).u8(std::uint8_t(v)); }
    StateFileBuilder &u32(std::uint32_t v) { return u16(std::uint16_t(v >> 16)).u16(std::uint16_t(v)); }
    StateFileBuilder &u64(std::uint64_t v) { return u32(std::uint32_t(v >> 32)).u32(std::uint32_t(v)); }

    // Header fields as given instead of as counted.
    StateFileBuilder &bodyLength(std::uint32_t n) { m_bodyLength = n; m_ownBodyLength = true; return *this; }
    StateFileBuilder &tagCount(std::uint32_t n) { m_tagCount = n; m_ownTagCount = true; return *this; }

    std::vector<char> bytes() const
    {
        StateFileBuilder header;
        header.u32(m_ownBodyLength ? m_bodyLength : std::uint32_t(m_body.size()));
        header.u32(m_ownTagCount ? m_tagCount : m_tags);
        std::vector<char> out = header.m_body;
        out.insert(out.end(), m_body.begin(), m_body.end());
        return out;
    }

    // The tag bytes only, without the header.
    const std::vector<char> &body() const { return m_body; }

private:
    std::vector<char> m_body;
    std::uint32_t m_tags = 0;
    std::uint32_t m_bodyLength = 0;
    std::uint32_t m_tagCount = 0;
    bool m_ownBodyLength = false;
    bool m_ownTagCount = false;
};
