/*
 * Holds the groundwork the grammar productions stand on: stepping through tokens, reporting
 * errors, turning token text into names and numbers, and peeking ahead where one token cannot
 * decide. Parse() and ParseAssignment() both reset the state, run one top production and demand
 * the end of the text. Get() keeps a window of two tokens, m_t just consumed and m_la next. An
 * error sets m_failed and lets the productions run on, while abandon() also drains the input so
 * that they run out of tokens.
 */
#include "script/frontend/parser.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/letternames.h"
#include "script/frontend/parsererrors.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/scanner.h"
#include "script/frontend/tokenkind.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace PascalLike {

Parser::Parser(Scanner &scanner, CompilerMessages &messages) : m_scanner(scanner), m_messages(messages)
{
    // start() makes m_spare the lookahead and the first Get() turns it into m_t, so it needs a
    // text to point at before anything is scanned.
    m_spare.val = m_spareText;
}

Parser::~Parser() = default;

void Parser::start()
{
    m_t = nullptr;
    m_spare.next = nullptr;
    m_la = &m_spare;
    m_nesting = 0;
    m_depth = 0;
    m_deepest = 0;
    m_abandoned = false;
    m_failed = false;
    m_inHandedStatement = false;
    m_loopsOpen = 0;
    m_withsOpen = 0;
    m_handingParts = false;
    m_routineHanded = false;
    forgetNames(); // a parse that threw may have left some
    Get();
}

void Parser::Parse()
{
    start();
    Pascal();
    Expect(Tok::EOF_);
    // The tree keeps its names: QString shares its characters, so emptying the slots only drops
    // the parser's own references.
    forgetNames();
}

void Parser::ParseAssignment(AST::assignmentst &node)
{
    start();
    Assignmentst(node);
    Expect(Tok::EOF_);
    forgetNames();
}

void Parser::Get()
{
    m_t = m_la;
    m_la = m_scanner.scan();
    ++m_errDist;
}

void Parser::Expect(int kind)
{
    // A mismatch consumes nothing: the rule goes on with the same token in m_la.
    if (m_la->kind == kind)
        Get();
    else
        SynErr(kind);
}

void Parser::SynErr(int n)
{
    m_failed = true;
    if (m_abandoned)
        return;
    if (m_errDist >= minErrDist)
        m_messages.addError(m_la->line, m_la->col, syntaxErrorText(n));
    m_errDist = minErrDist;
}

void Parser::reportAt(const Token *t, const QString &text)
{
    m_failed = true;
    if (!m_abandoned)
        m_messages.addError(t->line, t->col, text);
}

void Parser::abandon(const QString &text)
{
    if (m_abandoned)
        return;
    // The order matters: reportAt() is silent once m_abandoned is set, so the message goes first.
    // Draining the scanner then leaves the open productions only EOF_ to look at.
    reportAt(m_la, text);
    m_abandoned = true;
    while (m_la->kind != Tok::EOF_)
        Get();
}

SourcePos Parser::pos() const
{
    const Token *t = m_la ? m_la : m_t;
    if (!t)
        return SourcePos(m_blockIndex, -1, -1, -1);
    return SourcePos(m_blockIndex, t->line, t->col, t->charPos);
}

QString Parser::tokenText(const Token *t, int trim, bool dropUnderscores)
{
    // trim characters go from each end, so a token of 5 with trim 1 gives the middle 3; one too
    // short for both cuts gives a null string.
    if (!t || t->valLen < 2 * trim)
        return QString();
    // Copied as written: no byte order mark is looked for in a token.
    QString text(reinterpret_cast<const QChar *>(t->val + trim), t->valLen - 2 * trim);
    if (dropUnderscores)
        text.remove(QLatin1Char('_'));
    return text;
}

QString Parser::name(const Token *t)
{
    if (!t || t->valLen == 0)
        return tokenText(t, 0, false);
    // Compared in place, without a copy of the token's characters.
    const QStringView spelled(reinterpret_cast<const QChar *>(t->val), t->valLen);
    if (t->valLen == 1) {
        QString letter = letterName(spelled);
        if (!letter.isNull())
            return letter;
    }
    for (const QString &known : m_names)
        if (known.size() == spelled.size() && QStringView(known) == spelled)
            return known;
    // Slots are refilled in turn: with 8 of them, the ninth new name replaces the first.
    QString &taken = m_names[m_nextName++ % std::size(m_names)];
    taken = tokenText(t, 0, false);
    return taken;
}

void Parser::forgetNames()
{
    for (QString &known : m_names)
        known = QString();
}

// Decimal literals must fit a signed 64-bit integer. Based literals are bit
// patterns: up to 64 bits are taken, so 16#FFFF_FFFF_FFFF_FFFF is -1.
qint64 Parser::number(const Token *t, int base, int skip)
{
    const quint64 limit = base == 10 ? quint64(std::numeric_limits<qint64>::max())
                                     : std::numeric_limits<quint64>::max();
    quint64 value = 0;
    bool ok = true;
    // Read from the token as written; underscores only group the digits.
    int taken = 0;
    const int length = t ? t->valLen : 0;
    for (int i = 0; ok && i < length; ++i) {
        const char16_t c = t->val[i];
        // skip counts characters other than underscores: for 16#FF a skip of 3 passes over the
        // prefix.
        if (c == u'_' || taken++ < skip)
            continue;
        int digit = 99;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 10;
        // Tested before multiplying, so value cannot wrap. In base 10 with 922337203685477580 read
        // so far, a 7 still fits, as (limit - 7) / 10 is that same value; an 8 makes the quotient
        // one less and is refused.
        if (digit >= base || value > (limit - quint64(digit)) / quint64(base)) {
            ok = false;
            break;
        }
        value = value * quint64(base) + quint64(digit);
    }
    ok = ok && taken > skip;
    if (!ok) {
        reportAt(t, QStringLiteral("invalid number"));
        return 0;
    }
    return qint64(value);
}

double Parser::realNumber(const Token *t)
{
    const std::string text = tokenText(t, 0, true).toStdString();
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character it cannot use, so the end pointer
    // is checked as well.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
        reportAt(t, QStringLiteral("invalid number"));
        return 0;
    }
    return value;
}

bool Parser::namedItemAhead()
{
    m_scanner.resetPeek();
    const Token *x = m_la;
    while (x->kind == Tok::ident || x->kind == Tok::IN)
        x = m_scanner.peek();
    return x->kind == Tok::colon || x->kind == Tok::LET;
}

bool Parser::labelAhead()
{
    m_scanner.resetPeek();
    const Token *x = m_la;
    while (x->kind == Tok::ident)
        x = m_scanner.peek();
    return x->kind == Tok::colon;
}

namespace {

// Where a statement surely ends or another begins: no ":=" beyond it can
// belong to the statement in front of it.
bool stopsAssignmentScan(int kind)
{
    switch (kind) {
    case Tok::semicol:
    case Tok::CASE:
    case Tok::RAISE_:
    case Tok::TRY:
    case Tok::BEGIN:
    case Tok::IF_:
    case Tok::REPEAT:
    case Tok::WITH:
    case Tok::DO:
    case Tok::FOR:
    case Tok::EOF_:
    // The tokens that may follow a statement.
    case Tok::ELSE:
    case Tok::UNTIL:
    case Tok::END_:
    case Tok::OTHERWISE:
    case Tok::EXCEPT:
    case Tok::FINALLY:
    case Tok::INITIALIZATION:
    case Tok::FINALIZATION:
    case Tok::END_FUNCTION_BLOCK:
    case Tok::END_VAR:
    case Tok::END_FUNCTION:
    case Tok::END_IF:
    case Tok::END_FOR:
    case Tok::END_WHILE:
    case Tok::END_REPEAT:
    case Tok::END_CASE:
    case Tok::END_PROGRAM:
    case Tok::END_TYPE:
    case Tok::END_RECORD:
    case Tok::END_CLASS:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Parser::assignmentAhead()
{
    m_scanner.resetPeek();
    const Token *x = m_la;
    int depth = 0;
    for (;;) {
        // EOF_ is among the stopping kinds, which is what ends this loop on unfinished text.
        if (stopsAssignmentScan(x->kind))
            return false;
        if (x->kind == Tok::OPENPAR)
            ++depth;
        else if (x->kind == Tok::CLOSEPAR)
            --depth;
        // A LET inside parentheses does not count: in f(a := 1); it is met at depth 1, and the
        // scan ends at the semicolon with false.
        x = m_scanner.peek();
        if (x->kind == Tok::LET && depth == 0)
            return true;
    }
}

} // namespace PascalLike
