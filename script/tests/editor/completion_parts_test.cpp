/*
 * Checks the completion helpers one at a time, without an editor: finding the word before the
 * cursor, collecting names from a symbol table, matching block keywords, locating an open call and
 * formatting and showing its hint. The text helpers take plain strings, so tables of input and
 * expected result drive them. The name and signature tests fill a SymbolTable by hand, so no
 * script is compiled.
 */
#include "core/compiler/compilermessages.h"
#include "script/editor/completion/codeblockautocompleter.h"
#include "script/editor/completion/codeblockrule.h"
#include "script/editor/completion/customlabel.h"
#include "script/editor/completion/hintwidget.h"
#include "script/editor/completion/wordcompletion.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/symboltable.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(WordCompletion, EndOfWordCharacters)
{
    const QString all = QStringLiteral("~!@#$%^&*() _+{}|:\"<>?,./;'[]\\-=");
    // Guards the escaped literal: a character lost in editing it would otherwise drop out of the
    // loop unnoticed.
    EXPECT_EQ(all.size(), 32);
    for (QChar c : all)
        EXPECT_TRUE(isEndOfWordCharacter(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("aZ09\t\n`"))
        EXPECT_FALSE(isEndOfWordCharacter(c)) << QString(c).toStdString();
}

TEST(WordCompletion, WordBeforeCursor)
{
    struct Case {
        const char *text;
        const char *word;
    };
    // A trailing 12 yields an empty word, but 1x2 is kept. Closed brackets are passed over with
    // their contents, so f(a, b) gives f and arr[i]. gives arr, while an open one ends the word,
    // so (ab gives ab.
    const Case cases[] = {
        {"", ""},
        {"x := ab", "ab"},
        {"rec.fie", "recfie"}, // dots are skipped: only an empty word matters
        {"rec.", "rec"},
        {"a := 12", ""},
        {"a := 1x2", "1x2"},
        {"f(a, b)", "f"},
        {"arr[i + 1].va", "va"},
        {"arr[i].", "arr"},
        {"x\n  ", "x"},
        {"a + b", "b"},
        {"a +", ""},
        {"(ab", "ab"},
        {"q := (x", "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordBeforeCursor(QString::fromLatin1(c.text)), QString::fromLatin1(c.word)) << c.text;
}

struct CompletionTable : testing::Test
{
    CompilerMessages messages;
    SymbolTable table{&messages};
    TypeRef type(const char *name) { return TypeRef(table.typeByName(QString::fromLatin1(name))); }
};

TEST_F(CompletionTable, GlobalThenLastChildScopeSorted)
{
    QStringList words{"old"};
    // With nothing declared the call reports false and leaves the caller's list as it was.
    EXPECT_FALSE(completionWords(table, words));
    EXPECT_EQ(words, QStringList{"old"});

    table.declareVariable(QStringLiteral("Zeta"), type("integer"), false);
    table.declareVariable(QStringLiteral("alpha"), type("integer"), false);
    table.enterScope();
    table.declareVariable(QStringLiteral("first"), type("integer"), false);
    table.leaveScope();
    table.enterScope();
    table.declareVariable(QStringLiteral("beta"), type("integer"), false);
    table.enterScope(); // nested scopes are not offered
    table.declareVariable(QStringLiteral("inner"), type("integer"), false);
    table.leaveScope();
    table.leaveScope();
    ASSERT_TRUE(completionWords(table, words));
    // Upper-case letters sort before lower-case ones, Z being 90 and a 97. The name first is
    // missing because its scope is not the last child of the global one.
    EXPECT_EQ(words, (QStringList{"Zeta", "alpha", "beta"}));

    // Once completionReady is set, the names prepared in completionNames replace the ones gathered
    // from the scopes.
    table.completionReady = true;
    table.completionNames = QStringList{"x", "y"};
    ASSERT_TRUE(completionWords(table, words));
    EXPECT_EQ(words, (QStringList{"x", "y"}));
}

TEST(CodeBlockRules, KeywordMustEndOrBeFollowedByABlank)
{
    struct Case {
        const char *stripped;
        const char *opening; // null: no rule
    };
    const Case cases[] = {
        {"if a then", "if"},   {"IF", "if"},          {"if(a) then", nullptr}, {"ifa", nullptr},
        {"if1", nullptr},      {"var_const", "var_const"}, {"VAR_EXTERNAL x", "var_external"},
        {"var", "var"},        {"else", "else"},      {"elsif a", nullptr},    {"program p", "program"},
        {"function f : int", "function"}, {"while x do", "while"}, {"for i := 1", "for"}, {"", nullptr},
        {"end_if;", nullptr},
    };
    for (const Case &c : cases) {
        const CodeBlockRule *rule = CodeBlockRule::match(QString::fromLatin1(c.stripped));
        const QString opening = rule ? rule->opening : QString();
        // fromLatin1(nullptr) gives a null QString, which equals the empty one used when no rule
        // matched, so a null opening means that no rule may match.
        EXPECT_EQ(opening, QString::fromLatin1(c.opening)) << c.stripped;
    }
    EXPECT_EQ(CodeBlockRule::rules().size(), 9);
    EXPECT_FALSE(CodeBlockRule::match(QStringLiteral("else"))->hasClosing);
}

TEST(CodeBlockRules, ClosingTextFollowsTheCaseOfTheLine)
{
    const CodeBlockRule *rule = CodeBlockRule::match(QStringLiteral("if x"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->closingFor(QStringLiteral("if x")), QStringLiteral("end_if;"));
    EXPECT_EQ(rule->closingFor(QStringLiteral("IF X")), QStringLiteral("END_IF;"));
    EXPECT_EQ(rule->closingFor(QStringLiteral("If x")), QStringLiteral("End_If;"));
    EXPECT_EQ(rule->closingFor(QStringLiteral("I")), QStringLiteral("END_IF;"));
}

TEST(CallHints, OpenCallPosition)
{
    struct Case {
        const char *text;
        int cursor;
        int expected;
    };
    // The result is the offset just after the innermost parenthesis still open at the cursor, or
    // -1. In "f(a, g(b), " the inner call is closed again, so the answer is 2, after f(; in "f(a,
    // g(b" it is 7, after g(. A line break does not end the search.
    const Case cases[] = {
        {"f(", 2, 2},           {"f(a, g(b), ", 11, 2}, {"f(a, g(b", 8, 7}, {"f(a)", 4, -1},
        {"f(a,\n  b", 8, 2},    {"x := 1", 6, -1},      {"f(a) + g(", 9, 9}, {"f(abc", 3, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CodeBlockAutocompleter::openCallPosition(QString::fromLatin1(c.text), c.cursor), c.expected)
            << c.text;
}

TEST(CallHints, SignatureLeavesOutSelfAndAnEmptyResult)
{
    CompilerMessages messages;
    SymbolTable table(&messages);
    auto param = [&table](const char *name, const char *type) {
        ParamDecl p;
        p.name = QString::fromLatin1(name);
        p.type = TypeRef(table.typeByName(QString::fromLatin1(type)));
        return p;
    };
    FuncObj withResult(QStringLiteral("scale"), QStringLiteral("scale"), TypeRef(table.typeByName("real")),
                       {param("self", "integer"), param("value", "real"), param("factor", "integer")}, 0);
    // The type names come from the table, so the test does not depend on how it spells them.
    EXPECT_EQ(CodeBlockAutocompleter::signatureText(withResult),
              QStringLiteral("scale(value: ") + table.typeByName("real")->name() + QStringLiteral(", factor: ")
                  + table.typeByName("integer")->name() + QStringLiteral("):") + withResult.typeName());
    // Without this the comparison above would also pass with nothing after the colon.
    EXPECT_FALSE(withResult.typeName().isEmpty());

    FuncObj procedure(QStringLiteral("reset"), QStringLiteral("reset"), TypeRef(), {}, 0);
    EXPECT_EQ(CodeBlockAutocompleter::signatureText(procedure), QStringLiteral("reset()"));
}

TEST(HintWidgetTest, OneHintHidesTheControlsSeveralPageWithWrap)
{
    HintWidget hint;
    hint.setHints({"a(x: int)", "b()", "c()"});
    EXPECT_TRUE(hint.controlsVisible());
    EXPECT_EQ(hint.counterText(), QStringLiteral("1 / 3"));
    // Stepping back from index 0 wraps to the last hint, index 2, which the one-based counter
    // shows as 3 / 3.
    hint.prevHint();
    EXPECT_EQ(hint.index(), 2);
    EXPECT_EQ(hint.text(), QStringLiteral("c()"));
    EXPECT_EQ(hint.counterText(), QStringLiteral("3 / 3"));
    hint.nextHint();
    EXPECT_EQ(hint.text(), QStringLiteral("a(x: int)"));

    hint.setHint(QStringLiteral("only()"));
    EXPECT_FALSE(hint.controlsVisible());
    EXPECT_EQ(hint.text(), QStringLiteral("only()"));
    EXPECT_EQ(hint.hints(), QStringList{"only()"});

    hint.setHints({});
    // Index -1 stands for no hint; stepping must keep it there, as an empty list has no position
    // to move to.
    EXPECT_EQ(hint.index(), -1);
    EXPECT_TRUE(hint.text().isEmpty());
    hint.nextHint();
    EXPECT_EQ(hint.index(), -1);
}

TEST(HintWidgetTest, LabelIsAsWideAsItsCharacters)
{
    CustomLabel label(QStringLiteral("abcdefghij"));
    label.setMargin(2);
    // The margin is added per character, not per label: with an average width of 7, ten characters
    // need 10 * (7 + 2) = 90.
    EXPECT_EQ(label.sizeHint().width(), 10 * (label.fontMetrics().averageCharWidth() + 2));
    EXPECT_EQ(label.minimumSizeHint(), label.sizeHint());
    CustomLabel empty;
    EXPECT_EQ(empty.sizeHint().width(), QApplication::globalStrut().width());
}

} // namespace
