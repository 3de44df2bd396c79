#pragma once

#include "config/script/scriptcompilerfactory.h"

// The factory a program installs so that the configuration library's script
// holders and expression scans compile with the real compiler.
class DriverCompilerFactory : public ScriptCompilerFactory
{
public:
    std::unique_ptr<ScriptCompilerSeam> createCompiler() override;
};
