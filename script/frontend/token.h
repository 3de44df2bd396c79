#pragma once

namespace PascalLike {

// One scanned token. Tokens and their values live in the scanner's token
// heap: a token stays valid while it is the chain head, the token just
// before it (the parser's last token), or any token after the head.
struct Token
{
    int kind = 0;     // a Tok::Kind
    int pos = 0;      // index in the input of the first code unit
    int charPos = 0;  // characters before the token, from 0
    int col = 0;      // from 1
    int line = 0;     // from 1
    char16_t* val = nullptr; // as written, NUL-terminated
    int valLen = 0;
    Token* next = nullptr;   // the following token in the look-ahead chain
};

} // namespace PascalLike
