#include "script/frontend/stringbuffer.h"

namespace PascalLike {

StringBuffer::StringBuffer(const char16_t* units, int length, bool endLines)
    : m_units(units), m_length(units ? length : 0), m_endLines(endLines)
{
}

int StringBuffer::readEnd()
{
    if (!m_endLines)
        return EoF;
    if (m_addedLf) {
        m_addedLf = false;
        ++m_pos;
        return '\n';
    }
    if (m_raw < m_length) {
        // A CR or LF: one of a CR LF reads as written, a lone one as CR
        // with an LF added after it.
        const char16_t c = m_units[m_raw];
        ++m_raw;
        ++m_pos;
        if (endsLineAlone(m_raw)) {
            m_addedLf = true;
            return '\r';
        }
        return int(c);
    }
    if (m_tail < 2) {
        ++m_tail;
        ++m_pos;
        return m_tail == 1 ? '\r' : '\n';
    }
    return EoF;
}

int StringBuffer::peekEnd() const
{
    if (!m_endLines)
        return EoF;
    if (m_addedLf)
        return '\n';
    if (m_raw < m_length)
        return endsLineAlone(m_raw + 1) ? '\r' : int(m_units[m_raw]);
    return m_tail == 0 ? '\r' : (m_tail == 1 ? '\n' : EoF);
}

bool StringBuffer::endsLineAlone(int raw) const
{
    const char16_t c = m_units[raw - 1];
    if (c == u'\r')
        return raw >= m_length || m_units[raw] != u'\n';
    return c == u'\n' && (raw < 2 || m_units[raw - 2] != u'\r');
}

void StringBuffer::stepBack()
{
    --m_pos;
    if (m_tail > 0) {
        --m_tail;
    } else if (m_addedLf) {
        // Back before the lone CR or LF the LF was added for.
        m_addedLf = false;
        --m_raw;
    } else if (m_endLines && endsLineAlone(m_raw)) {
        m_addedLf = true;
    } else {
        --m_raw;
    }
}

void StringBuffer::setPos(int pos)
{
    if (pos <= 0) {
        m_raw = m_pos = m_tail = 0;
        m_addedLf = false;
        return;
    }
    if (!m_endLines) {
        m_raw = m_pos = pos > m_length ? m_length : pos;
        return;
    }
    // The scanner steps back a token or a comment's opener at most: walked
    // from where the reading stands.
    while (m_pos > pos)
        stepBack();
    while (m_pos < pos && read() != EoF) {
    }
}

} // namespace PascalLike
