#pragma once

#include "config/script/tokeninfo.h"

#include <QList>
#include <QString>

// The part of the script compiler that the configuration library calls. The
// library does not link the compiler: the host program installs a
// ScriptCompilerFactory whose compilers implement this interface.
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
};
