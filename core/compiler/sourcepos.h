#pragma once

#include <QString>

// A place in the scripts of one compile. Every field is -1 when unknown.
// The block index counts the text blocks of the compile from 0, lines and
// columns count from 1 and the character position counts the characters
// before the place in the preprocessed block, from 0.
struct SourcePos
{
    int block = -1;
    int line = -1;
    int column = -1;
    int charPos = -1;

    SourcePos() = default;
    SourcePos(int line, int column, int charPos) : line(line), column(column), charPos(charPos) {}
    SourcePos(int block, int line, int column, int charPos)
        : block(block), line(line), column(column), charPos(charPos)
    {
    }

    // "line:column"; an absent position reads "-1:-1".
    QString toString() const;
};

// Positions order by block, line and column; the character position takes
// no part, so two places that differ only in it are the same place.
bool operator<(const SourcePos& a, const SourcePos& b);
bool operator==(const SourcePos& a, const SourcePos& b);
inline bool operator!=(const SourcePos& a, const SourcePos& b) { return !(a == b); }
