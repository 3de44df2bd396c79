/*
 * Indents a script in three steps: the tokens of every line give the block levels, rewrite() turns
 * levels into leading spaces for the chosen lines, and align() writes back the lines that changed.
 * Levels are computed over the whole text even for a selection, since they depend on all the lines
 * before it.
 */
#include "script/editor/syntax/scriptalign.h"

#include "script/editor/code/indentation.h"
#include "script/editor/code/scriptredactor.h"
#include "script/editor/compilerbridge.h"
#include "script/editor/syntax/blocklevels.h"

#include <QTextBlock>

#include <algorithm>

ScriptAlign::ScriptAlign(ScriptRedactor *editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
}

QStringList ScriptAlign::rewrite(const QStringList &lines, const QList<int> &levels, int first, const QStringList &texts)
{
    int baseLevel = 0;
    int baseIndent = 0;
    if (first > 0) {
        // Indentation is relative to the text above the range. If the line above has level 0 and 2
        // spaces, and the first line has level 1, the base is level 0 at 2 spaces, so the first
        // line gets 2 + 4 = 6.
        baseLevel = std::min(levels.value(first - 1), levels.value(first));
        for (int above = first - 1; above >= 0; --above) {
            if (!lines.at(above).trimmed().isEmpty()) {
                baseIndent = Indentation::leadingWhitespace(lines.at(above));
                break;
            }
        }
    }
    QStringList result;
    result.reserve(texts.size());
    for (int n = 0; n < texts.size(); ++n) {
        const int spaces = baseIndent + (levels.value(first + n) - baseLevel) * 4;
        // Lines can fall below the base level, so the count is clamped at 0. Trimming also drops
        // trailing blanks.
        result.append(QString(std::max(spaces, 0), QLatin1Char(' ')) + texts.at(n).trimmed());
    }
    return result;
}

void ScriptAlign::align()
{
    QTextDocument *document = m_editor->document();
    // toPlainText() puts one line feed between blocks, so an index in this list is also a block
    // number; the lookups below rely on that.
    const QStringList lines = m_editor->toPlainText().split(QLatin1Char('\n'));
    QList<int> flags;
    flags.reserve(lines.size());
    for (const QString &line : lines)
        flags.append(BlockLevels::lineFlags(EditorCompiler::tokenize(m_editor->compiler(), line)));
    const QList<int> levels = BlockLevels::levels(flags);

    QTextCursor cursor = m_editor->textCursor();
    int first = 0;
    int last = lines.size() - 1;
    if (cursor.hasSelection()) {
        first = document->findBlock(cursor.selectionStart()).blockNumber();
        last = document->findBlock(cursor.selectionEnd()).blockNumber();
    }
    const QStringList rewritten = rewrite(lines, levels, first, lines.mid(first, last - first + 1));

    QStringList newLines = lines;
    for (int n = 0; n < rewritten.size(); ++n)
        newLines[first + n] = rewritten.at(n);

    QTextCursor edit(document);
    // Makes all the line changes one undo step, although each is made through its own cursor.
    edit.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString &text = newLines.at(block.blockNumber());
        // Lines that already fit stay out of the undo step. A replaced line holds no line break,
        // so the block numbers stay valid during the loop.
        if (block.text() == text)
            continue;
        QTextCursor line(block);
        line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        line.insertText(text);
    }
    edit.endEditBlock();
    // The selection is dropped and the cursor goes to the start of the last line.
    QTextCursor end(document->lastBlock());
    m_editor->setTextCursor(end);
}
