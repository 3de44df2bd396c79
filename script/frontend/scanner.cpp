#include "script/frontend/scanner.h"

#include "script/frontend/tokenkind.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

namespace PascalLike {

namespace {

// Automaton states. 0 is "no state" (no token starts here, or no transition
// fits), -1 the end of input; Terminal + kind is a state that accepts that
// kind and has no transitions.
enum State : int {
    NoState = 0,
    Ident = 1,
    Int,          // digits
    IntUnderscore, // digits with an "_" somewhere: only an integer can follow
    Two,          // "2": may become 2#
    Eight,        // "8": may become 8#
    One,          // "1": may become 16
    Sixteen,      // "16": may become 16#
    BinHash, Bin,
    OctHash, Oct,
    HexHash, Hex,
    RealDot,      // digits "."
    RealFraction, // digits "." digits
    Exponent,     // ... "e"
    ExponentSign, // ... "e" and "+" or "-"
    ExponentDigits,
    IntBeforeDots, // digits ".." : the integer without the dots
    String,        // inside quotes
    StringEnd,     // behind a closing quote
    CharHash, Char,
    Colon, Dot, Plus, Minus, Mul, Slash, Greater, GreaterGreater, Less, LessLess, Amp, Bar, Equal, Bang, Percent,
    LeftBrace,
    Terminal = 1000,
};

constexpr int EndOfInputState = -1;

constexpr int terminal(int kind)
{
    return Terminal + kind;
}

// The kind a state accepts when the token ends there; -1 when it ends none.
int acceptOf(int state)
{
    switch (state) {
    case Ident:
        return Tok::ident;
    case Int:
    case IntUnderscore:
    case Two:
    case Eight:
    case One:
    case Sixteen:
        return Tok::intcon;
    case Bin:
        return Tok::bincon;
    case Oct:
        return Tok::octcon;
    case Hex:
        return Tok::hexcon;
    case RealDot:
    case RealFraction:
    case ExponentDigits:
        return Tok::realcon;
    case StringEnd:
        return Tok::string;
    case Char:
        return Tok::character;
    case Colon:
        return Tok::colon;
    case Dot:
        return Tok::dot;
    case Plus:
        return Tok::PLUS;
    case Minus:
        return Tok::MINUS;
    case Mul:
        return Tok::MUL;
    case Slash:
        return Tok::DIVR;
    case Greater:
        return Tok::GT;
    case GreaterGreater:
        return Tok::C_SHR;
    case Less:
        return Tok::LT;
    case LessLess:
        return Tok::C_SHL;
    case Amp:
        return Tok::C_ANDBIN;
    case Bar:
        return Tok::C_ORBIN;
    case Equal:
        return Tok::EQ;
    case Bang:
        return Tok::C_NOT;
    case Percent:
        return Tok::C_MOD;
    case LeftBrace:
        return Tok::OPEN_BRACE;
    default:
        return -1;
    }
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool isLetter(int c)
{
    return c >= 'a' && c <= 'z';
}

// The state after reading c (folded) in state; NoState when none fits.
int step(int state, int c)
{
    switch (state) {
    case Ident:
        return isLetter(c) || isDigit(c) || c == '_' ? Ident : NoState;
    case Int:
    case Two:
    case Eight:
    case One:
    case Sixteen:
        if (c == '#') {
            if (state == Two)
                return BinHash;
            if (state == Eight)
                return OctHash;
            if (state == Sixteen)
                return HexHash;
            return NoState;
        }
        if (state == One && c == '6')
            return Sixteen;
        if (isDigit(c))
            return Int;
        if (c == '_')
            return IntUnderscore;
        if (c == '.')
            return RealDot;
        return c == 'e' ? Exponent : NoState;
    case IntUnderscore:
        return isDigit(c) || c == '_' ? IntUnderscore : NoState;
    case BinHash:
    case Bin:
        return isDigit(c) || (state == Bin && c == '_') ? Bin : NoState;
    case OctHash:
    case Oct:
        return isDigit(c) || (state == Oct && c == '_') ? Oct : NoState;
    case HexHash:
    case Hex:
        return isHexDigit(c) || (state == Hex && c == '_') ? Hex : NoState;
    case RealDot:
        if (c == '.')
            return IntBeforeDots;
        [[fallthrough]];
    case RealFraction:
        if (isDigit(c))
            return RealFraction;
        return c == 'e' ? Exponent : NoState;
    case Exponent:
        if (c == '+' || c == '-')
            return ExponentSign;
        [[fallthrough]];
    case ExponentSign:
    case ExponentDigits:
        return isDigit(c) ? ExponentDigits : NoState;
    case String:
        if (c == '\'')
            return StringEnd;
        return c == StringBuffer::EoF ? NoState : String;
    case StringEnd:
        return c == '\'' ? String : NoState;
    case CharHash:
    case Char:
        return isDigit(c) ? Char : NoState;
    case Colon:
        return c == '=' ? terminal(Tok::LET) : NoState;
    case Dot:
        return c == '.' ? terminal(Tok::dotdot) : NoState;
    case Plus:
        return c == '=' ? terminal(Tok::LETADD) : NoState;
    case Minus:
        return c == '=' ? terminal(Tok::LETSUB) : NoState;
    case Mul:
        return c == '=' ? terminal(Tok::LETMUL) : NoState;
    case Slash:
        return c == '=' ? terminal(Tok::LETDIV) : NoState;
    case Greater:
        if (c == '=')
            return terminal(Tok::GE);
        return c == '>' ? GreaterGreater : NoState;
    case GreaterGreater:
        return c == '=' ? terminal(Tok::LETSHL) : NoState;
    case Less:
        if (c == '=')
            return terminal(Tok::LE);
        if (c == '>')
            return terminal(Tok::NE);
        return c == '<' ? LessLess : NoState;
    case LessLess:
        return c == '=' ? terminal(Tok::LETSHR) : NoState;
    case Amp:
        if (c == '&')
            return terminal(Tok::C_AND);
        return c == '=' ? terminal(Tok::LETAND) : NoState;
    case Bar:
        if (c == '|')
            return terminal(Tok::C_OR);
        return c == '=' ? terminal(Tok::LETOR) : NoState;
    case Equal:
        return c == '=' ? terminal(Tok::C_EQ) : NoState;
    case Bang:
        return c == '=' ? terminal(Tok::C_NEQ) : NoState;
    case Percent:
        return c == '}' ? terminal(Tok::CLOSE_ANNO) : NoState;
    case LeftBrace:
        return c == '%' ? terminal(Tok::OPEN_ANNO) : NoState;
    default:
        return NoState;
    }
}

// Keywords in kind order from Tok::ABSTRACT and from Tok::FUNCTION_BLOCK.
const char16_t* const pascalKeywords[] = {
    u"abstract", u"and", u"array", u"begin", u"break", u"case", u"class", u"const", u"constant", u"constructor",
    u"continue", u"dec", u"destructor", u"div", u"do", u"downto", u"else", u"end", u"except", u"external", u"exit",
    u"false", u"far", u"file", u"finalization", u"finally", u"for", u"forward", u"function", u"goto", u"ident",
    u"if", u"inc", u"inherited", u"halt", u"high", u"implementation", u"interface", u"initialization", u"in",
    u"label", u"loophole", u"low", u"mod", u"not", u"object", u"of", u"on", u"or", u"origin", u"otherwise",
    u"overload", u"override", u"packed", u"private", u"procedure", u"program", u"protected", u"public", u"raise",
    u"record", u"repeat", u"return", u"set", u"shl", u"shr", u"static", u"str", u"then", u"to", u"true", u"try",
    u"type", u"until", u"unit", u"uses", u"var", u"virtual", u"while", u"with", u"xor", u"read", u"readln",
    u"write", u"writeln",
};
static_assert(sizeof(pascalKeywords) / sizeof(pascalKeywords[0]) == Tok::WRITELN - Tok::ABSTRACT + 1,
              "one keyword per kind from ABSTRACT to WRITELN");

const char16_t* const structuredTextKeywords[] = {
    u"function_block", u"end_function_block", u"var_input", u"var_output", u"var_in_out", u"var_external",
    u"var_const", u"end_var", u"end_function", u"end_if", u"end_for", u"end_while", u"end_repeat", u"end_case",
    u"end_program", u"end_type", u"end_record", u"end_class", u"retain", u"add", u"concat", u"eq", u"ne", u"ge",
    u"gt", u"le", u"lt", u"max", u"min", u"mul", u"mux",
};
static_assert(sizeof(structuredTextKeywords) / sizeof(structuredTextKeywords[0])
                  == Tok::M_MUX - Tok::FUNCTION_BLOCK + 1,
              "one keyword per kind from FUNCTION_BLOCK to M_MUX");

// No keyword is longer; longer identifiers skip the lookup.
constexpr int LongestKeyword = 18;

// Only the look-ahead chain is in use at any time, a few tokens: blocks of a
// few tokens each keep the compile small, chaining on takes the spare block
// instead of allocating, and a longer value gets a block of its own.
constexpr std::size_t tokenBlockBytes = 256;

void fillStartStates(StartStates& start)
{
    start.set('_', Ident);
    for (int c = 'a'; c <= 'z'; ++c)
        start.set(c, Ident);
    for (int c : {'0', '3', '4', '5', '6', '7', '9'})
        start.set(c, Int);
    // The characters that start one kind of token each.
    const std::pair<char, int> singles[] = {
        {'1', One}, {'2', Two}, {'8', Eight}, {'\'', String}, {'#', CharHash}, {';', terminal(Tok::semicol)},
        {':', Colon}, {'.', Dot}, {'+', Plus}, {'-', Minus}, {'*', Mul}, {'/', Slash}, {'>', Greater}, {'<', Less},
        {'&', Amp}, {'|', Bar}, {'=', Equal}, {'!', Bang}, {'%', Percent}, {'^', terminal(Tok::CIRCUM)},
        {'(', terminal(Tok::OPENPAR)}, {')', terminal(Tok::CLOSEPAR)}, {'{', LeftBrace},
        {'}', terminal(Tok::CLOSE_BRACE)}, {'[', terminal(Tok::LEFT_BRACKET)}, {']', terminal(Tok::RIGHT_BRACKET)},
        {'~', terminal(Tok::TILDE)}, {'@', terminal(Tok::AT_SIGN)}, {',', terminal(Tok::COMMA)},
    };
    for (const auto& [c, state] : singles)
        start.set(c, state);
    start.set(StringBuffer::EoF, EndOfInputState);
}

void fillKeywords(KeywordMap& keywords)
{
    keywords.reserve(std::size(pascalKeywords) + std::size(structuredTextKeywords));
    int kind = Tok::ABSTRACT;
    for (const char16_t* k : pascalKeywords)
        keywords.set(k, kind++);
    kind = Tok::FUNCTION_BLOCK;
    for (const char16_t* k : structuredTextKeywords)
        keywords.set(k, kind++);
}

// The start table and the keywords are the same for every scanner and never
// change once built: one copy serves the whole process.
struct ScannerTables
{
    ScannerTables()
    {
        fillStartStates(start);
        fillKeywords(keywords);
    }
    StartStates start;
    KeywordMap keywords;
};

const ScannerTables& scannerTables()
{
    static const ScannerTables built;
    return built;
}

// Built while the program loads, so that no compile pays for them.
[[maybe_unused]] const ScannerTables& scannerTablesAtLoad = scannerTables();

} // namespace

Scanner::Scanner()
    : m_heap(tokenBlockBytes)
    , m_start(scannerTables().start)
    , m_keywords(scannerTables().keywords)
{
    m_tval = new char16_t[m_tvalCapacity];
}

Scanner::~Scanner()
{
    delete[] m_tval;
}

void Scanner::setText(const QString& text, bool endLines)
{
    // Shared, not copied: a later change to the caller's string detaches
    // it from this one.
    m_text = text;
    m_buffer = StringBuffer(reinterpret_cast<const char16_t*>(m_text.utf16()), m_text.size(), endLines);
    reset();
}

void Scanner::setText(const std::u16string& text)
{
    setText(QString::fromUtf16(text.data(), int(text.size())));
}

void Scanner::reset()
{
    m_pos = -1;
    m_line = 1;
    m_col = 0;
    m_charPos = -1;
    m_oldEols = 0;
    m_buffer.setPos(0);
    nextCh();
    m_tlen = 0;
    Token* fresh = createToken();
    storeValue(fresh);
    m_head = m_previousHead = m_peek = fresh;
}

void Scanner::nextCh()
{
    if (m_oldEols > 0) {
        m_ch = EOL;
        --m_oldEols;
    } else {
        m_pos = m_buffer.pos();
        m_ch = m_buffer.read();
        ++m_col;
        ++m_charPos;
        // A lone CR ends a line; in CR LF the LF does.
        if (m_ch == '\r' && m_buffer.peek() != '\n')
            m_ch = EOL;
        if (m_ch == EOL) {
            ++m_line;
            m_col = 0;
        }
    }
    if (m_ch != StringBuffer::EoF) {
        m_valCh = m_ch;
        if (m_ch >= 'A' && m_ch <= 'Z')
            m_ch += 'a' - 'A';
    }
}

void Scanner::addCh()
{
    if (m_ch == StringBuffer::EoF)
        return;
    if (m_tlen >= m_tvalCapacity) {
        char16_t* grown = new char16_t[std::size_t(m_tvalCapacity) * 2];
        std::memcpy(grown, m_tval, sizeof(char16_t) * std::size_t(m_tlen));
        delete[] m_tval;
        m_tval = grown;
        m_tvalCapacity *= 2;
    }
    m_tval[m_tlen++] = char16_t(m_valCh);
    nextCh();
}

void Scanner::restoreTo(int pos0, int line0, int col0, int charPos0)
{
    m_buffer.setPos(pos0);
    nextCh();
    m_line = line0;
    m_col = col0;
    m_charPos = charPos0;
}

bool Scanner::commentOpener(int second)
{
    const int pos0 = m_pos, line0 = m_line, col0 = m_col, charPos0 = m_charPos;
    nextCh();
    if (m_ch == second) {
        nextCh();
        return true;
    }
    restoreTo(pos0, line0, col0, charPos0);
    return false;
}

void Scanner::closeComment(int line0)
{
    // The line ends inside are handed out as blanks; line and column are
    // already counted.
    m_oldEols = m_line - line0;
    nextCh();
}

bool Scanner::skipCommentUntil(int closer, int line0)
{
    for (;;) {
        if (m_ch == closer) {
            closeComment(line0);
            return true;
        }
        if (m_ch == StringBuffer::EoF)
            return false;
        nextCh();
    }
}

bool Scanner::skipLineComment()
{
    const int line0 = m_line;
    return commentOpener('/') && skipCommentUntil(EOL, line0);
}

bool Scanner::skipBraceComment()
{
    const int line0 = m_line;
    nextCh();
    return skipCommentUntil('}', line0);
}

bool Scanner::skipParenComment()
{
    const int line0 = m_line;
    if (!commentOpener('*'))
        return false;
    for (;;) {
        if (m_ch == '*') {
            // A run of stars: the last one may close.
            nextCh();
            if (m_ch == ')') {
                closeComment(line0);
                return true;
            }
        } else if (m_ch == StringBuffer::EoF) {
            return false;
        } else {
            nextCh();
        }
    }
}

Token* Scanner::createToken()
{
    // The parser still reads its last token, the one before the chain head.
    void* at = m_heap.allocate(sizeof(Token), alignof(Token), m_previousHead);
    return new (at) Token();
}

void Scanner::storeValue(Token* t)
{
    if (m_tlen > MaxValueLength) {
        // The value cannot be held: keep what fits and let the parser
        // report the token; scanning goes on behind its full text.
        // Standard output belongs to the host; the parser reports the
        // token to the user, the log keeps the reason.
        qWarning("--- Too long token value");
        m_tlen = MaxValueLength;
        t->kind = Tok::UNKNOWN;
    }
    void* at = m_heap.allocate(sizeof(char16_t) * std::size_t(m_tlen + 1), alignof(char16_t), m_previousHead);
    char16_t* val = static_cast<char16_t*>(at);
    if (m_tlen > 0)
        std::memcpy(val, m_tval, sizeof(char16_t) * std::size_t(m_tlen));
    val[m_tlen] = 0;
    t->val = val;
    t->valLen = m_tlen;
}

void Scanner::setScannerBehindT(Token* t)
{
    restoreTo(t->pos, t->line, t->col, t->charPos);
    for (int i = 0; i < m_tlen; ++i)
        nextCh();
}

Token* Scanner::nextToken()
{
    for (;;) {
        while (m_ch == ' ' || m_ch == 9 || m_ch == EOL || m_ch == 12 || m_ch == 13)
            nextCh();
        if ((m_ch == '/' && skipLineComment()) || (m_ch == '(' && skipParenComment())
            || (m_ch == '{' && skipBraceComment()))
            continue;
        break;
    }
    Token* t = createToken();
    t->pos = m_pos;
    t->col = m_col;
    t->line = m_line;
    t->charPos = m_charPos;
    int state = m_start.state(m_ch);
    m_tlen = 0;
    if (state == EndOfInputState) {
        t->kind = eofKind;
    } else {
        int recKind = Tok::UNKNOWN;
        int recEnd = m_pos;
        addCh();
        for (;;) {
            if (state >= Terminal) {
                t->kind = state - Terminal;
                break;
            }
            if (state == IntBeforeDots) {
                // "1..": the dots belong to the next token.
                m_tlen -= 2;
                setScannerBehindT(t);
                t->kind = Tok::intcon;
                break;
            }
            const int accepted = acceptOf(state);
            if (accepted >= 0) {
                recKind = accepted;
                recEnd = m_pos;
            }
            const int next = step(state, m_ch);
            if (next != NoState) {
                state = next;
                addCh();
                continue;
            }
            if (accepted < 0 && recKind != Tok::UNKNOWN) {
                // Stuck where no token ends: back to the last place one did.
                m_tlen = recEnd - t->pos;
                setScannerBehindT(t);
            }
            t->kind = recKind;
            break;
        }
        if (t->kind == Tok::ident && m_tlen <= LongestKeyword) {
            char16_t lower[LongestKeyword + 1];
            for (int i = 0; i < m_tlen; ++i) {
                const char16_t c = m_tval[i];
                lower[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
            }
            lower[m_tlen] = 0;
            t->kind = m_keywords.get(lower, Tok::ident);
        }
    }
    storeValue(t);
    return t;
}

void Scanner::release()
{
    m_head = m_previousHead = m_peek = nullptr;
    m_heap.release();
    m_text = QString();
    m_buffer = StringBuffer();
}

Token* Scanner::scan()
{
    // A released scanner (or a new one) reads as an empty text.
    if (!m_head)
        reset();
    // Scanned while the old head is still the head, so the heap keeps it.
    if (!m_head->next)
        m_head->next = nextToken();
    m_previousHead = m_head;
    m_head = m_head->next;
    m_peek = m_head;
    return m_head;
}

Token* Scanner::peek()
{
    if (!m_head)
        reset();
    if (!m_peek->next)
        m_peek->next = nextToken();
    m_peek = m_peek->next;
    return m_peek;
}

void Scanner::resetPeek()
{
    m_peek = m_head;
}

} // namespace PascalLike
