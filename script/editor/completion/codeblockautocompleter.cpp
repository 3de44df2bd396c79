/*
 * Implements block completion and call hints by compiling editor text and reading back what the
 * compiler found. For a block, the line is matched against the rules, the new line is inserted,
 * and the compiler's messages can decide whether a closing line is needed. For a hint, the text is
 * cut at the innermost open parenthesis, and the symbol table's last resolved call supplies the
 * signature. Each compile replaces the earlier results, so they are used at once and not stored.
 */
#include "script/editor/completion/codeblockautocompleter.h"

#include "script/editor/code/indentation.h"
#include "script/editor/code/scriptredactor.h"
#include "script/editor/compilerbridge.h"
#include "script/editor/completion/codeblockrule.h"
#include "script/editor/completion/hintwidget.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"

#include <QTextBlock>

namespace {

QString stripLeadingBlanks(const QString &line)
{
    int n = 0;
    while (n < line.size() && (line.at(n) == QLatin1Char(' ') || line.at(n) == QLatin1Char('\t')))
        ++n;
    return line.mid(n);
}

} // namespace

CodeBlockAutocompleter::CodeBlockAutocompleter(ScriptRedactor *editor, ScriptCompiler *compiler, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_compiler(compiler)
    , m_hint(new HintWidget(editor))
{
    editor->setAutocompleter(this);
    m_hint->hide();
}

bool CodeBlockAutocompleter::completeBlock()
{
    QTextCursor cursor = m_editor->textCursor();
    const QString line = cursor.block().text();
    const QString stripped = stripLeadingBlanks(line);
    const CodeBlockRule *rule = CodeBlockRule::match(stripped);
    if (!rule)
        return false;

    // With n at 4, an indenting rule and width 4, the new line starts with 8 spaces and the
    // closing line with 4.
    const int n = Indentation::leadingColumns(line, 7);
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\n") + QString(n + (rule->indent ? m_indentWidth : 0), QLatin1Char(' ')));
    bool needsClosing = rule->hasClosing;
    // A rule with a message gets its closing line only if the compile reports that message; a rule
    // without one gets it unconditionally. The new line is already in the compiled text.
    if (needsClosing && !rule->message.isEmpty()) {
        needsClosing = false;
        EditorCompiler::compileText(m_compiler, m_editor->toPlainText());
        for (const QString &text : EditorCompiler::messageTexts(m_compiler)) {
            if (text.contains(rule->message)) {
                needsClosing = true;
                break;
            }
        }
    }
    if (needsClosing) {
        // Inserting the closing line moves the cursor behind it, so the position is saved to
        // return to the body line.
        const int back = cursor.position();
        cursor.insertText(QStringLiteral("\n") + QString(n, QLatin1Char(' ')) + rule->closingFor(stripped));
        cursor.setPosition(back);
    }
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
    return true;
}

int CodeBlockAutocompleter::openCallPosition(const QString &text, int cursor)
{
    // Backwards from the cursor, the count carrying over from line to line;
    // the "(" that brings it to 1 opens the call.
    int count = 0;
    // For "foo(bar(1), " with the cursor at 12, the ")" gives -1, the inner "(" 0 and the outer
    // "(" 1, so the result is 4.
    for (int i = qMin(cursor, text.size()) - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(')'))
            --count;
        else if (c == QLatin1Char('(') && ++count == 1)
            return i + 1;
    }
    return -1;
}

QString CodeBlockAutocompleter::signatureText(const FuncObj &function)
{
    QStringList params;
    for (const ParamDecl &param : function.params()) {
        if (param.name.compare(QLatin1String("self"), Qt::CaseInsensitive) == 0)
            continue;
        const TypeDesc *type = param.type.type();
        // Uses the declared type name when the parameter's type is not resolved.
        params.append(param.name + QStringLiteral(": ") + (type ? type->name() : param.typeName));
    }
    QString text = function.name() + QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString result = function.typeName();
    if (!result.isEmpty())
        text += QLatin1Char(':') + result;
    return text;
}

// Returning false leaves a hint that is already shown in place; hiding it is up to the caller.
bool CodeBlockAutocompleter::showCallHint()
{
    if (!m_compiler)
        return false;
    const QString text = m_editor->toPlainText();
    const int call = openCallPosition(text, m_editor->textCursor().position());
    if (call < 0)
        return false;
    QString source = text.left(call);
    // Closing the empty argument list completes the call, and with nothing after it this call
    // tends to be the last one resolved.
    if (source.endsWith(QLatin1Char('(')))
        source += QLatin1Char(')');
    EditorCompiler::compileText(m_compiler, source);
    const SymbolTable *table = EditorCompiler::symbolTable(m_compiler);
    const FuncObj *function = table ? table->lastCall : nullptr;
    if (!function)
        return false;
    // A hint for another call that the compile happened to resolve last is
    // not wanted.
    const QString callee = text.left(call - 1).trimmed().toLower();
    if (!callee.endsWith(function->name().toLower()))
        return false;

    QTextCursor at = m_editor->textCursor();
    at.setPosition(call);
    const QRect r = m_editor->cursorRect(at);
    m_hint->hide();
    m_hint->setHint(signatureText(*function));
    const QMargins margins = m_editor->contentsMargins();
    const int t = margins.top();
    const int b = margins.bottom();
    const int h = m_hint->height();
    int top = r.y() + 3 - t - h;
    // The hint sits above the line unless it would touch the top edge. With zero margins and
    // height 20, y = 100 gives 83; y = 10 would give -7, so it goes below the line.
    if (r.y() - t - h + 3 <= 0)
        top = r.y() + b + m_editor->fontMetrics().height() + 9;
    m_hint->move(r.x(), top);
    m_hint->show();
    return true;
}

bool CodeBlockAutocompleter::hintVisible() const
{
    // isHidden reflects only the hint's own state, whereas isVisible would also be false while a
    // parent is not shown.
    return !m_hint->isHidden();
}

void CodeBlockAutocompleter::hideHint()
{
    m_hint->hide();
}
