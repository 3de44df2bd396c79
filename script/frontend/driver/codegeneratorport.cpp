/*
 * Connects the GeneratorPort interface to CodeGenerator. The adapter is local to this source file,
 * so other code obtains one through GeneratorPort::create. It owns a single generator and forwards
 * each call to it, so options and symbols are read from the generator itself and no second copy
 * can drift from it.
 */
#include "script/frontend/driver/generatorport.h"

#include "script/vm/codegen/codegenerator.h"

namespace {

class CodeGeneratorPort : public GeneratorPort
{
public:
    CodeGeneratorPort(CompilerMessages* messages, ScriptMachine* machine)
        : m_generator(messages, machine)
    {
    }

    void reset() override { m_generator.reset(); }
    CodeBlock compileSource(const AST::pascalSource& source) override { return m_generator.compileSource(source); }
    CodeBlock compileAssignment(const AST::assignmentst& assignment) override
    {
        return m_generator.compileAssignment(assignment);
    }
    std::uint32_t options() const override { return m_generator.options; }
    void setOptions(std::uint32_t options) override { m_generator.options = options; }
    QString entryLabel() const override { return m_generator.entryLabel; }
    SymbolTable& symbols() override { return m_generator.symbols(); }

private:
    CodeGenerator m_generator;
};

} // namespace

GeneratorPort::~GeneratorPort() = default;

// The caller owns the port and, with it, the generator; messages and machine are handed on as
// plain pointers.
std::unique_ptr<GeneratorPort> GeneratorPort::create(CompilerMessages* messages, ScriptMachine* machine)
{
    return std::make_unique<CodeGeneratorPort>(messages, machine);
}
