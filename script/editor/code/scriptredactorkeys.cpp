// The editor's own keyboard behaviour: saving, moving lines, Return,
// indenting and unindenting, the find bar, and the hand-over to word
// completion, block completion and call hints.
#include "script/editor/code/scriptredactor.h"

#include "script/editor/code/indentation.h"
#include "script/editor/completion/codeblockautocompleter.h"
#include "script/editor/completion/wordcompletion.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Exactly these modifiers; the keypad flag does not count.
bool hasModifiers(const QKeyEvent *event, Qt::KeyboardModifiers wanted)
{
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    return held == wanted;
}

bool isKey(const QKeyEvent *event, int key, Qt::KeyboardModifiers modifiers)
{
    return event->key() == key && hasModifiers(event, modifiers);
}

} // namespace

// Tests run from the most specific state to the general one: open popup, visible hint, editor
// shortcuts, then ordinary typing. Each shortcut returns, so its key reaches neither the base
// class nor the typing path at the end.
void ScriptRedactor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // An ignored event goes back to the completer, which accepts or closes its popup with
            // it. Handled here, Return would break the line and Tab would indent instead.
            event->ignore();
            return;
        default:
            break;
        }
    }

    // "(" and "$" are matched by the character they produce: on X11 the
    // digit keys report the shifted character, not the digit.
    const QString text = event->text();
    if (m_autocompleter && m_autocompleter->hintVisible()) {
        if (key == Qt::Key_Escape) {
            m_autocompleter->hideHint();
            event->accept();
            return;
        }
        // These keys close the hint but are not consumed; they go on to their normal action below.
        if (isKey(event, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier)
            || isKey(event, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier)
            || isKey(event, Qt::Key_F, Qt::ControlModifier) || isKey(event, Qt::Key_Z, Qt::ControlModifier)
            || text == QLatin1String("$") || text == QLatin1String(";"))
            m_autocompleter->hideHint();
    }

    if (isKey(event, Qt::Key_Space, Qt::ControlModifier)) {
        // Refreshes the hint for the call around the cursor. When there is none, a hint left from
        // an earlier call is removed; word completion follows in both cases.
        if (m_autocompleter && !m_autocompleter->showCallHint())
            m_autocompleter->hideHint();
        handleCompletion(event);
        return;
    }
    if (isKey(event, Qt::Key_S, Qt::ControlModifier)) {
        emit save();
        return;
    }
    if (isKey(event, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier)) {
        moveLine(-1);
        return;
    }
    if (isKey(event, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier)) {
        moveLine(1);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasModifiers(event, Qt::NoModifier)) {
        newLine();
        return;
    }
    if (isKey(event, Qt::Key_Tab, Qt::NoModifier)) {
        indent();
        return;
    }
    // Shift+Tab arrives as Backtab with Shift still held, so an exact test for no modifiers would
    // miss it.
    if (key == Qt::Key_Backtab) {
        unindent();
        return;
    }
    if (isKey(event, Qt::Key_F, Qt::ControlModifier)) {
        emit search(textCursor().selectedText());
        return;
    }
    if (text == QLatin1String("(")) {
        // The parenthesis must be in the text first, because showCallHint searches backwards from
        // the cursor for it.
        QPlainTextEdit::keyPressEvent(event);
        if (m_autocompleter)
            m_autocompleter->showCallHint();
        if (m_completer)
            m_completer->popup()->hide();
        return;
    }
    // The base class inserts the character first, so the prefix read by handleCompletion already
    // includes it.
    QPlainTextEdit::keyPressEvent(event);
    handleCompletion(event);
}

// Opens, refilters or closes the word popup for the word at the cursor. Ctrl or Shift pressed
// without producing text leaves the popup alone, so holding Shift for a capital does not close it.
void ScriptRedactor::handleCompletion(QKeyEvent *event)
{
    const bool shortcut = isKey(event, Qt::Key_Space, Qt::ControlModifier);
    const Qt::KeyboardModifiers held = event->modifiers();
    const bool ctrlOrShift = held & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!m_completer || (ctrlOrShift && event->text().isEmpty()))
        return;
    const bool hasModifier = held != Qt::NoModifier && !ctrlOrShift;

    QTextCursor wordCursor = textCursor();
    wordCursor.select(QTextCursor::WordUnderCursor);
    const QString prefix = wordCursor.selectedText();

    QAbstractItemView *popup = m_completer->popup();
    const QString keyText = event->text();
    // Typing needs a prefix of at least three characters: "be" closes the popup, "beg" can open
    // it. Ctrl+Space skips these tests. The empty check must stay ahead of keyText.back(), which
    // needs a character.
    if (!shortcut
        && (hasModifier || keyText.isEmpty() || prefix.size() < 3 || isEndOfWordCharacter(keyText.back()))) {
        popup->hide();
        return;
    }
    // The word list is gathered only while the popup is closed; further keys just filter it by
    // prefix, which avoids the cost of collecting words on each key.
    if (!popup->isVisible())
        updateCompletionWords(m_completionModel, textBeforeCursor(), m_compiler);
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        // Selects the first match again after each new filter, so that Return has a row to accept.
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect();
    // The popup takes its width from this rectangle, and the bare cursor rectangle would be far
    // too narrow.
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void ScriptRedactor::insertCompletion(const QString &completion)
{
    if (m_completer->widget() != this)
        return;
    // Only the missing tail is inserted, and the typed letters keep their case: prefix "wri" with
    // completion "Writeln" has 4 extra characters and adds "teln".
    const int extra = completion.size() - m_completer->completionPrefix().size();
    QTextCursor cursor = textCursor();
    // Stepping left first puts the cursor inside the word; from its very end, EndOfWord could run
    // on to the next one.
    cursor.movePosition(QTextCursor::Left);
    cursor.movePosition(QTextCursor::EndOfWord);
    if (extra > 0)
        cursor.insertText(completion.right(extra));
    setTextCursor(cursor);
}

// Swaps the texts of two neighbouring blocks and puts the cursor at the end of the moved line. On
// the first line going up, or the last going down, nothing happens.
void ScriptRedactor::moveLine(int direction)
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QTextBlock neighbour = direction < 0 ? block.previous() : block.next();
    if (!neighbour.isValid())
        return;
    // Both texts are copied before editing, since the first insertion overwrites this line. The
    // shared edit block makes the swap one undo step.
    const QString own = block.text();
    const QString other = neighbour.text();
    cursor.beginEditBlock();
    QTextCursor edit(block);
    edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit.insertText(other);
    edit = QTextCursor(neighbour);
    edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit.insertText(own);
    cursor.endEditBlock();
    QTextCursor end(document()->findBlockByNumber(neighbour.blockNumber()));
    end.movePosition(QTextCursor::EndOfBlock);
    setTextCursor(end);
}

void ScriptRedactor::newLine()
{
    // Block completion gets the first chance; it returns false without touching the text when no
    // rule fits the line.
    if (m_autocompleter && m_autocompleter->completeBlock())
        return;
    const int spaces = Indentation::leadingColumns(textCursor().block().text(), 4);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\n") + QString(spaces, QLatin1Char(' ')));
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QList<int> ScriptRedactor::selectedBlocks() const
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QList<int> blocks;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // The range leaves out the block's separator. A block at 10 with length 6 has text from 10
        // to 15, so a selection from 15 to 20 gives 15 and 15 and skips it. Empty lines are
        // skipped the same way.
        const int from = qMax(start, block.position());
        const int to = qMin(end, block.position() + block.length() - 1);
        if (to > from)
            blocks.append(block.blockNumber());
    }
    return blocks;
}

// Replaces the leading whitespace by the given number of spaces, so tabs there become spaces as
// well; a negative number counts as 0.
void ScriptRedactor::setBlockIndentation(int blockNumber, int spaces)
{
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    QTextCursor edit(block);
    edit.beginEditBlock();
    edit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, Indentation::leadingWhitespace(block.text()));
    edit.insertText(QString(qMax(0, spaces), QLatin1Char(' ')));
    edit.endEditBlock();
}

void ScriptRedactor::indent()
{
    if (!textCursor().hasSelection()) {
        const int column = textCursor().positionInBlock();
        // Fills up to the next multiple of 4: column 5 gets 3 spaces, column 8 gets 4.
        insertPlainText(QString(4 - column % 4, QLatin1Char(' ')));
        return;
    }
    // The numbers are collected once before the edits and stay valid, because changing indentation
    // adds or removes no blocks.
    for (int number : selectedBlocks()) {
        const QString text = document()->findBlockByNumber(number).text();
        setBlockIndentation(number, Indentation::leadingWhitespace(text) + 4);
    }
}

void ScriptRedactor::unindent()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        const QString text = cursor.block().text();
        int column = cursor.positionInBlock();
        int removed = 0;
        // Without a selection, whitespace directly left of the cursor is removed, even in the
        // middle of a line. It stops after 4 characters, at the line start or at the first other
        // character.
        while (removed < 4 && column > 0 && text.at(column - 1).isSpace()) {
            --column;
            ++removed;
        }
        if (removed == 0)
            return;
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, removed);
        cursor.removeSelectedText();
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    for (int number : selectedBlocks()) {
        const int count = Indentation::leadingWhitespace(document()->findBlockByNumber(number).text());
        // Six leading characters become 2 spaces, while four or fewer become none.
        setBlockIndentation(number, count > 4 ? count - 4 : 0);
    }
}
