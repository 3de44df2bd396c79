// The parser's bounds: deep nesting and long operator chains are reported
// once, the rest of the text is skipped, and the tree left behind stays
// shallow enough to save by recursion.
#include "config/document/datatree.h"
#include "script/frontend/parserlimits.h"
#include "script/tests/parserfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace AST;
using PascalLike::ParserLimits;

namespace {

QString repeated(const char *piece, int count)
{
    return QString::fromLatin1(piece).repeated(count);
}

int documentDepth(const DataTree &tree)
{
    int deepest = 0;
    for (const DataTree &child : tree.list())
        deepest = std::max(deepest, documentDepth(child));
    for (const DataTree &child : tree.map())
        deepest = std::max(deepest, documentDepth(child));
    return deepest + 1;
}

// Saves the tree the way the compile driver dumps it.
DataTree saved(const pascalSource &source)
{
    pascalSource copy = source;
    DataTree tree;
    copy.serialize(tree, SerialSave | SerialPositions);
    return tree;
}

int chainLength(const expr &e)
{
    int n = 0;
    for (const expr *at = &e; at->_expr.which() == 3; at = &boost::get<binary>(at->_expr)._left)
        ++n;
    return n;
}

TEST(ParserLimits, NestingUpToTheBoundParses)
{
    fixture::ParseRun run;
    // The assignment's right side is one level, each parenthesis one more.
    const int parens = ParserLimits::maxNesting - 1;
    run.assignment(QStringLiteral("x := ") + repeated("(", parens) + QStringLiteral("1") + repeated(")", parens));
    EXPECT_TRUE(run.texts().isEmpty()) << run.first().toStdString();
}

TEST(ParserLimits, DeepNestingIsReportedOnce)
{
    const int n = ParserLimits::maxNesting;
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"parentheses", QStringLiteral("program p; begin x := ") + repeated("(", n) + QStringLiteral("1") +
                            repeated(")", n) + QStringLiteral(" end.")},
        {"statements", QStringLiteral("program p; begin ") + repeated("if c then ", n) + QStringLiteral("x := 1 end.")},
        {"blocks", QStringLiteral("program p; begin ") + repeated("begin ", n) + repeated("end ", n) +
                       QStringLiteral("end.")},
        {"types", QStringLiteral("program p; type t = ") + repeated("^", n) + QStringLiteral("integer; begin end.")},
        {"address-of", QStringLiteral("program p; begin x := ") + repeated("@", n) + QStringLiteral("y end.")},
        {"routine parameters", QStringLiteral("program p; ") + repeated("procedure q(", n) + repeated(")", n) +
                                   QStringLiteral("; forward; begin end.")},
        {"nested routines", QStringLiteral("program p; ") + repeated("procedure q; ", n) +
                                repeated("begin end; ", n) + QStringLiteral("begin end.")},
        // Far beyond the bound: still one message and no deep recursion.
        {"100,000 blocks", QStringLiteral("program p; begin ") + repeated("begin ", 100000)},
    };
    for (const auto &c : cases) {
        fixture::ParseRun run;
        const pascalSource &tree = run.parse(c.text);
        ASSERT_EQ(run.texts().size(), 1) << c.name << ": " << run.texts().join('\n').toStdString();
        EXPECT_TRUE(run.first().endsWith(QStringLiteral(": too deeply nested"))) << c.name;
        EXPECT_EQ(run.messages.errorCount, 1) << c.name;
        // Some kinds have no saved form; the walk down to them must not
        // overflow the stack either way.
        try {
            saved(tree);
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral(" not defined"))) << c.name;
        }
    }
}

TEST(ParserLimits, StructuredTextNestingIsBounded)
{
    fixture::ParseRun run;
    run.parse(QStringLiteral("PROGRAM p ") + repeated("IF c THEN ", ParserLimits::maxNesting + 1) +
                  QStringLiteral("x := 1;"),
              true);
    EXPECT_EQ(run.texts().size(), 1);
    EXPECT_TRUE(run.first().endsWith(QStringLiteral("too deeply nested")));
}

TEST(ParserLimits, LongChainsUpToTheBoundParse)
{
    fixture::ParseRun run;
    const int terms = ParserLimits::maxDepth - 10;
    const assignmentst a = run.assignment(QStringLiteral("x := a") + repeated(" + a", terms));
    EXPECT_TRUE(run.texts().isEmpty()) << run.first().toStdString();
    EXPECT_EQ(chainLength(a._right), terms);
}

TEST(ParserLimits, OverlongChainIsReportedAndCut)
{
    fixture::ParseRun run;
    const int terms = ParserLimits::maxDepth + 10;
    const assignmentst a = run.assignment(QStringLiteral("x := a") + repeated(" * a", terms) + QStringLiteral(" junk"));
    ASSERT_EQ(run.texts().size(), 1) << run.texts().join('\n').toStdString();
    EXPECT_TRUE(run.first().endsWith(QStringLiteral(": operator chain too long")));
    EXPECT_LE(chainLength(a._right), ParserLimits::maxDepth);
}

// Chains nested in the first operand of other chains sink by the length of
// every chain around them; the bound counts the whole depth, not one chain.
TEST(ParserLimits, NestedChainsCountTogether)
{
#if defined(__SANITIZE_THREAD__)
    // Single-threaded, and over five minutes under ThreadSanitizer on trees
    // this deep; the AddressSanitizer build runs it.
    GTEST_SKIP() << "too slow under ThreadSanitizer; runs in the AddressSanitizer build";
#endif
    QString text = QStringLiteral("a");
    const int perLevel = 100;
    const int levels = ParserLimits::maxDepth / perLevel + 5;
    for (int i = 0; i < levels; ++i)
        text = QStringLiteral("(") + text + repeated(" - a", perLevel) + QStringLiteral(")");
    fixture::ParseRun run;
    const pascalSource &tree = run.parse(QStringLiteral("program p; begin x := ") + text + QStringLiteral(" end."));
    ASSERT_EQ(run.texts().size(), 1) << run.texts().join('\n').toStdString();
    EXPECT_TRUE(run.first().endsWith(QStringLiteral(": operator chain too long")));
    // Two document levels per binary, a few per nesting level, a few more
    // for the program around the expression.
    const DataTree document = saved(tree);
    EXPECT_LE(documentDepth(document), 2 * ParserLimits::maxDepth + 8 * levels + 40);

    // The same text with fewer levels stays within the bound.
    QString shallow = QStringLiteral("a");
    for (int i = 0; i < levels - 10; ++i)
        shallow = QStringLiteral("(") + shallow + repeated(" - a", perLevel) + QStringLiteral(")");
    fixture::ParseRun fits;
    fits.parse(QStringLiteral("program p; begin x := ") + shallow + QStringLiteral(" end."));
    EXPECT_TRUE(fits.texts().isEmpty()) << fits.first().toStdString();
}

TEST(ParserLimits, TheDeepestTreeAllowedSaves)
{
#if defined(__SANITIZE_THREAD__)
    // Single-threaded, and over five minutes under ThreadSanitizer on trees
    // this deep; the AddressSanitizer build runs it.
    GTEST_SKIP() << "too slow under ThreadSanitizer; runs in the AddressSanitizer build";
#endif
    fixture::ParseRun run;
    const pascalSource &tree = run.parse(QStringLiteral("program p; begin x := a") +
                                         repeated(" + a", ParserLimits::maxDepth - 5) + QStringLiteral(" end."));
    EXPECT_TRUE(run.texts().isEmpty()) << run.first().toStdString();
    const DataTree document = saved(tree);
    EXPECT_GT(documentDepth(document), ParserLimits::maxDepth);
}

TEST(ParserLimits, BoundsResetBetweenParses)
{
    fixture::ParseRun run;
    run.parse(QStringLiteral("program p; begin ") + repeated("begin ", ParserLimits::maxNesting + 1));
    EXPECT_EQ(run.messages.errorCount, 1);
    run.messages.clear();
    run.parse(QStringLiteral("program p; begin x := (1) end."));
    EXPECT_TRUE(run.texts().isEmpty()) << run.first().toStdString();
    EXPECT_EQ(run.parser.source()._pascal.which(), 1);
}

} // namespace
