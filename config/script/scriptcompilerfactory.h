#pragma once

#include "config/script/scriptcompilerseam.h"

#include <memory>

// Makes script compilers for the configuration library. The host program
// installs one process-wide factory on the GUI thread before it validates
// configurations; without one, no expression text yields identifiers.
class ScriptCompilerFactory
{
public:
    virtual ~ScriptCompilerFactory();

    // A fresh compiler in PascalMode with no declarations and no messages.
    virtual std::unique_ptr<ScriptCompilerSeam> createCompiler() = 0;

    // The factory stays owned by the caller and must outlive its
    // installation; null uninstalls.
    static void install(ScriptCompilerFactory* factory);
    static ScriptCompilerFactory* installed();
    // A compiler from the installed factory, or null when there is none.
    static std::unique_ptr<ScriptCompilerSeam> create();
};
