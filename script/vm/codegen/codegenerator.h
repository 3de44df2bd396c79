#pragma once

#include "core/compiler/compilermessage.h"
#include "script/frontend/typeref.h"
#include "script/vm/codeblock.h"
#include "script/vm/codegen/codeblockprocessinterface.h"
#include "script/vm/codegen/packedcode.h"
#include "script/frontend/ast/expr.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class CompilerMessages;
class FuncObj;
class ScriptMachine;
class SymbolTable;
class TypeDesc;
class TypeResolver;
class VarObj;

namespace AST {
struct _node;
struct assignmentst;
struct binary;
struct block;
struct call_expr;
struct compoundst;
struct constant;
struct decl_part;
struct decl_part_list;
struct expr;
struct expr_list;
struct forst;
struct ident;
struct ifst;
struct internalexpr;
struct internalfst;
struct pascalSource;
struct primary;
struct proc_def;
struct procst;
struct repeatst;
struct sequence;
struct statement;
struct switchst;
struct unary;
struct var_decl;
struct whilest;
struct withst;
struct writest;
} // namespace AST

// Turns the syntax tree of one parsed text into instructions for the stack
// machine. The compile driver makes one generator per compiler, resets it
// before each compile, hands it every parsed text (compileSource) or, for a
// single expression, one assignment (compileAssignment), takes the code,
// packed as it comes, into the machine's module and links calls by the label
// texts left on the instructions ("__start", routine link names, call
// targets).
//
// The generator owns the symbol table and the type resolution; it registers
// static and external variables in the machine as it meets them. Code is
// built bottom-up from blocks whose sizes are known, so every jump is
// relative. Nothing throws: problems go to the shared message list and the
// construct yields empty or partial code. GUI thread only.
class CodeGenerator : public CodeBlockProcessInterface
{
public:
    // Option bits.
    static constexpr std::uint32_t ExternalsForbidden = 1;

    CodeGenerator(CompilerMessages *messages, ScriptMachine *machine);
    ~CodeGenerator() override;
    CodeGenerator(const CodeGenerator &) = delete;
    CodeGenerator &operator=(const CodeGenerator &) = delete;

    // Built-in types registered anew, the machine cleared, no WITH entries.
    void reset();

    // The text's code given to `out`, one instruction at a time; or
    // returned whole.
    void compileSource(const AST::pascalSource &source, InstructionSink &out);
    CodeBlock compileSource(const AST::pascalSource &source);
    // One declaration part, or one statement of the main part, of a
    // program's own block, compiled while the rest is still being parsed
    // (the parser's part sink); compileSource then takes their code ahead
    // of the block's remaining pieces.
    void compileProgramPart(const AST::decl_part &part);
    void compileProgramStatement(const AST::statement &statement);
    // A statement nested in a main part's statement still being parsed
    // (the parser's nestedStatement sink), with `loops` loops around it
    // there: its code and messages wait, packed, for the enclosing
    // statement's compile to meet it, flagged AST::StmtCompiledAhead, and
    // take them in its own order, as if compiled then.
    void compileNestedStatement(const AST::statement &statement, int loops);
    // What a routine's compile changes from its heading to its end.
    struct RoutineFrame
    {
        // Null when the heading was refused: nothing of the routine is
        // compiled then, its nested routines included.
        FuncObj *function = nullptr;
        FuncObj *savedFunction = nullptr;
        int savedLoops = 0;
    };
    // A routine open (openRoutine) while its parts and statements come:
    // the caller keeps it, on its stack, from the open to the close.
    struct OpenRoutine
    {
        RoutineFrame frame;
        // The variables' initial values wait for the end of the
        // declarations: nested routines' code goes before them.
        CodeBlock init;
        // The entry label goes on the first instruction of the body.
        bool entryPlaced = false;
        OpenRoutine *outer = nullptr;
    };
    // A routine of the program's block compiled as it is parsed (the
    // parser's routine sink): its heading declared at once, its scope
    // entered with its parameters and Result; then, until it is closed,
    // compileProgramPart and compileProgramStatement take its declaration
    // parts and statements, each compiled and packed as it comes. The close
    // adds the return, packs what waited and leaves the scope; after a
    // failed parse it only walks what is left of the tree for its symbols,
    // with no messages. The code is that of a compile of the whole routine.
    void openRoutine(const AST::proc_def &definition, OpenRoutine &routine);
    void closeRoutine(const AST::proc_def &definition, OpenRoutine &routine, bool failed);
    CodeBlock compileAssignment(const AST::assignmentst &node);
    DeclCode compile(const AST::proc_def &definition) override;
    ExprCode processBlock(const AST::primary &node) override;

    CodeBlock compileExpr(const AST::expr &e);
    CodeBlock compileExprList(const AST::expr_list &list);
    CodeBlock compileConstant(const AST::constant &c);
    CodeBlock compileUnary(const AST::unary &u);
    CodeBlock compileBinary(const AST::binary &b);
    CodeBlock compileInternal(const AST::internalexpr &e);
    bool compileCall(FuncObj *callee, const AST::call_expr &call, QString &errorText, CodeBlock &code,
                     CodeBlock &preCode);
    // A parenthesised list is replaced by its elements, recursively; any
    // other expression is a list of one.
    static AST::expr_list flattenInitializer(const AST::expr &e);

    std::uint32_t options() const { return m_options; }
    void setOptions(std::uint32_t bits) { m_options = bits; }
    void setOption(std::uint32_t bits, bool on) { m_options = on ? (m_options | bits) : (m_options & ~bits); }
    // When on, each statement's and declaration part's subtree is emptied
    // once its code is made: a long script's tree and its code are then
    // never held whole at once.
    // For a caller that does not read the tree after the compile.
    void setReleaseStatements(bool on) { m_releaseStatements = on; }
    // "__start" once a main part has been compiled, else empty.
    const std::string &entryLabel() const;
    SymbolTable *symbolTable() const { return m_symbols.get(); }
    TypeResolver *resolver() const { return m_resolver.get(); }
    ScriptMachine *machine() const { return m_machine; }
    CompilerMessages *messages() const { return m_messages; }
    FuncObj *currentFunction() const { return m_currentFunction; }

    void error(const AST::_node &node, const QString &text);
    void warning(const AST::_node &node, const QString &text);

private:
    friend class TypeResolver;

    // Compiles an expression once and gives its code with its type, so that
    // typing an operator never compiles its operands again.
    std::pair<CodeBlock, TypeRef> compileTyped(const AST::expr &e);
    std::pair<CodeBlock, TypeRef> compileTypedBinary(const AST::binary &b);
    std::pair<CodeBlock, TypeRef> compileTypedUnary(const AST::unary &u);
    CodeBlock block(const AST::_node &node) const;
    ExprCode compileDesignator(const AST::primary &node, const AST::ident &id);
    // REF, or REFEX for a static or external variable, with the collapse
    // flag set unless the variable is a pointer.
    void emitReference(CodeBlock &code, const VarObj *var) const;
    void pushDefaults(CodeBlock &code, int typeCode, int count) const;
    void pushLayout(CodeBlock &code, const TypeDesc *type) const;
    // CALL or CALLX (0, parameter slots, result slots, scope level) with the
    // callee's link name as target.
    static ScriptInstruction &emitCall(CodeBlock &code, int opcode, const FuncObj *callee);
    void undefinedNode();
    // Counts a frame variable's slots against the machine's room; false,
    // with the error given at `at`, when they do not fit.
    bool takeFrameSlots(const AST::_node &at, const QString &name, std::int64_t slots);

    void compileBlock(const AST::block &b, InstructionSink &out);
    DeclCode compileDeclList(const AST::decl_part_list &list);
    // Each part's code and initialisation appended, in source order.
    void gatherDeclParts(const AST::decl_part_list &list, std::vector<CodeBlock> &code, std::vector<CodeBlock> &init);
    void gatherDeclPart(const AST::decl_part &part, std::vector<CodeBlock> &code, std::vector<CodeBlock> &init);
    // Opens the program block's scope for the pieces compiled ahead.
    void openProgramBlock();
    DeclCode compileDeclPart(const AST::decl_part &part);
    // A routine's code, returned, or with packed given, packed there part by
    // part as it stands (its nested routines first, then its body).
    DeclCode compileRoutine(const AST::proc_def &definition, PackedCode *packed);
    // Declares the routine; with a body, enters its scope with Result and
    // the parameters declared. False, with the error given, when refused.
    bool beginRoutine(const AST::proc_def &definition, RoutineFrame &frame);
    void endRoutine(const RoutineFrame &frame);
    // Whether a routine is open, and the innermost one.
    bool routineOpen() const { return m_parts && m_parts->routine; }
    OpenRoutine &openedRoutine() { return *m_parts->routine; }
    // Puts the routine's entry label on code's first instruction if it is
    // the body's first.
    void placeEntry(OpenRoutine &routine, CodeBlock &code);
    // The initial values' code, its entry placed, packed once the
    // declarations end.
    void packInit(OpenRoutine &routine);
    // The routine's parts (compileProgramPart) and statements.
    void compileRoutinePart(const AST::decl_part &part);
    void compileRoutineStatement(const AST::statement &statement);
    DeclCode compileVarDecl(const AST::var_decl &decl);

    CodeBlock compileStatement(const AST::statement &s);
    // The statements' code.
    CodeBlock compileSequence(const AST::sequence &s);
    // Each statement's code appended; at its exact size when the parts
    // are held (trimmed), not only joined at once.
    void gatherStatements(const AST::sequence &s, std::vector<CodeBlock> &parts, bool trimmed = false);
    CodeBlock compileBody(const AST::statement &s);
    CodeBlock loopBody(const AST::statement &s);
    CodeBlock compileIf(const AST::ifst &s);
    CodeBlock compileWhile(const AST::whilest &s);
    CodeBlock compileRepeat(const AST::repeatst &s);
    CodeBlock compileFor(const AST::forst &s);
    CodeBlock compileCase(const AST::switchst &s);
    CodeBlock compileWith(const AST::withst &s);
    CodeBlock compileProc(const AST::procst &s);
    CodeBlock compileWrite(const AST::writest &s);
    CodeBlock compileInternalStatement(const AST::internalfst &s);

    QList<ExprCode> m_withStack;
    ScriptMachine *m_machine;
    bool m_isProgram = false;
    bool m_releaseStatements = false;
    // Whether entryLabel() names the main part's start: the one label it
    // ever holds, kept in a byte rather than in a string's 32.
    bool m_hasEntry = false;
    FuncObj *m_currentFunction = nullptr;
    CompilerMessages *m_messages;
    std::unique_ptr<SymbolTable> m_symbols;
    std::unique_ptr<TypeResolver> m_resolver;
    std::uint32_t m_options = 0;
    // The default expression of each parameter, by function, "self" included.
    QHash<const FuncObj *, QList<AST::expr>> m_paramDefaults;
    // The program block's pieces compiled ahead (compileProgramPart and
    // compileProgramStatement), packed until the block's join, made as the
    // block opens and given back at the join: the run has no use for their
    // room. Then whether the block's scope is open.
    struct ProgramParts
    {
        PackedCode code;
        PackedCode init;
        PackedCode statements;
        // The innermost routine open, its callers' kept by their callers.
        OpenRoutine *routine = nullptr;
    };
    std::unique_ptr<ProgramParts> m_parts;
    bool m_partsOpen = false;
    // Statements compiled ahead (compileNestedStatement), by position.
    struct AheadStatement
    {
        PackedCode code;
        QList<CompilerMessage> messages;
    };
    // Made on first use: most compiles have none.
    std::unique_ptr<std::map<std::tuple<int, int, int>, AheadStatement>> m_aheadStatements;
    CodeBlock takeAheadStatement(const AST::statement &statement);
    // Nesting depth of loops around the statement being compiled.
    int m_loopDepth = 0;
    // Value slots of the frame variables declared so far, every routine's
    // counted: all may be on the stack at once.
    std::int64_t m_frameSlots = 0;
};
