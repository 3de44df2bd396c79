/*
 * Exercises a search bar that works directly on a plain text editor's cursor and document. A test
 * loads text and both input fields, triggers the bar by method call, button or key, then reads the
 * editor's selection and text back. The cursor is the shared state: each search starts where the
 * last one left it.
 */
#include "script/editor/search/searchwidgetpascal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct SearchBar : testing::Test
{
    QPlainTextEdit editor;
    SearchWidgetPascal bar{&editor};

    // Not the framework's SetUp, so a test must call it. Setting plain text also clears the undo
    // history and puts the cursor at the start.
    void setUp(const QString &text, const QString &find, const QString &replace = QString())
    {
        editor.setPlainText(text);
        bar.findEdit()->setText(find);
        bar.replaceEdit()->setText(replace);
    }
    int selectionStart() const { return editor.textCursor().selectionStart(); }
    QString selected() const { return editor.textCursor().selectedText(); }
    // Sends a press without a release, so the buttons have to act on the press; a handler for
    // clicked would not run.
    void press(const char *name) { QTest::mousePress(bar.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton); }
};

TEST_F(SearchBar, NextIgnoresCaseAndWrapsOnce)
{
    setUp(QStringLiteral("Foo bar FOO baz"), QStringLiteral("foo"));
    editor.moveCursor(QTextCursor::End);
    EXPECT_TRUE(bar.findNext());
    EXPECT_EQ(selectionStart(), 0);
    EXPECT_TRUE(bar.findNext());
    EXPECT_EQ(selectionStart(), 8);
    // With true the search does not wrap: nothing follows the match at 8, and that selection must
    // survive for findPrev to reach 0.
    EXPECT_FALSE(bar.findNext(true));
    EXPECT_TRUE(bar.findPrev());
    EXPECT_EQ(selectionStart(), 0);
    EXPECT_TRUE(bar.findPrev());
    EXPECT_EQ(selectionStart(), 8);
}

TEST_F(SearchBar, NoMatchLeavesTheCursorAtTheStart)
{
    setUp(QStringLiteral("alpha\nbeta"), QStringLiteral("gamma"));
    editor.moveCursor(QTextCursor::End);
    EXPECT_FALSE(bar.findNext());
    // The failed wrap moves the cursor from the end, 10, to 0.
    EXPECT_EQ(editor.textCursor().position(), 0);
    EXPECT_FALSE(editor.textCursor().hasSelection());
    bar.findEdit()->clear();
    EXPECT_FALSE(bar.findNext());
}

TEST_F(SearchBar, ReplaceActsOnlyOnAMatchingSelection)
{
    setUp(QStringLiteral("one two one"), QStringLiteral("one"), QStringLiteral("three"));
    bar.replace(); // nothing selected: no search, no change
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("one two one"));
    press("replaceAndFind");
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("one two one"));
    EXPECT_EQ(selectionStart(), 0);
    press("replaceAndFind");
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("three two one"));
    // The second "one" moves from 8 to 10 because "three" is two characters longer.
    EXPECT_EQ(selectionStart(), 10);
    EXPECT_EQ(selected(), QStringLiteral("one"));
    press("replace");
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("three two three"));
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("three two one"));
}

TEST_F(SearchBar, ACaseOnlyReplacementDoesNothing)
{
    setUp(QStringLiteral("Begin begin"), QStringLiteral("begin"), QStringLiteral("BEGIN"));
    bar.findNext();
    // "Begin" is selected and matches, so only the equality of both texts ignoring case prevents
    // the change.
    bar.replace();
    bar.replaceAll();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Begin begin"));
}

TEST_F(SearchBar, ReplaceAllWithALongerTextContainingItEndsInOneUndoStep)
{
    setUp(QStringLiteral("ab x AB\nab"), QStringLiteral("ab"), QStringLiteral("cab"));
    editor.moveCursor(QTextCursor::End);
    // Starts from the top despite the cursor, and must continue behind each inserted "cab", whose
    // own "ab" would match again.
    press("replaceAll");
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("cab x cab\ncab"));
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("ab x AB\nab"));
}

TEST_F(SearchBar, EscapeHidesButCtrlEscapeDoesNot)
{
    bar.show();
    QTest::keyClick(&bar, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(bar.isHidden());
    QTest::keyClick(&bar, Qt::Key_Escape);
    EXPECT_TRUE(bar.isHidden());
    bar.show();
    press("close");
    EXPECT_TRUE(bar.isHidden());
}

} // namespace
