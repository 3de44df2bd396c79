// Completion lists and call hints on the real compiler: both read what the
// code generator leaves in the symbol table.
#include "script/editor/completion/codeblockautocompleter.h"
#include "script/editor/completion/hintwidget.h"
#include "script/frontend/symboltable.h"
#include "script/tests/editor/compilerfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The names share a prefix on purpose, so the test tells apart global names, the program's own and
// those of another routine.
TEST_F(EditorOnCompiler, CompletionOffersGlobalAndRoutineNames)
{
    activate();
    editor->setPlainText(QStringLiteral("FUNCTION countHelper : INT\n  VAR_INPUT countHidden : INT; END_VAR\n"
                                        "  countHelper := countHidden;\nEND_FUNCTION\n"
                                        "PROGRAM p\n  VAR counter : INT; countdown : INT; END_VAR\n  counter := cou"));
    // setPlainText() leaves the cursor at the start, so it must be moved before the key that
    // extends the word to coun.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.get(), Qt::Key_N);
    ASSERT_TRUE(editor->completer()->popup()->isVisible());
    // The global names, then the program's own, sorted by character codes;
    // the earlier routine's parameter is not offered.
    const QStringList offered = words();
    EXPECT_TRUE(offered.contains(QStringLiteral("countHelper"))) << offered.join(',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("counter"))) << offered.join(',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("countdown"))) << offered.join(',').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("countHidden"))) << offered.join(',').toStdString();
    EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end()));
    // The model holds the unfiltered names; the completer counts those starting with coun:
    // countHelper, counter and countdown. An offered countHidden would make it 4.
    EXPECT_EQ(editor->completer()->completionCount(), 3);
    // The request is a flag on the compiler's symbol table and must be down again, or a later
    // ordinary compile would still carry it.
    EXPECT_FALSE(compiler.symbolTable()->completionRequested);
}

TEST_F(EditorOnCompiler, CompletionOffersARecordsFields)
{
    activate();
    editor->setPlainText(QStringLiteral("TYPE Sample : RECORD\n  value : REAL;\n  valid : BOOL;\n  stamp : DINT;\n"
                                        "END_RECORD END_TYPE\nPROGRAM p\n  VAR s : Sample; END_VAR\n  s.va"));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.get(), Qt::Key_L);
    ASSERT_TRUE(editor->completer()->popup()->isVisible());
    // stamp does not start with val, so finding it shows that the list was filled from the
    // record's fields and not by prefix.
    EXPECT_TRUE(words().contains(QStringLiteral("stamp"), Qt::CaseInsensitive)) << words().join(',').toStdString();
    // Only value and valid match the typed val.
    EXPECT_EQ(editor->completer()->completionCount(), 2);
}

TEST_F(EditorOnCompiler, OpeningParenthesisShowsTheSignature)
{
    activate();
    // reset is declared after scale, so the hint has to follow the name at the cursor and not the
    // last declaration. The blank lines push the call down and leave room for the hint above it.
    editor->setPlainText(QStringLiteral("FUNCTION scale : REAL\n  VAR_INPUT value : REAL; factor : INT; END_VAR\n"
                                        "  scale := value;\nEND_FUNCTION\nFUNCTION reset\nEND_FUNCTION\n"
                                        "PROGRAM p\n  VAR r : REAL; END_VAR\n\n\n\n  r := scale"));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.get(), '(');
    HintWidget *hint = editor->autocompleter()->hint();
    // isHidden() tells whether the hint itself was hidden; isVisible() would depend on its parents
    // as well.
    ASSERT_FALSE(hint->isHidden());
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("scale(value: "))) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains(QStringLiteral(", factor: "))) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains(QStringLiteral("):"))) << hint->text().toStdString();
    // Above the line: its bottom is over the cursor line's top.
    EXPECT_LT(hint->geometry().top(), editor->cursorRect().top());
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_TRUE(hint->isHidden());
}

TEST_F(EditorOnCompiler, NoHintForAParenthesisThatOpensNoCall)
{
    // The compile resolves scale last, but the open "(" belongs to no call.
    compiler.addFunctionDeclarations({QStringLiteral("scale(value:real; factor:int):real")});
    // The call to scale is closed by the parenthesis after 2, which leaves only the bare group
    // open.
    editor->setPlainText(QStringLiteral("PROGRAM p\n  VAR r : REAL; END_VAR\n\n\n  r := scale(1.0, 2) + ("));
    editor->moveCursor(QTextCursor::End);
    // showCallHint() is called directly, so the window needs no activation; it returns whether
    // there is a hint to show.
    EXPECT_FALSE(editor->autocompleter()->showCallHint());
    EXPECT_TRUE(editor->autocompleter()->hint()->isHidden());
    // The same text with the call still open gets its hint.
    editor->setPlainText(QStringLiteral("PROGRAM p\n  VAR r : REAL; END_VAR\n\n\n  r := scale(1.0, "));
    editor->moveCursor(QTextCursor::End);
    EXPECT_TRUE(editor->autocompleter()->showCallHint());
}

TEST_F(EditorOnCompiler, HintGoesBelowOnTheFirstLineAndHasNoResultForAProcedure)
{
    compiler.addFunctionDeclarations({QStringLiteral("reset(self:int; level:int)")});
    activate();
    editor->setPlainText(QStringLiteral("PROGRAM p reset"));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.get(), '(');
    HintWidget *hint = editor->autocompleter()->hint();
    ASSERT_FALSE(hint->isHidden());
    // The declaration's self parameter is left out, so the text starts with level.
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("reset(level: "))) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().endsWith(QLatin1Char(')'))) << hint->text().toStdString();
    EXPECT_GT(hint->geometry().top(), editor->cursorRect().top());
}

} // namespace
