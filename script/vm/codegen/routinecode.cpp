// Routines: compiled from their whole tree, or piece by piece as the parser
// finishes each (openRoutine to closeRoutine), to the same code.
#include "script/vm/codegen/codegenerator.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/vm/codegen/typeresolver.h"
#include "script/vm/opcode.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <utility>
#include <vector>

DeclCode CodeGenerator::compile(const AST::proc_def &definition)
{
    return compileRoutine(definition, nullptr);
}

bool CodeGenerator::beginRoutine(const AST::proc_def &definition, RoutineFrame &frame)
{
    const AST::proc_decl &decl = definition._proc_decl;
    const bool isFunction = decl._flags & AST::ProcFunction;
    FuncDecl fd;
    fd.name = decl._ident._ident;
    if (isFunction)
        fd.resultType = m_resolver->typeOfType(decl._type);
    QList<AST::expr> defaults;
    const QString className = decl._class._ident;
    if (!className.isEmpty()) {
        ParamDecl self;
        self.name = QStringLiteral("self");
        self.type = TypeRef(m_symbols->typeByName(className));
        self.typeName = className;
        self.byReference = true;
        fd.params.append(self);
        defaults.append(AST::expr());
    }
    for (const AST::formal_param &fp : decl._formal_params) {
        if (const auto *v = boost::get<AST::var_decl>(&fp._formal_param)) {
            TypeRef t = m_resolver->typeOfType(v->_type);
            const bool byRef = fp._flags & AST::ParamByRef;
            for (const AST::ident &id : v->_idents) {
                ParamDecl p;
                p.name = id._ident;
                p.type = t;
                p.typeName = t.type() ? t.type()->name() : QString();
                p.byReference = byRef;
                // A structured value travels as one reference: the machine
                // copies single slots only, and both sides must agree on
                // the frame layout.
                if (!byRef && t.type() && t.type()->size() > 1)
                    p.type.setReference(true);
                fd.params.append(p);
                defaults.append(v->_initializer);
            }
        } else {
            error(fp, QStringLiteral("Params only var type supported."));
        }
    }
    ClassObj *cls = nullptr;
    if (!className.isEmpty()) {
        cls = m_symbols->findClass(className);
        if (!cls)
            error(decl, QStringLiteral("Class does not exist: ") + className);
    }
    m_resolver->currentClass = cls;
    FuncObj *f = m_symbols->declareFunction(cls, fd, definition._isForward, false, false);
    if (!f) {
        error(decl, QStringLiteral("Function exists:") + fd.name);
        m_resolver->currentClass = nullptr;
        return false;
    }
    // The first declaration's defaults stand. A routine without defaults
    // takes no entry, as a call reads none either way, unless it is a
    // forward declaration, whose empty entry its body must not replace.
    const bool anyDefault =
        std::any_of(defaults.cbegin(), defaults.cend(), [](const AST::expr &e) { return e._expr.which() != 0; });
    if ((anyDefault || definition._isForward) && !m_paramDefaults.contains(f))
        m_paramDefaults.insert(f, anyDefault ? defaults : QList<AST::expr>());
    frame.function = f;
    if (definition._isForward)
        return true;
    frame.savedFunction = m_currentFunction;
    frame.savedLoops = m_loopDepth;
    m_currentFunction = f;
    m_loopDepth = 0;
    m_symbols->enterScope(f->localScope());
    if (isFunction) {
        takeFrameSlots(decl, QStringLiteral("Result"), f->typeRef().size());
        m_symbols->declareVariable(QStringLiteral("Result"), f->typeRef(), false);
    }
    for (const ParamDecl &p : f->params())
        m_symbols->declareVariable(p.name, p.type, false);
    return true;
}

void CodeGenerator::endRoutine(const RoutineFrame &frame)
{
    m_symbols->leaveScope();
    m_currentFunction = frame.savedFunction;
    m_loopDepth = frame.savedLoops;
}

DeclCode CodeGenerator::compileRoutine(const AST::proc_def &definition, PackedCode *packed)
{
    DeclCode result;
    RoutineFrame frame;
    if (!beginRoutine(definition, frame))
        return result;
    CodeBlock body;
    if (!definition._isForward) {
        const FuncObj *f = frame.function;
        body = block(definition._block._compoundst);
        DeclCode d = compileDeclList(definition._block._decl_part_list);
        // Nested routines go before this routine's entry, so each keeps
        // its own label.
        if (packed)
            packed->append(std::move(d.code));
        else
            result.code.append(std::move(d.code));
        std::vector<CodeBlock> statements;
        gatherStatements(definition._block._compoundst._sequence, statements);
        const std::string entryLabel = f->linkName().toStdString();
        if (packed) {
            // The body is its parts in order, the RET last: the entry label
            // goes on the first instruction of the first part with any.
            body.emit(RET);
            CodeBlock *entry = d.init.size() > 0 ? &d.init : nullptr;
            for (auto part = statements.begin(); !entry && part != statements.end(); ++part)
                if (part->size() > 0)
                    entry = &*part;
            (entry ? entry : &body)->instruction(0).setLabel(entryLabel);
            packed->append(std::move(d.init));
            for (CodeBlock &part : statements)
                packed->append(std::move(part));
        } else {
            // The statements' parts go straight into the body, one run of
            // the exact size, rather than first into a run of their own.
            std::size_t total = d.init.instructions.size() + 1;
            for (const CodeBlock &part : statements)
                total += part.instructions.size();
            body.instructions.reserve(total);
            body.append(std::move(d.init));
            body.appendAll(statements);
            body.emit(RET);
            body.instruction(0).setLabel(entryLabel);
        }
        endRoutine(frame);
    }
    m_resolver->currentClass = nullptr;
    if (packed)
        packed->append(std::move(body));
    else
        result.code.append(std::move(body));
    return result;
}

void CodeGenerator::openRoutine(const AST::proc_def &definition, OpenRoutine &routine)
{
    openProgramBlock();
    const bool refused = routineOpen() && !openedRoutine().frame.function;
    routine.outer = m_parts->routine;
    m_parts->routine = &routine;
    if (!refused)
        beginRoutine(definition, routine.frame);
}

void CodeGenerator::placeEntry(OpenRoutine &routine, CodeBlock &code)
{
    if (routine.entryPlaced || code.size() == 0)
        return;
    code.instruction(0).setLabel(routine.frame.function->linkName().toStdString());
    routine.entryPlaced = true;
}

void CodeGenerator::packInit(OpenRoutine &routine)
{
    if (routine.init.size() == 0)
        return;
    placeEntry(routine, routine.init);
    m_parts->code.append(std::move(routine.init));
    routine.init = CodeBlock();
}

void CodeGenerator::compileRoutinePart(const AST::decl_part &part)
{
    OpenRoutine &routine = openedRoutine();
    if (!routine.frame.function)
        return;
    DeclCode d = compileDeclPart(part);
    m_parts->code.append(std::move(d.code));
    routine.init.append(std::move(d.init));
}

void CodeGenerator::compileRoutineStatement(const AST::statement &statement)
{
    OpenRoutine &routine = openedRoutine();
    if (!routine.frame.function)
        return;
    packInit(routine);
    CodeBlock code = compileStatement(statement);
    placeEntry(routine, code);
    m_parts->code.append(std::move(code));
}

void CodeGenerator::closeRoutine(const AST::proc_def &definition, OpenRoutine &routine, bool failed)
{
    if (!m_parts || m_parts->routine != &routine)
        return;
    m_parts->routine = routine.outer;
    if (!routine.frame.function)
        return;
    if (failed) {
        // What the parse left unhanded is walked, as a compile of the whole
        // tree would, for the symbols it declares; its code and messages
        // are of no use after the error.
        const CompilerMessages kept = m_messages ? *m_messages : CompilerMessages();
        compileDeclList(definition._block._decl_part_list);
        std::vector<CodeBlock> statements;
        gatherStatements(definition._block._compoundst._sequence, statements);
        if (m_messages)
            *m_messages = kept;
        endRoutine(routine.frame);
        m_resolver->currentClass = nullptr;
        m_aheadStatements.reset();
        return;
    }
    packInit(routine);
    CodeBlock body = block(definition._block._compoundst);
    body.emit(RET);
    placeEntry(routine, body);
    endRoutine(routine.frame);
    m_resolver->currentClass = nullptr;
    m_parts->code.append(std::move(body));
}
