#pragma once

#include <QList>

// The line numbers that the gutter drew in its last paint: the top of every
// drawn line followed by the bottom of the last one, and the zero-based
// number of each drawn line. A mouse press walks it to find the clicked line.
class LinesInfo
{
public:
    // Records one drawn line; addBottom closes the list after the last one.
    void addLine(int top, int line);
    void addBottom(int bottom);

    // Yields the next line (its top, its bottom and its number) and advances;
    // false once every recorded line has been yielded. Throws
    // std::out_of_range on an info that no paint has filled.
    bool getNextLineInfo(int &top, int &bottom, int &line);
    // Starts the walk again at the first line.
    void restart() { m_index = 0; }
    // True when a paint recorded at least the closing bottom.
    bool isFilled() const { return !m_tops.isEmpty(); }

    const QList<int> &tops() const { return m_tops; }
    const QList<int> &lines() const { return m_lines; }

private:
    int m_index = 0;
    QList<int> m_tops;
    QList<int> m_lines;
};
