#pragma once

#include "script/frontend/keywordmap.h"
#include "script/frontend/startstates.h"
#include "script/frontend/stringbuffer.h"
#include "script/frontend/token.h"
#include "script/frontend/tokenheap.h"

#include <QString>

#include <string>

namespace PascalLike {

// Cuts preprocessed script text into tokens for the parser, one text after
// another. A start table picks the automaton state from a token's first
// character; the automaton reads the longest token it can and, when it gets
// stuck in a state that ends no token, falls back to the last place where a
// token could end ("1..", "1e", "2#x"). Identifiers are looked up in the
// keyword table in lower case; all decisions use A to Z folded to a to z,
// values keep the case as written.
//
// The scanner never reports: characters that start no token and unfinished
// tokens become Tok::UNKNOWN, which the parser reports. Tokens stay valid
// while they are the chain head, the token just before it or after it (see
// Token); one thread at a time.
class Scanner
{
public:
    // The largest token value that fits one heap block with its NUL.
    static constexpr int MaxValueLength = int(TokenHeap::BlockSize / sizeof(char16_t)) - 1;

    Scanner();
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Replaces the input with text (a QString is shared, not copied) and
    // resets. With endLines the text is read as the preprocessor ends its
    // lines (see StringBuffer), for a text no line of which needs its work.
    void setText(const QString& text, bool endLines = false);
    void setText(const std::u16string& text);
    // Back to the start of the current text: line 1, a fresh empty chain
    // head. Heap blocks are not freed here.
    void reset();
    // Frees the text copy and every token once the parser is done with
    // them; scanning goes on as over an empty text until the next setText.
    void release();

    // The token after the chain head (scanned now unless a peek already
    // did); it becomes the head and the peek pointer.
    Token* scan();
    // The token after the peek pointer, which moves on to it.
    Token* peek();
    // The peek pointer goes back to the chain head.
    void resetPeek();

private:
    void nextCh();
    void addCh();
    bool commentOpener(int second);
    void closeComment(int line0);
    bool skipCommentUntil(int closer, int line0);
    bool skipLineComment();
    bool skipParenComment();
    bool skipBraceComment();
    void restoreTo(int pos0, int line0, int col0, int charPos0);
    Token* createToken();
    void storeValue(Token* t);
    void setScannerBehindT(Token* t);
    Token* nextToken();

    static constexpr int EOL = 10;
    static constexpr int eofKind = 0;

    TokenHeap m_heap;
    const StartStates& m_start; // shared by every scanner
    const KeywordMap& m_keywords;

    Token* m_head = nullptr;        // the look-ahead chain head (the parser's lookahead)
    Token* m_previousHead = nullptr; // the parser's last token
    Token* m_peek = nullptr;

    char16_t* m_tval = nullptr; // value buffer
    int m_tvalCapacity = 128;
    int m_tlen = 0;

    int m_ch = 0;    // folded
    int m_valCh = 0; // as written, a lone CR as EOL
    int m_pos = -1;
    int m_charPos = -1;
    int m_line = 1;
    int m_col = 0;
    int m_oldEols = 0; // line ends of the last comment still to hand out

    QString m_text;
    StringBuffer m_buffer;
};

} // namespace PascalLike
