/*
 * Builds the code editor on QPlainTextEdit and wires up its helpers. Signals of the base class
 * drive the gutter: a new block count changes its width, and an update request scrolls or repaints
 * it. The gutter's paint comes back to this class, because firstVisibleBlock and the block
 * geometry calls are protected members of QPlainTextEdit, and it leaves behind the line positions
 * that mouse presses are matched against. The breakpoint actions only emit signals; the marks
 * change when setLines delivers a new set. Text moves between widget and script in loadText and
 * storeText.
 */
#include "script/editor/code/scriptredactor.h"

#include "config/script/scripttextinterface.h"
#include "script/editor/code/fixedfont.h"
#include "script/editor/code/linenumberarea.h"
#include "script/editor/completion/codeblockautocompleter.h"
#include "script/editor/search/searchwidgetpascal.h"
#include "script/editor/syntax/scriptalign.h"
#include "script/editor/syntax/scripthighlight.h"

#include <QAction>
#include <QCompleter>
#include <QPainter>
#include <QTextBlock>

ScriptRedactor::ScriptRedactor(ScriptCompiler *compiler, ScriptTextInterface *script, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_compiler(compiler)
    , m_script(script)
{
    m_completionModel = new QStringListModel(this);
    m_completer = new QCompleter(this);
    m_completer->setWidget(this);
    m_completer->setModel(m_completionModel);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &ScriptRedactor::insertCompletion);

    // The gutter has to exist before these connections and the margin call, since
    // updateLineNumberArea and resizeEvent use it without a null check.
    m_lineNumberArea = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &ScriptRedactor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &ScriptRedactor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ScriptRedactor::highlightLines);
    // With this policy the context menu consists of the widget's own actions, so each addAction
    // below also adds a menu entry.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    updateLineNumberAreaWidth(0);

    auto *toggle = new QAction(tr("Toggle breakpoint"), this);
    toggle->setShortcut(QKeySequence(Qt::Key_F8));
    // Limits the key to the editor that has the focus; with a window-wide context, several open
    // editors would make F8 ambiguous.
    toggle->setShortcutContext(Qt::WidgetShortcut);
    connect(toggle, &QAction::triggered, this, &ScriptRedactor::toggleBreakpoint);
    addAction(toggle);
    auto *clear = new QAction(tr("Clear all breakpoints"), this);
    connect(clear, &QAction::triggered, this, &ScriptRedactor::breakClear);
    addAction(clear);

    m_highlighter = new ScriptHighlight(document());
    m_highlighter->setCompiler(compiler);
    m_searchBar = new SearchWidgetPascal(this, this);
    m_searchBar->hide();
    m_aligner = new ScriptAlign(this, this);

    auto *align = new QAction(tr("Auto indent"), this);
    align->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    align->setShortcutContext(Qt::WidgetShortcut);
    connect(align, &QAction::triggered, m_aligner, &ScriptAlign::align);
    addAction(align);

    setFont(editorFixedFont(14));
    // The width depends on the digit width of the font just set, so the margin computed earlier no
    // longer fits.
    updateLineNumberAreaWidth(0);

    // The pointer is not kept here: the object registers itself through setAutocompleter and is
    // deleted with its parent, this editor.
    new CodeBlockAutocompleter(this, compiler, this);
    setUndoRedoEnabled(true);
}

ScriptRedactor::~ScriptRedactor() = default;

void ScriptRedactor::setLines(int pcLine, const QSet<int> &breakpoints)
{
    // An unchanged state must not reach setTextCursor below, or a repeated call would pull the
    // cursor back to the program-counter line while the user is elsewhere.
    if (pcLine == m_pcLine && breakpoints == m_breakpoints)
        return;
    m_pcLine = pcLine;
    m_breakpoints = breakpoints;
    highlightLines();
    if (pcLine >= 0) {
        const QTextBlock block = document()->findBlockByNumber(pcLine);
        if (block.isValid()) {
            QTextCursor cursor(block);
            setTextCursor(cursor);
        }
    }
}

void ScriptRedactor::loadText()
{
    setPlainText(m_script ? m_script->text() : QString());
}

void ScriptRedactor::storeText()
{
    if (m_script)
        m_script->setText(toPlainText());
}

bool ScriptRedactor::isModified() const
{
    // Compares contents instead of using the document's modified flag, so typing a change and then
    // typing it back counts as unmodified. Without a script the answer is false.
    return m_script && toPlainText() != m_script->savedText();
}

void ScriptRedactor::toggleBreakpoint()
{
    emit breakToggle(textCursor().blockNumber());
}

// Rebuilds the whole list on each call. A read-only editor gets an empty list, which also removes
// marks set earlier.
void ScriptRedactor::highlightLines()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (!isReadOnly()) {
        auto lineSelection = [this](int line, const QColor &colour) {
            QTextEdit::ExtraSelection selection;
            selection.format.setBackground(colour);
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
            selection.cursor = QTextCursor(document()->findBlockByNumber(line));
            selection.cursor.clearSelection();
            return selection;
        };
        if (m_pcLine >= 0)
            selections.append(lineSelection(m_pcLine, QColor(Qt::blue).lighter(160)));
        // A breakpoint on the program-counter line is added after the blue entry, so magenta shows
        // there instead of blue.
        for (int line : m_breakpoints) {
            const QColor colour = line == m_pcLine ? QColor(Qt::magenta) : QColor(Qt::red);
            selections.append(lineSelection(line, colour.lighter(160)));
        }
    }
    setExtraSelections(selections);
}

int ScriptRedactor::lineNumberAreaWidth() const
{
    // One digit plus one for each division by ten: 1234 blocks pass through 1234, 123 and 12,
    // giving 4 digits. The two fours are the left and right padding.
    int digits = 1;
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    return 4 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + 4;
}

// The argument is ignored because the width is computed from the current block count; callers
// other than the signal pass 0.
void ScriptRedactor::updateLineNumberAreaWidth(int)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void ScriptRedactor::updateLineNumberArea(const QRect &rect, int dy)
{
    if (dy)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void ScriptRedactor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    // The gutter lies in the viewport margin, which no layout manages, so its geometry has to
    // follow each resize by hand.
    m_lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void ScriptRedactor::lineNumberAreaPaint(QPaintEvent *event, int selectedLine)
{
    QPainter painter(m_lineNumberArea);
    painter.fillRect(event->rect(), QColor(235, 235, 235));
    const QColor plainPen(153, 153, 153);
    painter.setPen(plainPen);
    const QFont plainFont = painter.font();
    QFont boldFont = plainFont;
    boldFont.setBold(true);

    // Tops are in viewport coordinates and grow by rounded block heights. Blocks above the painted
    // rectangle are stepped over without being recorded, and the loop ends at the first block
    // below it.
    LinesInfo info;
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int width = lineNumberAreaWidth() - 4;
    const int height = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            const int line = block.blockNumber();
            info.addLine(top, line);
            if (selectedLine >= 0 && line == selectedLine) {
                painter.setFont(boldFont);
                painter.setPen(QColor(180, 50, 50));
            } else {
                painter.setFont(plainFont);
                painter.setPen(plainPen);
            }
            painter.drawText(0, top, width, height, Qt::AlignRight, QString::number(line + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
    // After the loop top equals the bottom of the last block walked. It is added even when no line
    // was drawn, so the info always counts as filled.
    info.addBottom(top);
    m_lineNumberArea->setLinesInfo(info);
}

QString ScriptRedactor::textBeforeCursor() const
{
    // Cursor positions index the plain text directly, because each block separator takes one
    // position and becomes one newline.
    return toPlainText().left(textCursor().position());
}

void ScriptRedactor::focusInEvent(QFocusEvent *event)
{
    // insertCompletion drops completions while the completer belongs to another widget, so it is
    // claimed again on focus.
    if (m_completer)
        m_completer->setWidget(this);
    QPlainTextEdit::focusInEvent(event);
}

void ScriptRedactor::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit dblClick();
}

void ScriptRedactor::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if ((event->modifiers() & Qt::ControlModifier) && steps != 0) {
        QFont f = font();
        int size = f.pointSize() + steps;
        // Shrinking stops at 6 points, but a font already below that keeps its size: 7 points with
        // -3 steps gives 6, and 5 points with -1 stays 5.
        if (steps < 0)
            size = qMax(size, qMin(6, f.pointSize()));
        f.setPointSize(size);
        setFont(f);
        updateLineNumberAreaWidth(0);
        event->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}
