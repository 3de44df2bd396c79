#pragma once

#include "config/document/datatree.h"
#include "config/script/scriptcompilerseam.h"
#include "core/compiler/compilermessages.h"
#include "core/compiler/tokeninfo.h"
#include "script/vm/builtinfunction.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <memory>

class CodeGenerator;
class RuntimeNode;
class Scope;
class ScriptMachine;
class SymbolTable;
struct ScriptCompilerData;

namespace PascalLike {
class Parser;
class Scanner;
} // namespace PascalLike

// The one object through which programs use the script language: it owns
// the scanner, the parser, the code generator (with the symbol table) and
// the machine that receives the compiled module, and keeps the host's
// declarations (variables, classes, functions with their signature texts,
// library scripts) across compiles.
//
// compile() turns a list of texts into one linked module; tokenize() and
// compileText() serve the editor on every keystroke, so nothing thrown by a
// stage or a debug dump escapes them. GUI thread only; one compile at a
// time.
class ScriptCompiler : public ScriptCompilerSeam
{
public:
    // The calls of a compile's code, linked as it is packed.
    struct CallLinks;
    // Option bits (setOptions/setOption); the machine also reads them as its
    // trace flags.
    enum Option : int {
        TraceToStdoutOption = 0x80, // run with trace and output on stdout, limit 1000
        DumpTreeOption = 0x10000,
        DumpSymbolsOption = 0x20000,
        DumpListingOption = 0x80000,
        DumpMessagesOption = 0x100000,
    };
    // ScriptCompiler::output kinds.
    enum OutputKind : int { ErrorOutput = 0, StandardOutput = 1, TraceOutput = 2 };

    ScriptCompiler();
    ~ScriptCompiler() override;
    ScriptCompiler(const ScriptCompiler&) = delete;
    ScriptCompiler& operator=(const ScriptCompiler&) = delete;

    // --- Mode and options ---------------------------------------------------
    int mode() const;
    void setMode(int mode) override;
    void setCodeGeneratorOption(int bits, bool on) override;
    int options() const;
    void setOptions(int options);
    void setOption(int bit, bool on);
    // The limit run() gives the machine; -1 for none.
    void setInstructionLimit(int limit);
    int instructionLimit() const;

    // --- Declarations (checked at the next compile) ---------------------------
    void clearDeclarations();
    // name -> type name; replaces entries of the same name.
    void setExternalVariables(const DataTree& variables);
    // name, type name, name, type name, ...
    void addExternalVariablePairs(const QStringList& pairs);
    // "[Class.]Name(a:type; var b:type[n]):result" texts; a text that does
    // not match is ignored.
    void addFunctionDeclarations(const QStringList& signatures, const QString& defaultClass = QString());
    // The same for a list handed over: texts it alone holds are kept
    // compactly, not shared.
    void addFunctionDeclarations(QStringList&& signatures, const QString& defaultClass = QString());
    void addClass(const QString& name, const DataTree& fields, const QStringList& methodSignatures);
    void setClasses(const DataTree& classes);
    void setLibraries(const DataTree& libraries);
    DataTree libraries() const override;
    // Host callbacks by lower-case name; names the module does not call are
    // ignored.
    void bindFunctions(const QMap<QString, BuiltinFunction>& functions);
    void bindFunction(const QString& name, const BuiltinFunction& function);

    // The declaration trees as they stand.
    const DataTree& externalVariables() const;
    const DataTree& classes() const;
    const DataTree& functionDeclarations() const;
    DataTree signatures() const;

    // --- Compiling ------------------------------------------------------------
    // Compiles the entries (maps with "text") in order into one module; true
    // when no error was reported.
    bool compile(const DataTree& entries) override;
    // The libraries followed by text; an empty text returns emptyResult and
    // touches nothing.
    bool compileText(const QString& text, bool emptyResult);
    void importDeclarations();
    QString preprocess(const QString& text) const;
    void tokenize(const QString& text, QList<TokenInfo>& tokens) override;
    CompilerMessages messages() const override;
    const CompilerMessages& messageList() const;

    // --- Results ------------------------------------------------------------------
    ScriptMachine* machine() const;
    SymbolTable* symbolTable() const;
    // Changes whenever the symbol table is rebuilt (every compile, every
    // declaration import): scopes and symbols taken before a change are
    // gone, so a holder of such pointers compares this first.
    quint64 compileGeneration() const;
    // Imports the declarations, then appends every type name.
    void typeNames(QStringList& names);
    // Appends one run-time node per global (host) variable, or per variable
    // of scope (nothing for a null scope), as the last compile left them.
    void fillGlobalVariables(RuntimeNode* variables) const;
    void fillScopeVariables(RuntimeNode* variables, const Scope* scope) const;
    DataTree exportGlobalVariables() const override;
    DataTree exportClassTypes() const override;
    // class name -> "name" or "name: comment"; names beginning "__" left out.
    DataTree classDescriptions() const;
    // variable name -> "name: type".
    DataTree externalVariableDescriptions() const;
    QByteArray machineHexText() const override;
    bool machineRunnable() const override;

    // --- Running and saving -------------------------------------------------
    // Streams, trace flags, built-ins (when registerBuiltins), link and, with
    // the same flag, the statics' initial values; the link result.
    bool prepareRun(bool registerBuiltins, std::ostream* trace, std::ostream* output, std::ostream* error);
    // False when linking failed or the run wrote to the error stream.
    bool run(bool registerBuiltins);
    // True once the last run has ended (not stopped at the instruction limit).
    bool isFinished() const;
    QByteArray output(int kind) const;
    QByteArray bytecode() const;
    // False when the file cannot be opened or fully written.
    bool saveBytecode(const QString& fileName) const;

private:
    void compileBlocks(const DataTree& entries, QString& lastText, CallLinks& links);
    void compileExpression(const DataTree& entries, QString& lastText);
    // Links the calls to their routines' labels and the host functions;
    // what `links` found linked already is not read again.
    void link(CallLinks& links);
    void dumpAfterCompile(const QString& lastText);
    void writeListing(const QString& lastText) const;

    std::unique_ptr<ScriptCompilerData> d;
};
