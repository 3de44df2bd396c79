#include "script/vm/codegen/codegenerator.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"
#include "script/vm/codegen/constantevaluator.h"
#include "script/vm/codegen/typeresolver.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace {

// The parts' instructions given to `out` in order, each part emptied and
// its storage freed as it is taken.
void moveParts(std::vector<CodeBlock> &parts, InstructionSink &out)
{
    for (CodeBlock &part : parts) {
        for (ScriptInstruction &in : part.instructions)
            out.add(in);
        std::vector<ScriptInstruction>().swap(part.instructions);
    }
}

// Passes instructions on, naming the one at `at` the program's entry.
class EntrySink final : public InstructionSink
{
public:
    EntrySink(InstructionSink &out, std::size_t at) : out_(out), at_(at) {}
    void add(ScriptInstruction &in) override
    {
        if (out_.size() == at_)
            in.setLabel("__start");
        out_.add(in);
    }
    std::size_t size() const override { return out_.size(); }

private:
    InstructionSink &out_;
    const std::size_t at_;
};

} // namespace

CodeGenerator::CodeGenerator(CompilerMessages *messages, ScriptMachine *machine)
    : m_machine(machine), m_messages(messages), m_symbols(std::make_unique<SymbolTable>(messages)),
      m_resolver(std::make_unique<TypeResolver>(messages, m_symbols.get(), this))
{
}

CodeGenerator::~CodeGenerator() = default;

void CodeGenerator::reset()
{
    m_symbols->reset(true);
    if (m_machine)
        m_machine->clear();
    m_withStack.clear();
    m_paramDefaults.clear();
    m_currentFunction = nullptr;
    m_resolver->currentClass = nullptr;
    m_resolver->typeNameStack.clear();
    m_resolver->methodCode = CodeBlock();
    m_loopDepth = 0;
    m_frameSlots = 0;
    m_parts.reset();
    m_aheadStatements.reset();
    m_partsOpen = false;
}

const std::string &CodeGenerator::entryLabel() const
{
    static const std::string start = "__start";
    static const std::string none;
    return m_hasEntry ? start : none;
}

void CodeGenerator::error(const AST::_node &node, const QString &text)
{
    if (m_messages)
        m_messages->addErrorAt(node._pos, text);
}

void CodeGenerator::warning(const AST::_node &node, const QString &text)
{
    if (m_messages)
        m_messages->addWarningAt(node._pos, text);
}

void CodeGenerator::undefinedNode()
{
    if (m_messages)
        m_messages->addError(0, 0, QStringLiteral("Internal error: undefined node."));
}

bool CodeGenerator::takeFrameSlots(const AST::_node &at, const QString &name, std::int64_t slots)
{
    if (m_frameSlots + slots > ScriptMachine::maxVariableSlots) {
        error(at, QStringLiteral("Variable %1 is too large: the variables would take %2 value slots, more than "
                                 "the limit of %3")
                      .arg(name)
                      .arg(m_frameSlots + slots)
                      .arg(ScriptMachine::maxVariableSlots));
        return false;
    }
    m_frameSlots += slots;
    return true;
}

CodeBlock CodeGenerator::block(const AST::_node &node) const
{
    CodeBlock b;
    b.setPosition(node._pos);
    b.setScope(m_symbols->currentScope());
    return b;
}

ScriptInstruction &CodeGenerator::emitCall(CodeBlock &code, int opcode, const FuncObj *callee)
{
    ScriptInstruction &in = code.emit(opcode, 0, callee->paramsSize(), callee->size());
    ScriptVariant level;
    level.setValue(std::int32_t(callee->scopeLevel()), SVT_INT32);
    in.operands.push_back(level);
    in.setCallTarget(callee->linkName().toStdString());
    return in;
}

void CodeGenerator::pushDefaults(CodeBlock &code, int typeCode, int count) const
{
    ScriptInstruction &in = code.emitPushDefault(typeCode, count);
    // A new text starts empty, not as the digit the value setter makes of 0.
    if (typeCode == SVT_STRING && !in.operands.empty())
        in.operands.set(0, ScriptVariant(SVT_STRING));
}

void CodeGenerator::pushLayout(CodeBlock &code, const TypeDesc *type) const
{
    if (!type)
        return;
    // Neighbouring runs of one type (a record's fields, an array of such
    // records) go as one PUSH of their count: one instruction, and the
    // machine takes the slots in one step. An array of records of mixed
    // fields pushes field by field: room for them all at once, not twice
    // their count by doubling.
    const QList<QPair<int, int>> runs = type->pushRuns();
    code.instructions.reserve(code.instructions.size() + static_cast<std::size_t>(runs.size()));
    for (const auto &run : runs)
        pushDefaults(code, run.first, run.second);
}

CodeBlock CodeGenerator::compileSource(const AST::pascalSource &source)
{
    CodeBlock code;
    InstructionListSink list(code.instructions);
    compileSource(source, list);
    return code;
}

void CodeGenerator::compileSource(const AST::pascalSource &source, InstructionSink &out)
{
    if (const auto *p = boost::get<AST::program>(&source._pascal)) {
        m_hasEntry = false;
        m_isProgram = true;
        compileBlock(p->_block, out);
        // Left by a statement the parse broke off in.
        m_aheadStatements.reset();
        return;
    }
    if (const auto *st = boost::get<AST::stProgram>(&source._pascal)) {
        m_hasEntry = false;
        DeclCode d = compileDeclList(st->_decl_part_list);
        CodeBlock result = std::move(d.code);
        if (st->_hasProgram) {
            DeclCode program = compile(st->_program);
            CodeBlock q = std::move(d.init);
            q.append(std::move(program.code));
            q.append(std::move(program.init));
            if (q.size() > 0) {
                q.instruction(0).setLabel("__start");
                m_hasEntry = true;
            }
            result.append(std::move(q));
        }
        for (ScriptInstruction &in : result.instructions)
            out.add(in);
        return;
    }
    if (const auto *u = boost::get<AST::unit>(&source._pascal)) {
        error(*u, QStringLiteral("%1 is not implemented!").arg(QStringLiteral("unit")));
        return;
    }
    undefinedNode();
}

void CodeGenerator::compileBlock(const AST::block &b, InstructionSink &out)
{
    const bool wasProgram = m_isProgram;
    m_isProgram = false;
    // Only a program's block has parts compiled ahead.
    ProgramParts ahead;
    if (m_parts) {
        ahead = std::move(*m_parts);
        m_parts.reset();
    }
    if (!m_partsOpen)
        m_symbols->enterScope();
    m_partsOpen = false;
    std::vector<CodeBlock> code;
    std::vector<CodeBlock> init;
    std::vector<CodeBlock> statements;
    gatherDeclParts(b._decl_part_list, code, init);
    gatherStatements(b._compoundst._sequence, statements, true);
    // The routines, the variables' initial values and the statements go
    // to `out` one after another, each part freed as it is taken: the
    // block's code is never held whole beside its parts.
    ahead.code.unpackInto(out);
    moveParts(code, out);
    const std::size_t mainPart = out.size();
    EntrySink main(out, wasProgram ? mainPart : SIZE_MAX);
    ahead.init.unpackInto(main);
    moveParts(init, main);
    ahead.statements.unpackInto(main);
    moveParts(statements, main);
    if (wasProgram && mainPart < out.size())
        m_hasEntry = true;
    m_symbols->leaveScope();
}

DeclCode CodeGenerator::compileDeclList(const AST::decl_part_list &list)
{
    std::vector<CodeBlock> code;
    std::vector<CodeBlock> init;
    gatherDeclParts(list, code, init);
    DeclCode result;
    result.code.appendAll(code);
    result.init.appendAll(init);
    return result;
}

void CodeGenerator::gatherDeclParts(const AST::decl_part_list &list, std::vector<CodeBlock> &code,
                                    std::vector<CodeBlock> &init)
{
    // Gathered to be joined at the exact size, as a sequence's statements.
    code.reserve(code.size() + static_cast<std::size_t>(list._parts.size()));
    init.reserve(init.size() + static_cast<std::size_t>(list._parts.size()));
    for (int i = 0; i < list._parts.size(); ++i) {
        gatherDeclPart(list._parts.at(i), code, init);
        // As for statements (setReleaseStatements): the symbols keep no
        // pointer into the tree.
        if (m_releaseStatements)
            const_cast<AST::decl_part_list &>(list)._parts[i] = AST::decl_part();
    }
}

void CodeGenerator::gatherDeclPart(const AST::decl_part &part, std::vector<CodeBlock> &code,
                                   std::vector<CodeBlock> &init)
{
    DeclCode d = compileDeclPart(part);
    // Most parts have code or initialisation, not both.
    if (d.code.size() > 0) {
        d.code.instructions.shrink_to_fit();
        code.push_back(std::move(d.code));
    }
    if (d.init.size() > 0) {
        d.init.instructions.shrink_to_fit();
        init.push_back(std::move(d.init));
    }
}

void CodeGenerator::openProgramBlock()
{
    // The scope compileBlock would open for the block.
    if (!m_partsOpen)
        m_symbols->enterScope();
    m_partsOpen = true;
    if (!m_parts)
        m_parts = std::make_unique<ProgramParts>();
}

void CodeGenerator::compileProgramPart(const AST::decl_part &part)
{
    openProgramBlock();
    if (routineOpen()) {
        compileRoutinePart(part);
        return;
    }
    // A routine's parts are packed as they stand: joined first, its code
    // would be held twice, beside the parts and beside the next routine's
    // tree.
    if (const auto *def = boost::get<AST::proc_def>(&part._decl_part)) {
        compileRoutine(*def, &m_parts->code);
        return;
    }
    // Each variable's code packed as it comes: a large array's pushes are
    // then never held twice, as they would be in a joined block.
    if (const auto *vars = boost::get<AST::var_decl_part>(&part._decl_part)) {
        for (const AST::var_decl &v : vars->_var_decls) {
            DeclCode d = compileVarDecl(v);
            m_parts->code.append(std::move(d.code));
            m_parts->init.append(std::move(d.init));
        }
        return;
    }
    DeclCode d = compileDeclPart(part);
    m_parts->code.append(std::move(d.code));
    m_parts->init.append(std::move(d.init));
}

void CodeGenerator::compileProgramStatement(const AST::statement &statement)
{
    openProgramBlock();
    if (routineOpen())
        compileRoutineStatement(statement);
    else
        m_parts->statements.append(compileStatement(statement));
    // What the statement's compile never met (inside a construct that is
    // not compiled) goes unseen, as it would have.
    m_aheadStatements.reset();
}

void CodeGenerator::compileNestedStatement(const AST::statement &statement, int loops)
{
    openProgramBlock();
    // A refused routine's body is never compiled.
    if (routineOpen() && !openedRoutine().frame.function)
        return;
    // The messages wait with the code, so that the list keeps the order of
    // a compile in place; a list of their own also keeps them from being
    // taken as repeats of themselves when they are given.
    struct OwnMessages
    {
        CompilerMessages *shared;
        CompilerMessages outer;
        explicit OwnMessages(CompilerMessages *messages) : shared(messages)
        {
            if (shared)
                std::swap(outer, *shared);
        }
        // Back however the compile ends: a stage that throws must not take
        // the list with it.
        ~OwnMessages()
        {
            if (shared)
                std::swap(outer, *shared);
        }
    };
    AheadStatement ahead;
    {
        const OwnMessages own(m_messages);
        const int savedLoops = std::exchange(m_loopDepth, loops);
        ahead.code.append(compileStatement(statement));
        m_loopDepth = savedLoops;
        if (m_messages)
            ahead.messages = std::move(m_messages->messages);
    }
    const AST::NodePos &at = statement._pos;
    if (!m_aheadStatements)
        m_aheadStatements = std::make_unique<decltype(m_aheadStatements)::element_type>();
    (*m_aheadStatements)[std::make_tuple(at.block, at.line, at.column)] = std::move(ahead);
}

DeclCode CodeGenerator::compileDeclPart(const AST::decl_part &part)
{
    DeclCode result;
    if (const auto *vars = boost::get<AST::var_decl_part>(&part._decl_part)) {
        // Joined at the exact size: a large array's pushes followed by a
        // few more would otherwise grow the block to twice their count.
        std::vector<CodeBlock> code;
        std::vector<CodeBlock> init;
        for (const AST::var_decl &v : vars->_var_decls) {
            DeclCode d = compileVarDecl(v);
            code.push_back(std::move(d.code));
            init.push_back(std::move(d.init));
        }
        result.code.appendAll(code);
        result.init.appendAll(init);
    } else if (const auto *consts = boost::get<AST::const_def_part>(&part._decl_part)) {
        for (const AST::const_def &c : consts->_const_defs) {
            TypeRef type = m_resolver->typeOfType(c._type);
            auto init = compileTyped(c._initializer);
            if (!type.isValid())
                type = TypeRef(init.second.type());
            // The constant owns its slot: a designator's value is copied,
            // not aliased.
            if (init.second.isReference())
                init.first.emit(DEREF, 1);
            result.init.append(init.first);
            if (!m_symbols->declareVariable(c._ident._ident, type, true))
                error(c, QStringLiteral("Dublicate ident:") + c._ident._ident);
        }
    } else if (const auto *types = boost::get<AST::type_def_part>(&part._decl_part)) {
        for (const AST::type_def &t : types->_type_defs) {
            const QString name = t._ident._ident.toLower();
            m_resolver->typeNameStack.append(name);
            m_resolver->methodCode = CodeBlock();
            const TypeRef type = m_resolver->typeOfType(t._type);
            result.code.append(m_resolver->methodCode);
            m_resolver->methodCode = CodeBlock();
            m_resolver->typeNameStack.removeLast();
            if (!m_symbols->renameType(type.type(), name))
                error(t, QStringLiteral("Failed to register type ") + name);
        }
    } else if (const auto *def = boost::get<AST::proc_def>(&part._decl_part)) {
        result.code = compile(*def).code;
    } else if (const auto *labels = boost::get<AST::label_decl_part>(&part._decl_part)) {
        error(*labels, QStringLiteral("not implemented!"));
    } else if (boost::get<AST::uses_part>(&part._decl_part) || boost::get<AST::unit_spec>(&part._decl_part)) {
        // Nothing to compile.
    } else {
        undefinedNode();
    }
    return result;
}

AST::expr_list CodeGenerator::flattenInitializer(const AST::expr &e)
{
    AST::expr_list result(e._pos);
    if (const auto *p = boost::get<AST::primary>(&e._expr)) {
        if (const auto *list = boost::get<AST::expr_list>(&p->_expr)) {
            for (const AST::expr &item : list->_exprs)
                result._exprs.append(flattenInitializer(item)._exprs);
            return result;
        }
    }
    result._exprs.append(e);
    return result;
}

DeclCode CodeGenerator::compileVarDecl(const AST::var_decl &v)
{
    DeclCode result;
    const TypeRef type = m_resolver->typeOfType(v._type);
    const TypeDesc *desc = type.type() ? type.type() : m_symbols->undefinedType();
    const bool retain = v._flags & AST::VarRetain;
    const bool external = v._flags & AST::VarExternal;
    const bool constant = v._flags & AST::VarConstant;
    const bool hasInitializer = v._initializer._expr.which() != 0;
    if (external && (m_options & ExternalsForbidden)) {
        warning(v, QStringLiteral("EXTERNAL keyword is useless for current script."));
        return result;
    }
    // The host owns an external variable's slots: initial values would be
    // pushed into a frame no variable owns.
    if (external && hasInitializer)
        error(v, QStringLiteral("EXTERNAL variables cannot have an initializer."));

    for (const AST::ident &id : v._idents) {
        const QString &name = id._ident;
        CodeBlock init = block(v);
        if (hasInitializer && !external && !retain) {
            const AST::expr_list items = flattenInitializer(v._initializer);
            const QList<int> slots = desc->slotTypes();
            for (int i = 0; i < slots.size(); ++i) {
                const int code = slots[i];
                if (i >= items._exprs.size()) {
                    pushDefaults(init, code, 1);
                    continue;
                }
                auto item = compileTyped(items._exprs[i]);
                init.append(item.first);
                // Copy the value a designator refers to, so the new variable
                // does not alias the old one.
                if (item.second.isReference())
                    init.emit(DEREF, 1);
                const TypeDesc *t = item.second.type();
                if (!(t && t->isScalar() && t->baseType() == code))
                    init.emit(CVRT, code);
            }
        } else if (!external && !retain) {
            pushLayout(init, desc);
        }
        if (m_symbols->find(name)) {
            error(v, QStringLiteral("Dublicate ident:") + name);
            continue;
        }
        if (retain) {
            std::vector<ScriptVariant> values;
            const QList<int> slots = desc->slotTypes();
            if (!hasInitializer || !ConstantEvaluator::evaluateList(v._initializer, values)) {
                values.clear();
                for (int code : slots)
                    values.emplace_back(static_cast<ScriptVariantType>(code));
            }
            if (static_cast<int>(values.size()) != desc->size()) {
                error(v, QStringLiteral("Initializer should be %1 size").arg(desc->size()));
                return result;
            }
            // The static area keeps these values as they stand: give each
            // the type of its slot now, as a frame variable's CVRT would.
            for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(slots.size()); ++i) {
                const int code = slots[static_cast<int>(i)];
                if (code < SVT_UNDEFINED && values[i].type() != code) {
                    try {
                        values[i].convertTo(static_cast<std::uint8_t>(code));
                    } catch (const std::exception &) {
                        values[i] = ScriptVariant(static_cast<ScriptVariantType>(code));
                    }
                }
            }
            ClassObj *cls = m_resolver->currentClass;
            if (cls && m_currentFunction) {
                if (TypeDesc *classType = const_cast<TypeDesc *>(cls->typeRef().type()))
                    classType->addField(m_currentFunction->name().toLower() + QLatin1Char('.') + name, desc);
                continue;
            }
            VarObj *var = m_symbols->declareStatic(name, type);
            if (var && m_machine)
                var->setAddress(m_machine->addInitializedVariable(name.toStdString(), values));
            continue;
        }
        if (external) {
            VarObj *var = m_symbols->declareExternal(name, type, constant);
            if (var && m_machine)
                var->setAddress(m_machine->addVariable(name.toStdString(), var->typeRef().size(), 3));
            continue;
        }
        // A refused variable is still declared: its uses give no errors of
        // their own.
        if (takeFrameSlots(v, name, desc->size()))
            result.init.append(std::move(init));
        m_symbols->declareVariable(name, type, constant);
    }
    return result;
}
