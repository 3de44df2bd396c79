#include "config/validation/identifiercache.h"

#include "config/script/scriptcompilerfactory.h"

#include <QHash>
#include <QList>

namespace {

QHash<QString, QSet<QString>>& cache()
{
    static QHash<QString, QSet<QString>> texts;
    return texts;
}

} // namespace

QSet<QString> IdentifierCache::identifiers(const QString& text)
{
    auto it = cache().constFind(text);
    if (it != cache().constEnd())
        return it.value();

    std::unique_ptr<ScriptCompilerSeam> compiler = ScriptCompilerFactory::create();
    // Without a compiler nothing is known about the text; leave it out of the
    // cache so that a compiler installed later still scans it.
    if (!compiler)
        return QSet<QString>();
    compiler->setMode(ScriptCompilerSeam::ExpressionMode);
    QList<TokenInfo> tokens;
    compiler->tokenize(text, tokens);
    compiler.reset();

    QSet<QString> names;
    for (const TokenInfo& token : qAsConst(tokens)) {
        if (token.tokenClass != TokenInfo::Identifier)
            continue;
        // The scanner's positions index the text it was given; a token that
        // reaches outside it is not trusted.
        if (token.position < 0 || token.length <= 0 || token.position > text.size() - token.length)
            continue;
        names.insert(text.mid(token.position, token.length));
    }
    cache().insert(text, names);
    return names;
}

int IdentifierCache::size()
{
    return cache().size();
}
