#pragma once

// One token of a scanned script text, as the script compiler's tokenizing
// reports it for highlighting and identifier scans. Position and length
// index the text that was given to the tokenizer, in characters.
struct TokenInfo
{
    enum Class : int {
        None = 0, // anything else, based literals included
        Keyword = 1,
        Operator = 2,
        Literal = 3, // string or character literal
        Number = 4,  // integer or real literal
        Identifier = 5,
    };
    enum BlockFlag : int {
        OpensBlock = 1,
        ClosesBlock = 2, // both for tokens such as ELSE
    };

    int tokenClass = None;
    int blockFlags = 0; // kept for the script editor; not read by the configuration library
    int position = 0;
    int length = 0;
};
