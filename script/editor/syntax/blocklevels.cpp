/*
 * Reduces each line's tokens to one net change of block level, then runs a counter over these
 * changes to give each line its level.
 */
#include "script/editor/syntax/blocklevels.h"

#include <algorithm>

namespace BlockLevels {

int lineFlags(const QList<TokenInfo> &tokens)
{
    int both = 0;
    int opens = 0;
    int closes = 0;
    for (const TokenInfo &token : tokens) {
        const bool open = token.blockFlags & TokenInfo::OpensBlock;
        const bool close = token.blockFlags & TokenInfo::ClosesBlock;
        if (open && close)
            ++both;
        else if (open)
            ++opens;
        else if (close)
            ++closes;
    }
    // A block opened and closed on one line cancels out. Otherwise a line counts for one level at
    // most, however many blocks it opens.
    if (opens == closes)
        return both > 0 ? ClosesAndOpens : Plain;
    return opens < closes ? Closes : Opens;
}

QList<int> levels(const QList<int> &flags)
{
    QList<int> result;
    result.reserve(flags.size());
    int level = 0;
    for (int f : flags) {
        // Closing acts before the line's own level is stored, opening after it: flags 1, 0, 3, 0,
        // 2 give levels 0, 1, 0, 1, 0. Surplus closes stop at 0.
        if (f & Closes)
            level = std::max(level - 1, 0);
        result.append(level);
        if (f & Opens)
            ++level;
    }
    return result;
}

} // namespace BlockLevels
