/*
 * Checks the steps from tokens to indented and coloured script text. Token block flags are reduced
 * to one category per line, the categories become nesting levels, and the levels drive the
 * rewriting of indentation. Highlighting takes the same kind of token records but uses their
 * class, position and length. Each stage is fed hand-written input, so no test depends on the
 * stage before it.
 */
#include "script/editor/syntax/blocklevels.h"
#include "script/editor/syntax/scriptalign.h"
#include "script/editor/syntax/scripthighlight.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Position and length matter to the highlighting test; the block tests leave them at their
// defaults.
TokenInfo token(int cls, int flags, int position = 0, int length = 1)
{
    TokenInfo t;
    t.tokenClass = cls;
    t.blockFlags = flags;
    t.position = position;
    t.length = length;
    return t;
}

TEST(BlockLevels, LineFlagsCountOpeningAndClosingTokens)
{
    using namespace BlockLevels;
    const int O = TokenInfo::OpensBlock;
    const int C = TokenInfo::ClosesBlock;
    struct Case {
        QList<int> flags;
        int expected;
    };
    // The surplus decides: O, O, C has one opener too many and gives Opens, while C, C, O, O|C has
    // one closer too many and gives Closes. On a balance, a token carrying both flags gives
    // ClosesAndOpens, but a separate pair such as O, C gives Plain.
    const Case cases[] = {
        {{}, Plain},        {{0, 0}, Plain},       {{O}, Opens},         {{C}, Closes},
        {{O | C}, ClosesAndOpens}, {{O, C}, Plain}, {{O, C, O | C}, ClosesAndOpens},
        {{O, O, C}, Opens}, {{C, C, O, O | C}, Closes},
    };
    for (const Case &c : cases) {
        QList<TokenInfo> tokens;
        for (int f : c.flags)
            tokens.append(token(TokenInfo::Keyword, f));
        EXPECT_EQ(lineFlags(tokens), c.expected) << c.flags.size();
    }
}

TEST(BlockLevels, LevelsNeverGoBelowZero)
{
    using namespace BlockLevels;
    // An opening line keeps its level and raises the next one; a closing line is itself lowered.
    // ClosesAndOpens does both, so it stands at 0 between two lines at 1.
    EXPECT_EQ(levels({Opens, Plain, ClosesAndOpens, Plain, Closes, Plain}), (QList<int>{0, 1, 0, 1, 0, 0}));
    // Surplus closers leave no debt: the line after Opens is at 1, not at -1.
    EXPECT_EQ(levels({Closes, Closes, Opens, Plain}), (QList<int>{0, 0, 0, 1}));
    EXPECT_EQ(levels({Opens, Opens, Plain, Closes, Closes}), (QList<int>{0, 1, 2, 1, 0}));
}

TEST(ScriptAlignRewrite, WholeTextFromLevels)
{
    // Old indentation and trailing blanks are dropped, then four spaces are added per level. The
    // three spaces before y become four, and the empty line at level 1 also receives four.
    const QStringList lines = {"if a then  ", "x := 1;", "", "else", "   y := 2;", "end_if;"};
    const QList<int> levels = {0, 1, 1, 0, 1, 0};
    EXPECT_EQ(ScriptAlign::rewrite(lines, levels, 0, lines),
              (QStringList{"if a then", "    x := 1;", "    ", "else", "    y := 2;", "end_if;"}));
}

TEST(ScriptAlignRewrite, SelectionKeepsItsIndentationRelativeToTheLineAbove)
{
    // Line 3 is selected; line 2 is blank and skipped, line 1 gives 6.
    const QStringList lines = {"begin", "      if a then", "", "x := 1;", "end"};
    const QList<int> levels = {0, 1, 2, 2, 0};
    EXPECT_EQ(ScriptAlign::rewrite(lines, levels, 3, {"x := 1;"}), QStringList{"      x := 1;"});
    // A level below the base one never indents negatively.
    EXPECT_EQ(ScriptAlign::rewrite({"a", "b", "c"}, {1, 1, 0}, 1, {"b", "c"}), (QStringList{"b", "c"}));
}

TEST(ScriptHighlightRanges, TokenClassesTypeNamesAndComments)
{
    QTextDocument document;
    ScriptHighlight highlight(&document);
    // The tokens stop at the semicolon at 26, so the trailing comment has to be found in the text
    // itself.
    const QString text = QStringLiteral("x: INT32 := 16#ff + 'a//b'; // if");
    // "x" ":" "INT32" ":=" "16#ff" "+" "'a//b'" ";"
    const QList<TokenInfo> tokens = {
        token(TokenInfo::Identifier, 0, 0, 1), token(TokenInfo::Operator, 0, 1, 1),
        token(TokenInfo::Identifier, 0, 3, 5), token(TokenInfo::Operator, 0, 9, 2),
        token(TokenInfo::None, 0, 12, 5),      token(TokenInfo::Operator, 0, 18, 1),
        token(TokenInfo::Literal, 0, 20, 6),   token(TokenInfo::Operator, 0, 26, 1),
    };
    QList<ScriptHighlight::Range> ranges = highlight.ranges(text, tokens);
    // The last range covering a position wins, as when formats are applied in order. Position 23
    // therefore needs the comment range to come after the string range that starts at 20.
    auto formatAt = [&ranges](int position) {
        int found = -1;
        for (const ScriptHighlight::Range &r : ranges)
            if (position >= r.start && position < r.start + r.length)
                found = r.format;
        return found;
    };
    EXPECT_EQ(formatAt(0), ScriptHighlight::IdentifierFormat);
    EXPECT_EQ(formatAt(4), ScriptHighlight::IdentifierFormat); // no type names known
    EXPECT_EQ(formatAt(12), -1);                               // based literal
    EXPECT_EQ(formatAt(20), ScriptHighlight::StringFormat);
    EXPECT_EQ(formatAt(23), ScriptHighlight::CommentFormat); // "//" inside the string
    EXPECT_EQ(formatAt(31), ScriptHighlight::CommentFormat);
    EXPECT_EQ(formatAt(11), -1);

    // The ids carried by the ranges also select the character formats here.
    EXPECT_EQ(highlight.format(ScriptHighlight::KeywordFormat).fontWeight(), QFont::Bold);
    EXPECT_EQ(highlight.format(ScriptHighlight::OperatorFormat).foreground().color(), QColor(100, 0, 0));
    EXPECT_EQ(highlight.format(ScriptHighlight::TypeFormat).foreground().color(), QColor(QStringLiteral("#ab30ab")));
    EXPECT_EQ(highlight.format(ScriptHighlight::NumberFormat).foreground().color(), QColor(Qt::darkYellow));
    EXPECT_EQ(highlight.format(ScriptHighlight::CommentFormat).foreground().color(), QColor(Qt::gray));
}

} // namespace
