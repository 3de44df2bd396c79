// Tokenizing for the editor's highlighting and compiling the text before
// the cursor for its completion lists.

#include "script/frontend/driver/scriptcompiler.h"

#include "script/frontend/driver/scriptcompilerdata.h"
#include "script/frontend/driver/tokenclassifier.h"
#include "script/frontend/parser.h"
#include "script/frontend/scanner.h"
#include "script/frontend/tokenkind.h"

#include <QDebug>

#include <exception>

void ScriptCompiler::tokenize(const QString& text, QList<TokenInfo>& tokens)
{
    // Called on every keystroke: a scanner failure leaves the tokens found
    // so far rather than taking the editor down.
    try {
        const QString source = preprocess(QString::fromUtf8(text.toUtf8()));
        d->frontEnd().setStructuredText(d->mode == StructuredTextMode);
        d->scanner->setText(source);
        d->scanner->reset();
        for (;;) {
            const PascalLike::Token* t = d->scanner->scan();
            if (!t || t->kind == PascalLike::Tok::EOF_)
                break;
            TokenInfo info;
            info.tokenClass = TokenClassifier::tokenClass(t->kind);
            if (info.tokenClass == TokenInfo::Keyword)
                info.blockFlags = TokenClassifier::blockFlags(QString::fromUtf16(t->val, t->valLen));
            info.position = t->charPos;
            info.length = t->valLen;
            tokens.append(info);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "tokenize failed:" << e.what();
    }
}

bool ScriptCompiler::compileText(const QString& text, bool emptyResult)
{
    if (text.isEmpty())
        return emptyResult;
    DataTree entries = d->libraries();
    entries.setKind(DataTree::List);
    DataTree entry;
    entry.setKind(DataTree::Map);
    entry[QStringLiteral("text")] = DataTree(text);
    entries.append(entry);
    return compile(entries);
}
