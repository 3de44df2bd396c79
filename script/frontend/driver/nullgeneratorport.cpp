// Stands in for the code generator in a build that has none yet: names and
// declarations are checked, no code is produced and every compile fails.

#include "script/frontend/driver/generatorport.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/symboltable.h"
#include "script/vm/scriptmachine.h"

namespace {

class NullGeneratorPort : public GeneratorPort
{
public:
    // Both pointers are borrowed, so the message list and the machine must outlive this object.
    // The symbol table reports into the same list.
    NullGeneratorPort(CompilerMessages* messages, ScriptMachine* machine)
        : m_messages(messages), m_machine(machine), m_symbols(messages)
    {
    }

    void reset() override
    {
        m_symbols.reset(true);
        m_machine->clear();
    }
    // The tree is not read: both compile calls go straight to unavailable().
    CodeBlock compileSource(const AST::pascalSource&) override { return unavailable(); }
    CodeBlock compileAssignment(const AST::assignmentst&) override { return unavailable(); }
    std::uint32_t options() const override { return m_options; }
    void setOptions(std::uint32_t options) override { m_options = options; }
    QString entryLabel() const override { return QString(); }
    SymbolTable& symbols() override { return m_symbols; }

private:
    // Each call adds one error, so the empty block handed back is not mistaken for a successful
    // compile of an empty program.
    CodeBlock unavailable()
    {
        m_messages->add(CompilerMessage(CompilerMessage::Error, QStringLiteral("No code generator in this build")));
        return CodeBlock();
    }

    CompilerMessages* m_messages;
    ScriptMachine* m_machine;
    SymbolTable m_symbols;
    std::uint32_t m_options = 0;
};

} // namespace

GeneratorPort::~GeneratorPort() = default;

std::unique_ptr<GeneratorPort> GeneratorPort::create(CompilerMessages* messages, ScriptMachine* machine)
{
    // A program can link only one definition of create(), so linking this one is what selects this
    // generator; callers stay unchanged.
    return std::make_unique<NullGeneratorPort>(messages, machine);
}
