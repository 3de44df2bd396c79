/*
 * Holds the process-wide pointer through which the configuration library gets its compilers;
 * create() gives null while nothing is installed.
 */
#include "config/script/scriptcompilerfactory.h"

namespace {

// GUI thread only, like everything that validates configurations.
ScriptCompilerFactory* installedFactory = nullptr;

} // namespace

ScriptCompilerSeam::~ScriptCompilerSeam() = default;

ScriptCompilerFactory::~ScriptCompilerFactory()
{
    // Only the factory installed now clears the pointer; destroying one that was replaced leaves
    // its successor in place.
    if (installedFactory == this)
        installedFactory = nullptr;
}

void ScriptCompilerFactory::install(ScriptCompilerFactory* factory)
{
    installedFactory = factory;
}

ScriptCompilerFactory* ScriptCompilerFactory::installed()
{
    return installedFactory;
}

std::unique_ptr<ScriptCompilerSeam> ScriptCompilerFactory::create()
{
    return installedFactory ? installedFactory->createCompiler() : nullptr;
}
