#pragma once

namespace PascalLike {

// The scanner's input: 16-bit code units read one at a time. At or past the
// end every read returns EoF, a value outside the 16-bit range, and the
// position stays where it is. The buffer does not own the units.
class StringBuffer
{
public:
    static constexpr int EoF = 0x10000;

    StringBuffer() = default;
    StringBuffer(const char16_t* units, int length);

    // Inline: called once or twice per character of every text.
    int read() { return m_pos < m_length ? int(m_units[m_pos++]) : EoF; }
    int peek() const { return m_pos < m_length ? int(m_units[m_pos]) : EoF; }
    int pos() const { return m_pos; }
    // Clamped to 0..length.
    void setPos(int pos);

private:
    const char16_t* m_units = nullptr;
    int m_length = 0;
    int m_pos = 0;
};

} // namespace PascalLike
