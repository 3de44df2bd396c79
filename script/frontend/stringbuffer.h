#pragma once

namespace PascalLike {

// The scanner's input: 16-bit code units read one at a time. At or past the
// end every read returns EoF, a value outside the 16-bit range, and the
// position stays where it is. The buffer does not own the units.
//
// A buffer made with endLines reads a text as the preprocessor hands over
// one in which no line needs its work: every line ended by CR LF (a lone CR
// or LF reads as CR LF) and one CR LF after the last, so that the compile
// scans the host's text where it stands instead of a copy. Its positions
// count the units as read, the CR LFs added included, as the copy's did.
class StringBuffer
{
public:
    static constexpr int EoF = 0x10000;

    StringBuffer() = default;
    StringBuffer(const char16_t* units, int length, bool endLines = false);

    // Inline: called once or twice per character of every text.
    int read()
    {
        if (m_raw < m_length && !m_addedLf) {
            const char16_t c = m_units[m_raw];
            if (!m_endLines || (c != u'\r' && c != u'\n')) {
                ++m_raw;
                ++m_pos;
                return int(c);
            }
        }
        return readEnd();
    }
    int peek() const
    {
        if (m_raw < m_length && !m_addedLf) {
            const char16_t c = m_units[m_raw];
            if (!m_endLines || (c != u'\r' && c != u'\n'))
                return int(c);
        }
        return peekEnd();
    }
    int pos() const { return m_pos; }
    // Clamped to 0..length (the units as read).
    void setPos(int pos);

private:
    // A line's end, the CR LF after the last line or the text's end.
    int readEnd();
    int peekEnd() const;
    // Whether the unit before the raw position ended a line alone (a CR
    // without an LF after it, an LF without a CR before it).
    bool endsLineAlone(int raw) const;
    void stepBack();

    const char16_t* m_units = nullptr;
    int m_length = 0;
    int m_raw = 0;        // the next unit of the text to read
    int m_pos = 0;        // the units read
    int m_tail = 0;       // of the CR LF after the last line, the units read
    bool m_endLines = false;
    bool m_addedLf = false; // the next unit is the LF a lone CR or LF reads with
};

} // namespace PascalLike
