#include "script/editor/code/linenumberarea.h"

#include "script/editor/code/scriptredactor.h"

#include <QMouseEvent>

LineNumberArea::LineNumberArea(ScriptRedactor *editor)
    : QWidget(editor)
    , m_editor(editor)
{
}

QSize LineNumberArea::sizeHint() const
{
    return QSize(m_editor->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    m_editor->lineNumberAreaPaint(event, m_selectedLine);
}

void LineNumberArea::mousePressEvent(QMouseEvent *event)
{
    // Before the first paint there is nothing to hit; every click walks the
    // lines of the last paint from the first one.
    if (!m_linesInfo.isFilled())
        return;
    m_linesInfo.restart();
    const int y = event->pos().y();
    int top = 0;
    int bottom = 0;
    int line = 0;
    while (m_linesInfo.getNextLineInfo(top, bottom, line)) {
        if (top <= y && y <= bottom) {
            m_selectedLine = (m_selectedLine == line) ? -1 : line;
            update();
            return;
        }
    }
}
