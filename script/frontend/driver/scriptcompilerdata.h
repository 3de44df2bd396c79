#pragma once

#include "config/document/datatree.h"
#include "core/compiler/compilermessages.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>

class CodeGenerator;
class ScriptMachine;

namespace PascalLike {
class Parser;
class Scanner;
} // namespace PascalLike

// What a ScriptCompiler owns. Internal to the compile driver.
struct ScriptCompilerData
{
    // Declared before the stages that keep pointers to it, so it outlives
    // them.
    CompilerMessages messages;

    std::unique_ptr<PascalLike::Scanner> scanner;
    std::unique_ptr<PascalLike::Parser> parser;
    std::unique_ptr<ScriptMachine> machine;
    std::unique_ptr<CodeGenerator> generator;

    // The texts of the last run.
    QByteArray trace;
    QByteArray output;
    QByteArray error;

    // Declaration trees.
    DataTree variables;  // name -> type name
    DataTree classes;    // name -> {"fields", "parent", "comment"}
    DataTree functions;  // list of {"className", "name", "typeName", "args"}
    DataTree signatures; // name -> signature text
    DataTree libraries;  // list of {"text"}

    // Read by the preprocessor; nothing adds to it.
    QSet<QString> defines;

    // Set by the last link when the entry function was found.
    bool runnable = false;

    // See ScriptCompiler::compileGeneration.
    quint64 generation = 0;

    int options = 0;
    int instructionLimit = -1;
    int mode = 0;
};
