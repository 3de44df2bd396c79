#pragma once

#include "config/document/datatree.h"
#include "core/compiler/compilermessages.h"
#include "core/compiler/tokeninfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The part of the script compiler that the configuration library calls. The
// library does not link the compiler: the host program installs a
// ScriptCompilerFactory whose compilers implement this interface, and its
// ScriptEnvironment hands out the shared compiler of node scripts.
class ScriptCompilerSeam
{
public:
    // Compile modes; a new compiler starts in PascalMode and keeps a mode
    // until it is set again.
    enum Mode : int {
        PascalMode = 0,
        StructuredTextMode = 1,
        ExpressionMode = 2, // a single expression
    };

    virtual ~ScriptCompilerSeam();

    virtual void setMode(int mode) = 0;
    // Preprocesses and scans text, appending one token per scanned token in
    // text order. Text that does not scan yields fewer tokens, never an error.
    virtual void tokenize(const QString& text, QList<TokenInfo>& tokens) = 0;

    // Compiling a node's script (the script holder). A compiler made only to
    // scan expressions may keep these defaults: it compiles nothing.

    // Code generator option bits.
    enum CodeGeneratorOption : int {
        ForbidExternalOption = 1, // no external declarations in the script
    };
    // Sets the bits when on is true, clears them otherwise.
    virtual void setCodeGeneratorOption(int bits, bool on) { (void)bits; (void)on; }
    // The library script entries compiled ahead of a script: a list of
    // maps, each with "text".
    virtual DataTree libraries() const { return DataTree(); }
    // Compiles the entries (maps with "text"; the script itself also with
    // "type", "interrogationMS", "libraries") in the current mode; true when
    // no error was reported. Errors clear the machine's runnable flag.
    virtual bool compile(const DataTree& entries) { (void)entries; return false; }
    virtual CompilerMessages messages() const { return CompilerMessages(); }
    // Name -> {"comment"} for every global variable of the last compile.
    virtual DataTree exportGlobalVariables() const { return DataTree(); }
    // Type name -> {"fields": name -> {"type", "size" for arrays}} for every
    // class or record type that the last compiled script declares.
    virtual DataTree exportClassTypes() const { return DataTree(); }
    // The machine's module of the last compile as lower-case hexadecimal
    // digits, two per byte; empty when it holds no instructions.
    virtual QByteArray machineHexText() const { return QByteArray(); }
    // Set when the entry function was found and no error occurred.
    virtual bool machineRunnable() const { return false; }
};
