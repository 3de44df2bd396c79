/*
 * Sends keys, menu actions and wheel events to an editor without a compiler and compares the
 * resulting text, cursor, font or signals. The fixture's helpers set the text, place the cursor or
 * a selection and press a key. Key presses go straight to the editor, so the window is shown and
 * activated only for the F8 test, whose key is an action's shortcut. The last test checks how text
 * passes between the editor and its script.
 */
#include "script/editor/code/scriptredactor.h"
#include "script/editor/search/searchwidgetpascal.h"
#include "script/tests/editor/editorfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

struct RedactorKeys : testing::Test
{
    MemoryScript script;
    ScriptRedactor editor{nullptr, &script};

    void setText(const QString &text) { editor.setPlainText(text); }
    void placeCursor(int line, int column)
    {
        QTextCursor c(editor.document()->findBlockByNumber(line));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        editor.setTextCursor(c);
    }
    void select(int from, int to)
    {
        QTextCursor c(editor.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&editor, Qt::Key(k), m); }
    int column() const { return editor.textCursor().positionInBlock(); }
};

TEST_F(RedactorKeys, TabFillsToTheNextMultipleOfFour)
{
    struct Case {
        int column;
        int inserted;
    };
    // The blanks inserted are 4 - column % 4: column 5 gives 3, column 7 gives 1, and columns 0
    // and 8, already on a stop, give 4.
    for (const Case c : {Case{0, 4}, Case{5, 3}, Case{8, 4}, Case{7, 1}}) {
        setText(QString(c.column, QLatin1Char('x')));
        placeCursor(0, c.column);
        key(Qt::Key_Tab);
        EXPECT_EQ(editor.toPlainText(), QString(c.column, QLatin1Char('x')) + QString(c.inserted, QLatin1Char(' ')))
            << "column " << c.column;
    }
}

TEST_F(RedactorKeys, BacktabRemovesUpToFourBlanksBeforeTheCursor)
{
    // Only two blanks precede the cursor, so two are removed and x stays.
    setText(QStringLiteral("x  "));
    placeCursor(0, 3);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(column(), 1);

    setText(QStringLiteral("a      b"));
    // Four of the six blanks go, which moves the cursor from column 7 to 3.
    placeCursor(0, 7);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a  b"));
    EXPECT_EQ(column(), 3);
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a      b"));
}

TEST_F(RedactorKeys, SelectedLinesIndentAndUnindent)
{
    // Line 2 is empty, line 3 is only touched at its start: neither changes.
    setText(QStringLiteral("    a\n      b\n\nc"));
    select(1, editor.document()->findBlockByNumber(3).position());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // A line loses at most four blanks, so b keeps two of its six.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a\n  b\n\nc"));

    setText(QStringLiteral("\ta\nb\nc"));
    select(0, editor.document()->findBlockByNumber(1).position() + 1);
    key(Qt::Key_Tab);
    // The leading tab counts as one whitespace character.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("     a\n    b\nc"));
}

TEST_F(RedactorKeys, ReturnKeepsTheLeadingIndentationWithTabsAsFour)
{
    setText(QStringLiteral(" \tfoo"));
    placeCursor(0, 5);
    key(Qt::Key_Return);
    // One blank and a tab counted as four make five blanks; the new line holds no tab.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral(" \tfoo\n     "));
    EXPECT_EQ(editor.textCursor().blockNumber(), 1);
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral(" \tfoo"));
}

TEST_F(RedactorKeys, CtrlShiftArrowsMoveTheLine)
{
    setText(QStringLiteral("one\ntwo\nthree"));
    placeCursor(1, 1);
    key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("two\none\nthree"));
    EXPECT_EQ(editor.textCursor().blockNumber(), 0);
    // The cursor goes with the line but to its end: column 3 of two, not the column 1 it started
    // from.
    EXPECT_EQ(column(), 3);
    // The top line cannot move further up, so the text stays the same.
    key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("two\none\nthree"));

    placeCursor(1, 0);
    key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("two\nthree\none"));
    EXPECT_EQ(editor.textCursor().blockNumber(), 2);
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("two\none\nthree"));
    // With Alt added the combination is a different one and must not move the line.
    key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("two\none\nthree"));
}

TEST_F(RedactorKeys, CtrlSSavesAndCtrlFOpensTheBarWithTheSelection)
{
    QSignalSpy saved(&editor, &ScriptRedactor::save);
    QSignalSpy searched(&editor, &ScriptRedactor::search);
    setText(QStringLiteral("alpha beta"));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
    // The S must not be typed into the text.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("alpha beta"));

    select(6, 10);
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(searched.count(), 1);
    EXPECT_EQ(searched.at(0).at(0).toString(), QStringLiteral("beta"));
    // isHidden() is used because the editor is not shown in this test, so isVisible() would be
    // false even for an open bar.
    EXPECT_FALSE(editor.searchBar()->isHidden());
    EXPECT_EQ(editor.searchBar()->findEdit()->text(), QStringLiteral("beta"));
}

TEST_F(RedactorKeys, F8TogglesTheCursorLinesBreakpoint)
{
    // F8 is the shortcut of an action, and Qt delivers such shortcuts only in the active window.
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QSignalSpy toggled(&editor, &ScriptRedactor::breakToggle);
    setText(QStringLiteral("a\nb\nc"));
    placeCursor(2, 0);
    key(Qt::Key_F8);
    ASSERT_EQ(toggled.count(), 1);
    // The signal carries the zero-based line.
    EXPECT_EQ(toggled.at(0).at(0).toInt(), 2);
}

TEST_F(RedactorKeys, ContextMenuActionsInOrder)
{
    const QList<QAction *> actions = editor.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Toggle breakpoint"));
    EXPECT_EQ(actions.at(0)->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(actions.at(1)->text(), QStringLiteral("Clear all breakpoints"));
    EXPECT_TRUE(actions.at(1)->shortcut().isEmpty());
    EXPECT_EQ(actions.at(2)->text(), QStringLiteral("Auto indent"));
    EXPECT_EQ(actions.at(2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

    QSignalSpy cleared(&editor, &ScriptRedactor::breakClear);
    actions.at(1)->trigger();
    EXPECT_EQ(cleared.count(), 1);
    // Without a compiler every line is at level 0.
    setText(QStringLiteral("  a  \n\t b"));
    actions.at(2)->trigger();
    // Level 0 strips the leading blanks and the tab; trailing blanks go too.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(editor.textCursor().blockNumber(), 1);
}

TEST_F(RedactorKeys, CtrlWheelZoomsAndStopsAtSixPoints)
{
    QFont f = editor.font();
    f.setPointSize(7);
    editor.setFont(f);
    auto wheel = [this](int delta, Qt::KeyboardModifiers m) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, m,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor.viewport(), &event);
    };
    // One step is 120 units and changes the size by one point: 7 falls to 6, two more steps down
    // are held at 6, and 360 units up give 9.
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(editor.font().pointSize(), 6);
    wheel(-240, Qt::ControlModifier);
    EXPECT_EQ(editor.font().pointSize(), 6);
    wheel(360, Qt::ControlModifier);
    EXPECT_EQ(editor.font().pointSize(), 9);
    wheel(60, Qt::ControlModifier); // less than one step
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(editor.font().pointSize(), 9);
}

TEST_F(RedactorKeys, TextRoundTripsThroughTheScript)
{
    // Has its own script, as the fixture's starts out empty.
    MemoryScript own(QStringLiteral("begin"));
    ScriptRedactor tab(nullptr, &own);
    tab.loadText();
    EXPECT_EQ(tab.toPlainText(), QStringLiteral("begin"));
    EXPECT_FALSE(tab.isModified());
    tab.setPlainText(QStringLiteral("begin end"));
    EXPECT_TRUE(tab.isModified());
    // The text goes to the script's setText(), which changes text() alone; savedText() still
    // returns begin.
    tab.storeText();
    EXPECT_EQ(own.text(), QStringLiteral("begin end"));
    EXPECT_TRUE(tab.isModified()); // saved text is the host's business
}

} // namespace
