#pragma once

#include "core/compiler/tokeninfo.h"

#include <QString>

// The highlighting class and block flags of one scanned token, for the
// editor's colouring and folding.
class TokenClassifier
{
public:
    // The TokenInfo class of a token kind.
    static int tokenClass(int kind);
    // TokenInfo block flags of a token's text (any case).
    static int blockFlags(const QString& text);
};
