#pragma once

#include "script/vm/codeblock.h"

#include <QString>

#include <cstdint>
#include <memory>

class CompilerMessages;
class ScriptMachine;
class SymbolTable;

namespace AST {
struct assignmentst;
struct pascalSource;
} // namespace AST

// The compile driver's one road to the code generator: the few calls it
// makes, in one place, so the rest of the driver does not depend on how
// the generator spells them.
class GeneratorPort
{
public:
    virtual ~GeneratorPort();

    // The generator for the messages and the machine it fills.
    static std::unique_ptr<GeneratorPort> create(CompilerMessages* messages, ScriptMachine* machine);

    // Resets the symbol table with its built-in types and clears the machine.
    virtual void reset() = 0;
    virtual CodeBlock compileSource(const AST::pascalSource& source) = 0;
    virtual CodeBlock compileAssignment(const AST::assignmentst& assignment) = 0;
    virtual std::uint32_t options() const = 0;
    virtual void setOptions(std::uint32_t options) = 0;
    // The label of the entry function of the last compile; empty for none.
    virtual QString entryLabel() const = 0;
    virtual SymbolTable& symbols() = 0;
};
