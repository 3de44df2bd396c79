/*
 * Turns statement nodes of the syntax tree into code for a stack machine. compileStatement picks
 * the handler for a node, and handlers come back to it through compileSequence and compileBody for
 * nested statements, so code is built from the inside out as CodeBlocks that the caller joins.
 * Jump operands count from the jump itself, so a finished block can be placed anywhere without
 * rewriting. Break and continue emit labelled placeholder jumps, which the enclosing loop patches
 * once its body's length is known; m_loopDepth tells them whether such a loop exists.
 */
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/codegen/descof.h"
#include "script/vm/codegen/packedcode.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/vm/codegen/typebitwidth.h"
#include "script/vm/codegen/typeresolver.h"
#include "script/vm/opcode.h"

#include <boost/variant/get.hpp>

#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A default-built boost::variant holds its first alternative, so index 0 means that no statement
// was put in.
bool isEmpty(const AST::statement &s)
{
    return s._statement.which() == 0;
}

} // namespace

CodeBlock CodeGenerator::compileSequence(const AST::sequence &s)
{
    // The statements' code is gathered first, each part at its exact size,
    // and moved into one run of the exact size: growing the run statement
    // by statement would hold up to three times its size while it moves.
    std::vector<CodeBlock> parts;
    gatherStatements(s, parts);
    CodeBlock code = block(s);
    code.appendAll(parts);
    return code;
}

// Appends one block per statement, in source order. With m_releaseStatements set, each statement
// is replaced by an empty one as soon as its code exists, so the tree can be compiled only once in
// that mode.
void CodeGenerator::gatherStatements(const AST::sequence &s, std::vector<CodeBlock> &parts, bool trimmed)
{
    // Added to the present size because the new parts go behind whatever the caller's list already
    // holds.
    parts.reserve(parts.size() + static_cast<std::size_t>(s._statements.size()));
    for (int i = 0; i < s._statements.size(); ++i) {
        // Looked up anew on each pass, since the release below may detach the list; the reference
        // must not be used after that assignment.
        const AST::statement &statement = s._statements.at(i);
        parts.push_back(statement._flags & AST::StmtCompiledAhead ? takeAheadStatement(statement)
                                                                   : compileStatement(statement));
        if (trimmed)
            parts.back().instructions.shrink_to_fit();
        // The tree is the parser's, handed over as const for the walk; the
        // non-const list access detaches a list shared with a copy.
        if (m_releaseStatements)
            const_cast<AST::sequence &>(s)._statements[i] = AST::statement();
    }
}

// Fetches code that was compiled before the walk got here. The source position (block, line,
// column) is the key, so it must match the one the entry was stored under; a missing map or entry
// is reported as an undefined node and gives an empty block.
CodeBlock CodeGenerator::takeAheadStatement(const AST::statement &statement)
{
    CodeBlock code = block(statement);
    const auto key = std::make_tuple(statement._pos.block, statement._pos.line, statement._pos.column);
    // Without a map the iterator is only value-initialised, and the test below checks the map
    // first so that this iterator is never compared.
    const auto it = m_aheadStatements ? m_aheadStatements->find(key) : decltype(m_aheadStatements->end())();
    if (!m_aheadStatements || it == m_aheadStatements->end()) {
        undefinedNode();
        return code;
    }
    // The messages kept with the code are added now, which puts them among the other messages at
    // the place where the statement stands.
    if (m_messages)
        for (const CompilerMessage &m : it->second.messages)
            m_messages->add(m);
    it->second.code.unpackInto(code.instructions);
    // Each entry is taken once: the packed copy is dropped as soon as it has been unpacked, and a
    // second request for the same position would not find it.
    m_aheadStatements->erase(it);
    return code;
}

// Tries the alternatives one by one; boost::get on a pointer gives null when the variant holds
// another type. An empty statement matches none of them and ends at undefinedNode, which is why
// bodies that may be empty go through compileBody.
CodeBlock CodeGenerator::compileStatement(const AST::statement &s)
{
    const auto &v = s._statement;
    if (const auto *c = boost::get<AST::compoundst>(&v))
        return compileSequence(c->_sequence);
    if (const auto *a = boost::get<AST::assignmentst>(&v))
        return compileAssignment(*a);
    if (const auto *x = boost::get<AST::ifst>(&v))
        return compileIf(*x);
    if (const auto *x = boost::get<AST::whilest>(&v))
        return compileWhile(*x);
    if (const auto *x = boost::get<AST::repeatst>(&v))
        return compileRepeat(*x);
    if (const auto *x = boost::get<AST::forst>(&v))
        return compileFor(*x);
    if (const auto *x = boost::get<AST::switchst>(&v))
        return compileCase(*x);
    if (const auto *x = boost::get<AST::withst>(&v))
        return compileWith(*x);
    if (const auto *x = boost::get<AST::procst>(&v))
        return compileProc(*x);
    if (const auto *x = boost::get<AST::writest>(&v))
        return compileWrite(*x);
    if (const auto *x = boost::get<AST::internalfst>(&v))
        return compileInternalStatement(*x);
    // These kinds are known to the tree but have no code generation. The name is kept only for the
    // error text, and the node supplies the position.
    const AST::_node *node = nullptr;
    QString name;
    if ((node = boost::get<AST::gotost>(&v)))
        name = QStringLiteral("gotost");
    else if ((node = boost::get<AST::labelst>(&v)))
        name = QStringLiteral("labelst");
    else if ((node = boost::get<AST::tryst>(&v)))
        name = QStringLiteral("tryst");
    else if ((node = boost::get<AST::readst>(&v)))
        name = QStringLiteral("readst");
    else if ((node = boost::get<AST::strst>(&v)))
        name = QStringLiteral("strst");
    else if ((node = boost::get<AST::raisest>(&v)))
        name = QStringLiteral("raisest");
    else if ((node = boost::get<AST::inheritedst>(&v)))
        name = QStringLiteral("inheritedst");
    else if ((node = boost::get<AST::onst>(&v)))
        name = QStringLiteral("onst");
    if (node) {
        error(*node, QStringLiteral("%1 is not implemented!").arg(name));
        return block(*node);
    }
    undefinedNode();
    return CodeBlock();
}

// The body of a compound statement may be empty ("while c do ;"): that is
// no code, not a broken tree.
CodeBlock CodeGenerator::compileBody(const AST::statement &s)
{
    if (isEmpty(s))
        return block(s);
    return compileStatement(s);
}

// Emits the left side's code, then the right side's, then one MOVS that works on both, so this
// order must stay. Both sides are compiled before any check, so messages from inside either
// expression appear even if the assignment itself is rejected.
CodeBlock CodeGenerator::compileAssignment(const AST::assignmentst &node)
{
    auto left = compileTyped(node._left);
    auto right = compileTyped(node._right);
    const TypeRef &lt = left.second;
    const TypeRef &rt = right.second;
    const TypeDesc *ld = descOf(lt);
    const TypeDesc *rd = descOf(rt);
    CodeBlock code = block(node);
    if (ld->size() != rd->size()) {
        error(node, QStringLiteral("type sizes are not equal in assignment."));
        return code;
    }
    const bool ls = ld->isScalar();
    const bool rs = rd->isScalar();
    // Only a warning, because the sizes are already known to be equal here and just the bit widths
    // differ. Literals are exempt.
    if (ls && rs && !rt.isLiteral() && TypeBitWidth::width(ld->baseType()) < TypeBitWidth::width(rd->baseType()))
        warning(node, QStringLiteral("Assignment types are inconsistent"));
    if (ls != rs) {
        error(node, QStringLiteral("Assigning scalar to non-scalar and reverse is not allowed."));
        return code;
    }
    if (ld->isPointer() != rd->isPointer()) {
        error(node, QStringLiteral("Assigning pointer to non-pointer and reverse is not allowed."));
        return code;
    }
    if (lt.isConst()) {
        error(node, QStringLiteral("Assignment to constant is not allowed."));
        return code;
    }
    // The left side's run (a leaf's has room) takes the rest.
    code.instructions = std::move(left.first.instructions);
    // Room for the right side and the closing MOVS. Only the code halves of the pairs are moved
    // from, so lt, rt and the descriptors stay usable below.
    code.instructions.reserve(code.instructions.size() + right.first.instructions.size() + 1);
    code.append(std::move(right.first));
    if (!lt.isReference()) {
        error(node, QStringLiteral("Left side of assignment must be reference."));
        return code;
    }
    // The pointer check above makes both sides agree, so bits 2 and 4 never meet: a plain value
    // gives 1, a non-pointer reference on the right gives 3, and a pointer assignment gives 5.
    const int flags = 1 | ((rt.isReference() && !rd->isPointer()) ? 2 : 0) | (ld->isPointer() ? 4 : 0);
    code.emit(MOVS, flags, ld->size());
    return code;
}

// Any scalar is accepted as condition, whereas while and repeat ask for a boolean. A wrong
// condition returns before the branches are compiled, so they add no messages of their own.
CodeBlock CodeGenerator::compileIf(const AST::ifst &s)
{
    auto cond = compileTyped(s._expr);
    CodeBlock code = block(s);
    if (!descOf(cond.second)->isScalar()) {
        error(s, QStringLiteral("condition should be scalar."));
        return code;
    }
    CodeBlock t = compileBody(s._if);
    CodeBlock head = block(s._if);
    // Each piece moved in once, into room of the exact size.
    if (isEmpty(s._else)) {
        // With a branch of 4 instructions the operand is 5: one step off the FJMP itself and four
        // over the branch.
        head.emit(FJMP, t.size() + 1);
        code.instructions.reserve(cond.first.instructions.size() + 1 + t.instructions.size());
        code.append(std::move(cond.first));
        code.append(std::move(head));
        code.append(std::move(t));
        return code;
    }
    CodeBlock e = compileBody(s._else);
    // One more than without an else, to pass the JMP that closes the first branch. With 4 and 3
    // instructions, FJMP 6 lands on the first instruction of the else part and JMP 4 lands just
    // behind it.
    head.emit(FJMP, t.size() + 2);
    CodeBlock jump = block(s._else);
    jump.emit(JMP, e.size() + 1);
    code.instructions.reserve(cond.first.instructions.size() + t.instructions.size() + e.instructions.size() + 2);
    code.append(std::move(cond.first));
    code.append(std::move(head));
    code.append(std::move(t));
    code.append(std::move(jump));
    code.append(std::move(e));
    return code;
}

// The depth is raised only while the body compiles, so break and continue are accepted there and
// the outer count is back afterwards.
CodeBlock CodeGenerator::loopBody(const AST::statement &s)
{
    ++m_loopDepth;
    CodeBlock body = compileBody(s);
    --m_loopDepth;
    return body;
}

// Layout: condition, FJMP out, body, JMP back. A condition that is not boolean is reported, but
// the loop is still built, so the body's messages appear too.
CodeBlock CodeGenerator::compileWhile(const AST::whilest &s)
{
    auto cond = compileTyped(s._expr);
    if (!descOf(cond.second)->isBool())
        error(s, QStringLiteral("condition should be boolean."));
    CodeBlock body = loopBody(s._statement);
    const int n = body.size();
    const int c = cond.first.size();
    // Both offsets count from the body's first instruction. With c = 3 and n = 5 the body starts
    // at 4: break 6 leads to 10, behind the closing JMP, and continue -4 leads to 0, the
    // condition.
    body.patchBreaks(n + 1);
    body.patchContinues(-1 - c);
    CodeBlock code = block(s);
    code.instructions.reserve(static_cast<std::size_t>(c + n + 2));
    code.append(std::move(cond.first));
    code.emitUnsigned(FJMP, static_cast<std::uint32_t>(n + 2));
    code.append(std::move(body));
    // With the same numbers this JMP stands at 9, and -9 returns to the condition at 0.
    code.emit(JMP, -n - c - 1);
    return code;
}

// Layout: body, condition, FJMP back to the start, so the body runs at least once and repeats
// while the condition is false.
CodeBlock CodeGenerator::compileRepeat(const AST::repeatst &s)
{
    ++m_loopDepth;
    CodeBlock body = compileSequence(s._sequence);
    --m_loopDepth;
    auto cond = compileTyped(s._expr);
    if (!descOf(cond.second)->isBool())
        error(s, QStringLiteral("condition should be boolean."));
    const int n = body.size();
    const int c = cond.first.size();
    // The body starts at 0, so offsets equal positions. With n = 5 and c = 3, break goes to 9,
    // behind the FJMP at 8, and continue goes to 5, so that the condition is still tested.
    body.patchBreaks(n + c + 1);
    body.patchContinues(n);
    CodeBlock code = block(s);
    code.instructions.reserve(static_cast<std::size_t>(n + c + 1));
    code.append(std::move(body));
    code.append(std::move(cond.first));
    code.emit(FJMP, -n - c);
    return code;
}

// Layout: start assignment, test, FJMP out, body with the step at its end, POP, JMP back to the
// test. The end expression is part of the test and is therefore evaluated again on every pass,
// while the start expression runs once.
CodeBlock CodeGenerator::compileFor(const AST::forst &s)
{
    CodeBlock code = block(s);
    const TypeRef fromType = m_resolver->typeOf(s._fromExpr);
    if (!descOf(fromType)->isScalar()) {
        error(s, QStringLiteral("from should be scalar."));
        return code;
    }
    const TypeRef toType = m_resolver->typeOf(s._toExpr);
    if (!descOf(toType)->isScalar()) {
        error(s, QStringLiteral("to should be scalar."));
        return code;
    }
    // The start and the test as statements of their own, copies of the
    // loop's expressions: gone before the body compiles, so that nested
    // loops do not hold them all at once.
    ExprCode v;
    CodeBlock init;
    CodeBlock cond;
    {
        AST::primary control(s._ident._pos);
        control._expr = s._ident;
        AST::expr controlExpr(s._ident._pos);
        controlExpr._expr = control;
        // The control variable's own code is kept apart because the step below needs it again
        // after this scope has closed.
        v = processBlock(control);

        AST::assignmentst first(s._pos);
        first._left = controlExpr;
        first._right = s._fromExpr;
        init = compileAssignment(first);

        AST::binary test(s._pos);
        test._left = controlExpr;
        test._right = s._toExpr;
        test._op = s._downto ? AST::BinGe : AST::BinLe;
        cond = compileBinary(test);
    }

    // The control variable steps in its own type when it is a number, so
    // int64 loops pass 2^31 and real loops count; anything else steps as
    // int32.
    const TypeDesc *vt = descOf(v.type);
    const int stepType = (vt->isIntegral() || vt->isFloat()) ? vt->baseType() : SVT_INT32;
    CodeBlock inc = block(s);
    // Copied, not moved, since v is still an intact value here; the UNOP then works on what this
    // code leaves on the stack.
    inc.append(v.code);
    inc.emit(UNOP, s._downto ? 5 : 4, stepType);

    CodeBlock body = loopBody(s._statement);
    const int steps = inc.size();
    body.instructions.reserve(body.instructions.size() + inc.instructions.size());
    body.append(std::move(inc));
    const int n = body.size();
    // Taken after the step has joined the body, so n includes it. With c = 3, n = 6 and a step of
    // 2 the body starts at 4: break 8 leads to 12, behind the loop, and continue 4 leads to 8,
    // where the step begins, so a continued pass still advances the variable.
    body.patchBreaks(n + 2);
    body.patchContinues(n - steps);

    const int c = cond.size();
    code.instructions.reserve(init.instructions.size() + static_cast<std::size_t>(c + n + 3));
    code.append(std::move(init));
    code.append(std::move(cond));
    code.emitUnsigned(FJMP, static_cast<std::uint32_t>(n + 3));
    code.append(std::move(body));
    // Drops what the step leaves on the stack, once per pass. Break jumps past both the step and
    // this POP, so the stack stays level on that way out.
    code.emit(POP, 1);
    code.emit(JMP, -n - c - 2);
    return code;
}

// Each branch becomes its label tests, an FJMP to the next branch, its statement and a JMP to the
// end; the else code stands last and is reached when no label matches. The selector is compiled
// once, so its messages appear once, but its code is copied in front of each label.
CodeBlock CodeGenerator::compileCase(const AST::switchst &s)
{
    auto selector = compileTyped(s._case);
    const int size = descOf(selector.second)->size();
    CodeBlock e = compileSequence(s._else);
    // The branches wait packed until the last is compiled, when their
    // lengths give the jumps to the end: as blocks they would stand beside
    // the joined code at full size.
    PackedCode parts;
    std::vector<int> jumps; // where each branch's jump to the end stands
    for (int i = 0; i < s._case_list.size(); ++i) {
        const AST::case_list_elem &elem = s._case_list.at(i);
        CodeBlock b = compileBody(elem._statement);
        CodeBlock x = block(elem);
        bool first = true;
        for (const AST::expr &label : elem._expr_list._exprs) {
            x.append(selector.first);
            x.append(compileExpr(label));
            x.emit(CMPS, 0, size);
            // From the second label on there are two comparison results on the stack; this joins
            // them, so the FJMP finds a single value however many labels the branch has.
            if (!first)
                x.emit(BINOP, 14, 0, 0);
            first = false;
        }
        // Passes the statement and the JMP to the end that follows it, landing on the next
        // branch's tests or on the else code.
        x.emit(FJMP, b.size() + 2);
        x.append(std::move(b));
        parts.append(std::move(x));
        // As a sequence's statements (setReleaseStatements): a branch's
        // labels and statement go once its code is made.
        if (m_releaseStatements)
            const_cast<AST::switchst &>(s)._case_list[i] = AST::case_list_elem();
        // The jump to the end apart: emitted onto the branch it would grow
        // the branch's full run.
        CodeBlock jump = block(s);
        jump.emit(JMP, 0);
        parts.append(std::move(jump));
        jumps.push_back(static_cast<int>(parts.size()) - 1);
    }
    const int total = static_cast<int>(parts.size()) + e.size();
    CodeBlock code = block(s);
    code.instructions.reserve(static_cast<std::size_t>(total));
    parts.unpackInto(code.instructions);
    // Positions are indexes into the joined code, which starts at 0. With branches of 6 and 5
    // instructions the jumps stand at 6 and 12; an else of 3 makes the total 16, so they get 10
    // and 4.
    for (const int at : jumps) {
        InstructionOperands &target = code.instruction(at).operands;
        target.clear();
        target.pushInt32(total - at);
    }
    code.append(std::move(e));
    return code;
}

// The designator lies on m_withStack only while the body compiles, and nested with statements
// stack up in source order. Its code is not placed in the block here; the block holds the body's
// code alone.
CodeBlock CodeGenerator::compileWith(const AST::withst &s)
{
    m_withStack.append(processBlock(s._primary));
    CodeBlock code = compileBody(s._statement);
    m_withStack.removeLast();
    return code;
}

// A call without a result has no valid type and its code stands as it is. With a result, the value
// is popped by its full size to keep the stack level for the next statement.
CodeBlock CodeGenerator::compileProc(const AST::procst &s)
{
    const ExprCode e = processBlock(s._primary);
    CodeBlock code = block(s);
    code.append(e.code);
    // A designator that was not called leaves one reference, not a value of
    // its type's size: popping the type's size would eat the frame.
    if (boost::get<AST::ident>(&s._primary._expr) && e.type.isValid() && !e.cursor.called) {
        error(s, QStringLiteral("Procedure call expected."));
        return block(s);
    }
    if (e.type.isValid()) {
        warning(s, QStringLiteral("Function result is ignored"));
        code.emit(POP, descOf(e.type)->size());
    }
    return code;
}

// One WRITE per parameter, each directly behind the code of its value and carrying that value's
// size.
CodeBlock CodeGenerator::compileWrite(const AST::writest &s)
{
    CodeBlock code = block(s);
    const QList<AST::write_param> &params = s._write_list._write_params;
    for (int i = 0; i < params.size(); ++i) {
        const AST::write_param &p = params[i];
        if (!p._constants.isEmpty() && m_messages)
            m_messages->addInfoAt(p._pos, QStringLiteral("write attributes unsupported"));
        auto value = compileTyped(p._expr);
        code.append(std::move(value.first));
        // The second operand marks the line end on the last parameter only: three parameters with
        // _isLn set give 0, 0 and 1.
        code.emit(WRITE, descOf(value.second)->size(), (s._isLn && i == params.size() - 1) ? 1 : 0);
    }
    return code;
}

CodeBlock CodeGenerator::compileInternalStatement(const AST::internalfst &s)
{
    CodeBlock code = block(s);
    switch (s._type) {
    case AST::StmtBreak:
    case AST::StmtContinue:
        // An exit no loop resolves would stay a jump to itself.
        if (m_loopDepth == 0) {
            error(s, s._type == AST::StmtBreak ? QStringLiteral("BREAK outside a loop.")
                                               : QStringLiteral("CONTINUE outside a loop."));
            return code;
        }
        // The operand is a placeholder. The label lets patchBreaks or patchContinues of the
        // enclosing loop find the jump, and an inner loop patches its body before that body
        // becomes part of the outer one.
        code.emit(JMP, 0).setLabel(s._type == AST::StmtBreak ? "__break" : "__continue");
        break;
    case AST::StmtExit:
        code.emit(RET);
        break;
    default:
        break;
    }
    return code;
}
