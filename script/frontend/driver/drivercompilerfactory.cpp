/*
 * Creates a new ScriptCompiler per call and hands over ownership through ScriptCompilerSeam.
 */
#include "script/frontend/driver/drivercompilerfactory.h"

#include "script/frontend/driver/scriptcompiler.h"

std::unique_ptr<ScriptCompilerSeam> DriverCompilerFactory::createCompiler()
{
    return std::make_unique<ScriptCompiler>();
}
