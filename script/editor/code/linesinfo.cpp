#include "script/editor/code/linesinfo.h"

#include <stdexcept>

void LinesInfo::addLine(int top, int line)
{
    m_tops.append(top);
    m_lines.append(line);
}

void LinesInfo::addBottom(int bottom)
{
    m_tops.append(bottom);
}

bool LinesInfo::getNextLineInfo(int &top, int &bottom, int &line)
{
    const int last = m_tops.size() - 1;
    if (m_index < last) {
        top = m_tops.at(m_index);
        bottom = m_tops.at(m_index + 1);
        line = m_lines.at(m_index);
        ++m_index;
        return true;
    }
    if (m_index == last)
        return false;
    throw std::out_of_range("LinesInfo::getNextLineInfo: out of range.");
}
