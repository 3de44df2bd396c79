#pragma once

#include "core/compiler/tokeninfo.h"

#include <QList>

// Indentation levels from the block marks of a line's tokens.
namespace BlockLevels {

enum LineFlags : int { Plain = 0, Opens = 1, Closes = 2, ClosesAndOpens = 3 };

// What one line does to the block level, from its tokens.
int lineFlags(const QList<TokenInfo> &tokens);
// The level of each line, from the flags of each line in order.
QList<int> levels(const QList<int> &flags);

} // namespace BlockLevels
