// Builds the editor while the tree has no compile driver yet: the editor then
// behaves as without a compiler (nothing highlighted, completed or hinted).
#include "script/editor/compilerbridge.h"

namespace EditorCompiler {

QList<TokenInfo> tokenize(ScriptCompiler *, const QString &)
{
    return {};
}

QStringList typeNames(ScriptCompiler *)
{
    return {};
}

void compileText(ScriptCompiler *, const QString &)
{
}

QStringList messageTexts(ScriptCompiler *)
{
    return {};
}

SymbolTable *symbolTable(ScriptCompiler *)
{
    return nullptr;
}

} // namespace EditorCompiler
