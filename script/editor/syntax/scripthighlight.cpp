/*
 * Turns the compiler's tokens for one line into coloured ranges. QSyntaxHighlighter calls
 * highlightBlock() for each line that needs colouring; it has the line tokenized, lets ranges()
 * choose the formats and applies them in order. The type names taken in setCompiler() decide
 * whether an identifier is coloured as a type.
 */
#include "script/editor/syntax/scripthighlight.h"

#include "script/editor/compilerbridge.h"

#include <QRegularExpression>

ScriptHighlight::ScriptHighlight(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_formats[KeywordFormat].setForeground(QColor(Qt::black));
    m_formats[KeywordFormat].setFontWeight(QFont::Bold);
    m_formats[OperatorFormat].setForeground(QColor(100, 0, 0));
    m_formats[StringFormat].setForeground(QColor(Qt::blue));
    m_formats[NumberFormat].setForeground(QColor(Qt::darkYellow));
    m_formats[TypeFormat].setForeground(QColor(QStringLiteral("#ab30ab")));
    m_formats[IdentifierFormat].setForeground(QColor(Qt::darkBlue));
    m_formats[CommentFormat].setForeground(QColor(Qt::gray));
}

// Type names are copied here, so names the compiler gains later count only after another call.
// Lines already coloured keep their look until they are edited or rehighlight() is called.
void ScriptHighlight::setCompiler(ScriptCompiler *compiler)
{
    m_compiler = compiler;
    const QStringList names = EditorCompiler::typeNames(compiler);
    m_typeNames = QSet<QString>(names.begin(), names.end());
}

QList<ScriptHighlight::Range> ScriptHighlight::ranges(const QString &text, const QList<TokenInfo> &tokens) const
{
    QList<Range> result;
    for (const TokenInfo &token : tokens) {
        switch (token.tokenClass) {
        case TokenInfo::Keyword:
            result.append({token.position, token.length, KeywordFormat});
            break;
        case TokenInfo::Operator:
            result.append({token.position, token.length, OperatorFormat});
            break;
        case TokenInfo::Literal:
            result.append({token.position, token.length, StringFormat});
            break;
        case TokenInfo::Number:
            result.append({token.position, token.length, NumberFormat});
            break;
        case TokenInfo::Identifier: {
            // The name is lower-cased before the lookup, so it matches only entries that are lower
            // case in m_typeNames.
            const QString name = text.mid(token.position, token.length).toLower();
            result.append({token.position, token.length, m_typeNames.contains(name) ? TypeFormat : IdentifierFormat});
            break;
        }
        // Other token classes get no range and keep the editor's normal text format.
        default:
            break;
        }
    }
    // Comment ranges are added last so that they override token colours beneath them. In "x := 1
    // // y" the range starts at 7 and has length 4.
    static const QRegularExpression comment(QStringLiteral("//.*$"));
    for (auto it = comment.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result.append({int(match.capturedStart()), int(match.capturedLength()), CommentFormat});
    }
    return result;
}

void ScriptHighlight::highlightBlock(const QString &text)
{
    if (!m_compiler)
        return;
    for (const Range &range : ranges(text, EditorCompiler::tokenize(m_compiler, text)))
        setFormat(range.start, range.length, m_formats[range.format]);
}
