#include "script/frontend/stringbuffer.h"

namespace PascalLike {

StringBuffer::StringBuffer(const char16_t* units, int length) : m_units(units), m_length(units ? length : 0) {}

void StringBuffer::setPos(int pos)
{
    m_pos = pos < 0 ? 0 : (pos > m_length ? m_length : pos);
}

} // namespace PascalLike
