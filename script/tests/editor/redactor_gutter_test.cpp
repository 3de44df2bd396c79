/*
 * Checks the strip of line numbers beside the text, from its record of painted lines to clicks and
 * line colours. Painting fills a LinesInfo with line positions and numbers, and a click walks that
 * record to find its line, so clicks need a paint first. The colour test goes through setLines()
 * and reads the result back from the editor's extra selections.
 */
#include "script/editor/code/linenumberarea.h"
#include "script/editor/code/linesinfo.h"
#include "script/editor/code/scriptredactor.h"
#include "script/tests/editor/editorfixture.h"

#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(LinesInfo, WalksTheRecordedLinesOnceAndRejectsAnUnpaintedInfo)
{
    LinesInfo empty;
    int top = 0, bottom = 0, line = 0;
    // A record without a bottom edge is refused with an exception, not reported as the end of the
    // lines.
    EXPECT_THROW(empty.getNextLineInfo(top, bottom, line), std::out_of_range);

    LinesInfo info;
    info.addLine(0, 4);
    info.addLine(10, 5);
    info.addBottom(20);
    ASSERT_TRUE(info.getNextLineInfo(top, bottom, line));
    EXPECT_EQ(std::make_tuple(top, bottom, line), std::make_tuple(0, 10, 4));
    ASSERT_TRUE(info.getNextLineInfo(top, bottom, line));
    EXPECT_EQ(std::make_tuple(top, bottom, line), std::make_tuple(10, 20, 5));
    EXPECT_FALSE(info.getNextLineInfo(top, bottom, line));
    // The walk is used up after one pass; restart() goes back to the first line.
    info.restart();
    EXPECT_TRUE(info.getNextLineInfo(top, bottom, line));
    EXPECT_EQ(line, 4);
}

struct Gutter : testing::Test
{
    MemoryScript script;
    ScriptRedactor editor{nullptr, &script};

    int digitWidth() const { return editor.fontMetrics().horizontalAdvance(QLatin1Char('9')); }
    void paint()
    {
        editor.resize(400, 300);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        // repaint() paints at once, unlike update(), so the record is filled when paint() returns.
        editor.lineNumberArea()->repaint();
    }
    QPoint lineCentre(int line)
    {
        // This y is in viewport coordinates and is used unchanged in the gutter, so both must
        // start at the same height.
        const QRect r = editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(line)));
        return QPoint(2, r.center().y());
    }
};

TEST_F(Gutter, WidthFollowsTheDigitsOfTheLineCount)
{
    EXPECT_EQ(editor.lineNumberAreaWidth(), digitWidth() + 8);
    // Eight line breaks make nine lines, still one digit; nine make ten and need two. With a digit
    // width of 7 that is 15 and then 22.
    editor.setPlainText(QString(8, QLatin1Char('\n')));
    EXPECT_EQ(editor.lineNumberAreaWidth(), digitWidth() + 8);
    editor.setPlainText(QString(9, QLatin1Char('\n')));
    EXPECT_EQ(editor.lineNumberAreaWidth(), 2 * digitWidth() + 8);
    editor.resize(300, 200);
    EXPECT_EQ(editor.viewport()->geometry().left() - editor.contentsRect().left(), editor.lineNumberAreaWidth());
    EXPECT_EQ(editor.lineNumberArea()->sizeHint(), QSize(editor.lineNumberAreaWidth(), 0));
}

TEST_F(Gutter, ClickSelectsAndDeselectsALine)
{
    editor.setPlainText(QStringLiteral("a\nb\nc"));
    // Before any paint a click finds nothing and must not throw.
    QTest::mouseClick(editor.lineNumberArea(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(editor.lineNumberArea()->selectedLine(), -1);

    paint();
    ASSERT_EQ(editor.lineNumberArea()->linesInfo().lines(), (QList<int>{0, 1, 2}));
    QTest::mouseClick(editor.lineNumberArea(), Qt::LeftButton, Qt::NoModifier, lineCentre(1));
    EXPECT_EQ(editor.lineNumberArea()->selectedLine(), 1);
    // A second click before any repaint walks from the first line again.
    QTest::mouseClick(editor.lineNumberArea(), Qt::LeftButton, Qt::NoModifier, lineCentre(0));
    EXPECT_EQ(editor.lineNumberArea()->selectedLine(), 0);
    // A click on the line that is already selected clears the selection to -1.
    QTest::mouseClick(editor.lineNumberArea(), Qt::LeftButton, Qt::NoModifier, lineCentre(0));
    EXPECT_EQ(editor.lineNumberArea()->selectedLine(), -1);
}

TEST_F(Gutter, PcAndBreakpointLinesGetTheirColours)
{
    editor.setPlainText(QStringLiteral("a\nb\nc\nd"));
    auto colours = [this] {
        QMap<int, QColor> byLine;
        for (const QTextEdit::ExtraSelection &s : editor.extraSelections()) {
            EXPECT_TRUE(s.format.property(QTextFormat::FullWidthSelection).toBool());
            byLine.insert(s.cursor.blockNumber(), s.format.background().color());
        }
        return byLine;
    };
    editor.setLines(1, QSet<int>{1, 3});
    QMap<int, QColor> shown = colours();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.value(1), QColor(Qt::magenta).lighter(160));
    EXPECT_EQ(shown.value(3), QColor(Qt::red).lighter(160));
    EXPECT_EQ(editor.textCursor().blockNumber(), 1);

    editor.setLines(2, QSet<int>{3});
    shown = colours();
    EXPECT_EQ(shown.value(2), QColor(Qt::blue).lighter(160));
    EXPECT_EQ(shown.value(3), QColor(Qt::red).lighter(160));
    EXPECT_EQ(editor.textCursor().blockNumber(), 2);

    // The same lines again leave the cursor where the user put it.
    editor.moveCursor(QTextCursor::End);
    editor.setLines(2, QSet<int>{3});
    EXPECT_EQ(editor.textCursor().blockNumber(), 3);

    editor.setReadOnly(true);
    // A read-only editor shows no line colours, although lines are still set.
    editor.highlightLines();
    EXPECT_TRUE(editor.extraSelections().isEmpty());
}

} // namespace
