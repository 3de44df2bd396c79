#pragma once

#include "core/compiler/tokeninfo.h"

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class ScriptCompiler;

// Colours each line of a script by the compiler's own token classes, so the
// colours follow exactly what the compiler scans, plus "//" line comments.
// GUI thread only; highlights nothing while it has no compiler.
class ScriptHighlight : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    enum Format { KeywordFormat, OperatorFormat, StringFormat, NumberFormat, TypeFormat, IdentifierFormat,
                  CommentFormat, FormatCount };

    explicit ScriptHighlight(QTextDocument *document);

    // Also takes the compiler's type names as they are now.
    void setCompiler(ScriptCompiler *compiler);
    ScriptCompiler *compiler() const { return m_compiler; }
    const QSet<QString> &typeNames() const { return m_typeNames; }
    QTextCharFormat format(Format which) const { return m_formats[which]; }

    // The format ranges of one line from its tokens: start, length and
    // format, in the order they are applied (later ones win).
    struct Range {
        int start;
        int length;
        Format format;
    };
    QList<Range> ranges(const QString &text, const QList<TokenInfo> &tokens) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    ScriptCompiler *m_compiler = nullptr;
    QSet<QString> m_typeNames;
    QTextCharFormat m_formats[FormatCount];
};
