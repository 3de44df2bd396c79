#pragma once

#include "core/values/numbertext.h"

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Text gathered in one buffer and written out in big pieces: a listing of a
// million lines costs one write per piece, not per line.
class ChunkedText
{
public:
    static constexpr std::size_t kPiece = 256 * 1024;

    explicit ChunkedText(std::ostream &out)
        : m_out(out)
        , m_buffer(kPiece)
    {
    }

    void add(const char *text, std::size_t size)
    {
        if (size > m_buffer.size() - m_used) {
            flush();
            if (size > m_buffer.size()) {
                m_out.write(text, std::streamsize(size));
                return;
            }
        }
        std::memcpy(m_buffer.data() + m_used, text, size);
        m_used += size;
    }
    template <std::size_t N> void add(const char (&literal)[N]) { add(literal, N - 1); }
    void add(const std::string &text) { add(text.data(), text.size()); }

    template <typename T> void number(T value)
    {
        if (m_buffer.size() - m_used < kNumberTextRoom)
            flush();
        m_used = std::size_t(writeNumberText(m_buffer.data() + m_used, value) - m_buffer.data());
    }

    // Writes out what is gathered; nothing is written without it.
    void flush()
    {
        m_out.write(m_buffer.data(), std::streamsize(m_used));
        m_used = 0;
    }

private:
    std::ostream &m_out;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};
