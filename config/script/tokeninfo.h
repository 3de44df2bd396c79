#pragma once

// One token of a scanned script text, as the script compiler's scanner
// reports it. Position and length index the text that was scanned.
struct TokenInfo
{
    enum Class : int {
        Keyword = 1,
        Operator = 2,
        Literal = 3, // string or character literal
        Number = 4,
        Identifier = 5,
    };

    int tokenClass = 0;
    int blockFlags = 0; // kept for the script editor; not read by the configuration library
    int position = 0;
    int length = 0;
};
