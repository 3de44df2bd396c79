#pragma once

#include "core/compiler/tokeninfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class ScriptCompiler;
class SymbolTable;

// The editor's few calls into the shared script compiler, in one place. Every
// call takes a null compiler as "no compiler": it then scans and compiles
// nothing.
namespace EditorCompiler {

// Scans text in the compiler's current mode.
QList<TokenInfo> tokenize(ScriptCompiler *compiler, const QString &text);
// Every known type name, lower case.
QStringList typeNames(ScriptCompiler *compiler);
// Compiles the library scripts and then text; the messages, the symbol table
// and the machine are replaced.
void compileText(ScriptCompiler *compiler, const QString &text);
// The texts of the last compile's messages, in order.
QStringList messageTexts(ScriptCompiler *compiler);
// The symbol table of the last compile; null without compiler.
SymbolTable *symbolTable(ScriptCompiler *compiler);

} // namespace EditorCompiler
