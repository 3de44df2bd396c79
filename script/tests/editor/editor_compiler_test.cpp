// The editor's aids on the real compiler: highlighting and re-indenting
// from its tokens, completion lists from its symbol table, block completion
// from its messages and call hints from the call it resolved.
#include "core/compiler/compilermessages.h"
#include "script/editor/completion/codeblockautocompleter.h"
#include "script/editor/completion/hintwidget.h"
#include "script/editor/completion/wordcompletion.h"
#include "script/editor/syntax/scriptalign.h"
#include "script/editor/syntax/scripthighlight.h"
#include "script/frontend/symboltable.h"
#include "script/tests/editor/compilerfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

TEST_F(EditorOnCompiler, HighlightFormatsPerTokenClass)
{
    editor->setPlainText(QStringLiteral("PROGRAM p VAR x : int32; END_VAR x := 12 + 16#ff; s := 'a//b'; // IF\nEND_PROGRAM"));
    ScriptHighlight *h = editor->highlighter();
    EXPECT_EQ(formatAt(0, 0), h->format(ScriptHighlight::KeywordFormat));    // PROGRAM
    EXPECT_EQ(formatAt(0, 10), h->format(ScriptHighlight::KeywordFormat));   // VAR
    EXPECT_EQ(formatAt(0, 14), h->format(ScriptHighlight::IdentifierFormat)); // x
    EXPECT_EQ(formatAt(0, 41), h->format(ScriptHighlight::OperatorFormat));  // +
    EXPECT_EQ(formatAt(0, 35), h->format(ScriptHighlight::OperatorFormat));  // :=
    EXPECT_EQ(formatAt(0, 18), h->format(ScriptHighlight::TypeFormat));      // int32
    EXPECT_EQ(formatAt(0, 38), h->format(ScriptHighlight::NumberFormat));    // 12
    // The based number has no format of its own: formatAt() returns its default, while the decimal
    // 12 is coloured.
    EXPECT_EQ(formatAt(0, 43), QTextCharFormat());                           // 16#ff
    EXPECT_EQ(formatAt(0, 55), h->format(ScriptHighlight::StringFormat));    // 'a
    // The // at column 57 starts the comment format even between quotes, whereas the quote at 55
    // keeps the string format.
    EXPECT_EQ(formatAt(0, 57), h->format(ScriptHighlight::CommentFormat));   // //b'
    EXPECT_EQ(formatAt(0, 67), h->format(ScriptHighlight::CommentFormat));   // IF
}

TEST_F(EditorOnCompiler, TypeNamesMatchWhateverTheCase)
{
    editor->setPlainText(QStringLiteral("VAR a : INT32; b : int32; END_VAR"));
    EXPECT_EQ(formatAt(0, 8), editor->highlighter()->format(ScriptHighlight::TypeFormat));
    EXPECT_EQ(formatAt(0, 19), editor->highlighter()->format(ScriptHighlight::TypeFormat));
}

TEST_F(EditorOnCompiler, AutoIndentReindentsANestedScript)
{
    editor->setPlainText(QStringLiteral("PROGRAM p\nVAR i : INT; END_VAR\nIF i > 0 THEN\nFOR i := 1 TO 3 DO\n"
                                        "i := i;   \n\nEND_FOR;\nELSE\ni := 2;\nEND_IF;\nEND_PROGRAM\nEND_IF;"));
    editor->aligner()->align();
    // Each open block adds four blanks. Trailing blanks go, yet the empty line gets the 12 blanks
    // of its level, and ELSE steps back to the level of its IF. The last END_IF has nothing to
    // close and stays at column 0.
    EXPECT_EQ(editor->toPlainText(),
              QStringLiteral("PROGRAM p\n    VAR i : INT; END_VAR\n    IF i > 0 THEN\n        FOR i := 1 TO 3 DO\n"
                             "            i := i;\n            \n        END_FOR;\n    ELSE\n        i := 2;\n"
                             "    END_IF;\nEND_PROGRAM\nEND_IF;"));
    EXPECT_EQ(editor->textCursor().blockNumber(), editor->document()->blockCount() - 1);
    // One undo must take back the whole re-indent, not a single line.
    editor->undo();
    EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("PROGRAM p\nVAR i")));
}

TEST_F(EditorOnCompiler, ReturnAddsTheClosingLineOnlyWhenTheCompilerAsksForIt)
{
    // The if has no end_if, so Return inserts two lines: a blank one of 2 + 4 = 6 columns, where
    // the cursor lands, and the closing line at the indentation of the if.
    editor->setPlainText(QStringLiteral("PROGRAM p\n  VAR x : INT; END_VAR\n  if x > 0 then\nEND_PROGRAM"));
    cursorAtEndOfLine(2);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(editor->toPlainText(),
              QStringLiteral("PROGRAM p\n  VAR x : INT; END_VAR\n  if x > 0 then\n      \n  end_if;\nEND_PROGRAM"));
    EXPECT_EQ(editor->textCursor().blockNumber(), 3);
    EXPECT_EQ(editor->textCursor().positionInBlock(), 6);
    // Both inserted lines form one undo step.
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("PROGRAM p\n  VAR x : INT; END_VAR\n  if x > 0 then\nEND_PROGRAM"));

    // Here the block is already closed by END_IF, so only the indented line is added; the
    // differing case of If and END_IF does not matter.
    editor->setPlainText(
        QStringLiteral("PROGRAM p\n  VAR x : INT; END_VAR\n  If x > 0 then\n    x := 1;\n  END_IF;\nEND_PROGRAM"));
    cursorAtEndOfLine(2);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("PROGRAM p\n  VAR x : INT; END_VAR\n  If x > 0 then\n      \n"
                                                    "    x := 1;\n  END_IF;\nEND_PROGRAM"));
}

TEST_F(EditorOnCompiler, ReturnAfterElseAndTabIndentation)
{
    editor->setPlainText(QStringLiteral("\tELSE"));
    cursorAtEndOfLine(0);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    // The leading tab counts as 7 blanks here and the block adds 4, hence 11. ELSE has no closing
    // text, so nothing else is inserted.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("\tELSE\n") + QString(11, QLatin1Char(' ')));

    editor->setPlainText(QStringLiteral("PROGRAM p\n\tVAR\nEND_PROGRAM"));
    cursorAtEndOfLine(1);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    // The same sum gives 11 for the inner line; END_VAR gets the 7 blanks that stand for the tab
    // of the VAR line, not the tab itself.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("PROGRAM p\n\tVAR\n") + QString(11, QLatin1Char(' '))
                                         + QStringLiteral("\n       END_VAR\nEND_PROGRAM"));

    // "ifx" opens no block: plain Return keeps the indentation.
    editor->setPlainText(QStringLiteral("  ifx := 1;"));
    cursorAtEndOfLine(0);
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("  ifx := 1;\n  "));
}

TEST_F(EditorOnCompiler, CompletionRequestIsClearedAfterAFailedCompile)
{
    editor->completionModel()->setStringList({"kept"});
    updateCompletionWords(editor->completionModel(), QStringLiteral("PROGRAM p VAR x : INT; END_VAR x := (y"),
                          &compiler);
    // A failed compile must also take back the request, or the next compile would start with it
    // set.
    EXPECT_FALSE(compiler.symbolTable()->completionRequested);
    // Confirms that the compile did fail, without which the check above would say little.
    EXPECT_GT(compiler.messageList().errorCount, 0);
}

TEST_F(EditorOnCompiler, ANumberAtTheEndLeavesTheListAlone)
{
    editor->completionModel()->setStringList({"kept"});
    // The word before the cursor is empty after 123, so there is nothing to complete and the model
    // keeps its entry.
    updateCompletionWords(editor->completionModel(), QStringLiteral("PROGRAM p VAR x : INT; END_VAR x := 123"),
                          &compiler);
    EXPECT_EQ(words(), QStringList{"kept"});
}

TEST_F(EditorOnCompiler, NoHintOutsideACall)
{
    // The only parentheses form a group and are closed again, so there is no open call at the
    // cursor.
    editor->setPlainText(QStringLiteral("PROGRAM p\n  VAR x : INT; END_VAR\n  x := (1 + 2)"));
    editor->moveCursor(QTextCursor::End);
    EXPECT_FALSE(editor->autocompleter()->showCallHint());
    EXPECT_TRUE(editor->autocompleter()->hint()->isHidden());
}

} // namespace
