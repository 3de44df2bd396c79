/*
 * Forwards the editor's requests to the shared ScriptCompiler and turns its output parameters and
 * message list into return values. messageTexts and symbolTable read what the latest compile left
 * behind, so a caller runs compileText on its own text first and reads the results before anyone
 * compiles again.
 */
#include "script/editor/compilerbridge.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/frontend/symboltable.h"

namespace EditorCompiler {

QList<TokenInfo> tokenize(ScriptCompiler *compiler, const QString &text)
{
    QList<TokenInfo> tokens;
    if (compiler)
        compiler->tokenize(text, tokens);
    return tokens;
}

QStringList typeNames(ScriptCompiler *compiler)
{
    QStringList names;
    if (compiler)
        compiler->typeNames(names);
    return names;
}

void compileText(ScriptCompiler *compiler, const QString &text)
{
    if (compiler)
        compiler->compileText(text, false);
}

QStringList messageTexts(ScriptCompiler *compiler)
{
    QStringList texts;
    if (compiler) {
        for (const CompilerMessage &message : compiler->messageList().messages)
            texts.append(message.text);
    }
    return texts;
}

SymbolTable *symbolTable(ScriptCompiler *compiler)
{
    return compiler ? compiler->symbolTable() : nullptr;
}

} // namespace EditorCompiler
