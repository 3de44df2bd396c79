#pragma once

#include <QMap>
#include <QMultiMap>
#include <QSet>

// What the editor window knows about one script while debugging: which
// instructions each line produced, where its breakpoints sit and which line
// holds the program counter. Created empty on first access; a compile fills
// it afresh.
struct ScriptInfo
{
    // One-based line -> every instruction index compiled from it.
    QMultiMap<int, int> linePcs;
    // Zero-based breakpoint lines.
    QSet<int> breakpoints;
    // Zero-based line without code -> the next zero-based line that has code
    // in the same block, so a breakpoint set on it lands where it can stop.
    QMap<int, int> lineMap;
    // Zero-based line of the current pc in this script; negative for none.
    int pcLine = -1;
};
