/*
 * Turns expression trees into stack code together with the type of what that code leaves.
 * compileTyped is the hub: it hands primaries to processBlock and operators to the typed unary and
 * binary routines, which come back to it for their operands, so code and type are made in one
 * walk. Names go through compileDesignator, which moves a cursor along the accessors while it adds
 * the matching instructions. A type marked as a reference means that the code leaves a reference
 * instead of a value, and later steps decide from this mark whether a DEREF is needed.
 */
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/codegen/descof.h"
#include "script/vm/codegen/designatorlog.h"

#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/lowername.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"
#include "script/vm/codegen/typeresolver.h"
#include "script/vm/opcode.h"
#include "script/vm/slotstack.h"
#include "script/vm/valueoperations.h"

#include <QtGlobal>

#include <algorithm>

#include <boost/variant/get.hpp>

Q_LOGGING_CATEGORY(designatorLog, "korvex.script.designators", QtInfoMsg)

CodeBlock CodeGenerator::compileExpr(const AST::expr &e)
{
    return compileTyped(e).first;
}

CodeBlock CodeGenerator::compileExprList(const AST::expr_list &list)
{
    CodeBlock code = block(list);
    for (const AST::expr &e : list._exprs)
        code.append(compileExpr(e));
    return code;
}

std::pair<CodeBlock, TypeRef> CodeGenerator::compileTyped(const AST::expr &e)
{
    if (const auto *p = boost::get<AST::primary>(&e._expr)) {
        ExprCode r = processBlock(*p);
        return {std::move(r.code), r.type};
    }
    if (const auto *u = boost::get<AST::unary>(&e._expr))
        return compileTypedUnary(*u);
    if (const auto *b = boost::get<AST::binary>(&e._expr))
        return compileTypedBinary(*b);
    // Reached when the variant holds none of the three kinds: no code is given and the type is the
    // undefined one.
    undefinedNode();
    return {CodeBlock(), TypeRef(m_symbols->undefinedType())};
}

// Gives exactly one instruction, a push with the value as its first operand; compileTypedUnary
// relies on this when it folds a sign into a number.
CodeBlock CodeGenerator::compileConstant(const AST::constant &c)
{
    CodeBlock code = block(c);
    ScriptVariant v;
    if (const bool *b = boost::get<bool>(&c._constant))
        v = ScriptVariant(*b);
    else if (const qint64 *i = boost::get<qint64>(&c._constant))
        v.setValue(static_cast<std::int64_t>(*i), SVT_INT64);
    else if (const double *d = boost::get<double>(&c._constant))
        v.setValue(*d, SVT_FLOAT64);
    else if (const QString *s = boost::get<QString>(&c._constant))
        v.setValue(s->toStdString(), SVT_STRING);
    code.emitPushValue(v);
    return code;
}

CodeBlock CodeGenerator::compileUnary(const AST::unary &u)
{
    return compileTypedUnary(u).first;
}

// A number written directly after the sign, without accessors.
static const AST::constant *numberLiteral(const AST::expr &e)
{
    const auto *p = boost::get<AST::primary>(&e._expr);
    const auto *c = p && p->_accessors.isEmpty() ? boost::get<AST::constant>(&p->_expr) : nullptr;
    return c && (boost::get<qint64>(&c->_constant) || boost::get<double>(&c->_constant)) ? c : nullptr;
}

std::pair<CodeBlock, TypeRef> CodeGenerator::compileTypedUnary(const AST::unary &u)
{
    auto operand = compileTyped(u._expr);
    CodeBlock code = block(u);
    const TypeDesc *t = descOf(operand.second);
    int type = t->baseType();
    if (u._op == AST::UnMinus && numberLiteral(u._expr)) {
        // A negative number is one constant: the sign is applied here, by
        // the operation the UNOP would run, so the value is the same and
        // loops and case labels holding it keep their constant operands.
        ScriptVariant value = operand.first.instructions.front().operands[0];
        ValueOperations::unary(u._op, type, value);
        code.emitPushValue(value);
        return {std::move(code), operand.second};
    }
    code.append(std::move(operand.first));
    if (u._op == AST::UnComplement) {
        // A non-integral operand, such as a float, is complemented as a 64-bit integer.
        if (!t->isIntegral())
            type = SVT_INT64;
        // The complement writes through a reference: take the value first
        // so the operand itself is left alone.
        if (operand.second.isReference())
            code.emit(DEREF, 1);
    }
    code.emit(UNOP, u._op, type);
    // UNOP leaves a value, so the result keeps the operand's type but not its reference mark.
    TypeRef result = operand.second;
    result.setReference(false);
    return {std::move(code), result};
}

CodeBlock CodeGenerator::compileBinary(const AST::binary &b)
{
    return compileTypedBinary(b).first;
}

std::pair<CodeBlock, TypeRef> CodeGenerator::compileTypedBinary(const AST::binary &b)
{
    auto left = compileTyped(b._left);
    auto right = compileTyped(b._right);
    const TypeRef &lt = left.second;
    const TypeRef &rt = right.second;
    m_resolver->checkBinaryOperands(lt, rt, b);
    // This type selects the operation only; the type of the result comes from binaryType at the
    // end, which also takes the operator into account.
    const TypeRef t = m_resolver->promote(lt, rt);
    const TypeDesc *td = descOf(t);
    CodeBlock code = block(b);
    // Take the left operand's instructions over rather than copying them:
    // a long left-leaning chain would otherwise be copied once per level.
    code.instructions = std::move(left.first.instructions);
    code.instructions.reserve(code.instructions.size() + right.first.instructions.size() + 1);
    code.append(std::move(right.first));
    if (b._op == AST::BinEq || b._op == AST::BinNe) {
        // Bits 0 and 1 mark the operands that are references and bit 2 asks for inequality: <>
        // between two references gives 4 + 1 + 2 = 7, = between a reference and a literal gives 1.
        // No DEREF is needed first, and the size lets non-scalars be compared too.
        const int flags = (b._op == AST::BinNe ? 4 : 0) | (lt.isReference() ? 1 : 0) | (rt.isReference() ? 2 : 0);
        code.emit(CMPS, flags, td->size());
    } else if (!descOf(lt)->isScalar() || !descOf(rt)->isScalar()) {
        error(b, QStringLiteral("Only compare allowed for non-scalar."));
    } else {
        int op = b._op;
        // The same AND and OR serve both uses: on an integral type they become the bitwise
        // operations, on other types the logical ones.
        const bool integral = td->isIntegral();
        if (integral) {
            if (op == AST::BinAnd)
                op = AST::BinAndBits;
            else if (op == AST::BinOr)
                op = AST::BinOrBits;
            else if (op == AST::BinXor)
                op = 10;
        } else if (op == AST::BinAnd) {
            op = AST::BinCAnd;
        } else if (op == AST::BinOr) {
            op = AST::BinCOr;
        }
        const bool bitwise = op == AST::BinAndBits || op == AST::BinOrBits || op == 10;
        code.emit(BINOP, op, (bitwise && !integral) ? SVT_INT64 : td->baseType(), 0);
    }
    return {std::move(code), m_resolver->binaryType(lt, rt, b._op)};
}

// Each form of primary has its own branch. Accessors on a constant, a list or an internal
// expression are reported, yet the code without them is still made, so that the compile goes on.
ExprCode CodeGenerator::processBlock(const AST::primary &node)
{
    ExprCode result(m_symbols.get());
    result.type = TypeRef(m_symbols->undefinedType());
    result.code = block(node);
    if (const auto *c = boost::get<AST::constant>(&node._expr)) {
        if (!node._accessors.isEmpty())
            error(node, QStringLiteral("Acessors on constants not supported."));
        result.code.append(compileConstant(*c));
        result.type = m_resolver->typeOfConstant(*c);
        return result;
    }
    if (const auto *list = boost::get<AST::expr_list>(&node._expr)) {
        if (!node._accessors.isEmpty())
            error(node, QStringLiteral("Acessors on expression lists not supported."));
        // The code of every item is kept but the type is that of the last, so a parenthesised (a)
        // keeps the type and reference mark of a.
        for (const AST::expr &e : list->_exprs) {
            auto item = compileTyped(e);
            result.code.append(item.first);
            result.type = item.second;
        }
        return result;
    }
    if (const auto *internal = boost::get<AST::internalexpr>(&node._expr)) {
        if (!node._accessors.isEmpty())
            error(node, QStringLiteral("Acessors on internal statements is not supported."));
        result.code.append(compileInternal(*internal));
        result.type = m_resolver->typeOfInternal(*internal);
        return result;
    }
    if (const auto *id = boost::get<AST::ident>(&node._expr))
        return compileDesignator(node, *id);
    error(node, QStringLiteral("Internal compiler error."));
    return result;
}

namespace {

// Whether the pointer `code` leaves designates a frame variable's slots: a
// REF and moves within it, no pointer read. A variable of runThreshold
// slots or more may be held as a typed run, whose elements the fast path
// reads through their index: its indices stay so.
bool ownSlots(const CodeBlock &code)
{
    // operands[2] is the size that emitReference writes. Once an IDX or DEREF has been added the
    // answer is false, so in m[2][i][3] the 2 may be folded, but the 3, coming after the variable
    // i, is not.
    const auto &in = code.instructions;
    return !in.empty() && in.front().opcode == REF && in.front().operands.size() > 2 &&
           in.front().operands[2].toInt64() < SlotStack::runThreshold &&
           std::none_of(in.begin() + 1, in.end(), [](const ScriptInstruction &i) { return i.opcode != ADDRF; });
}

} // namespace

// Walks a name and its accessors with two blocks: p produces the current reference or value, and x
// collects the layouts of the calls met so far. The cursor follows the type in step with p, so an
// accessor that adds an instruction must also move the cursor to what that instruction leaves. The
// final code is x followed by p.
ExprCode CodeGenerator::compileDesignator(const AST::primary &node, const AST::ident &id)
{
    ExprCode failed(m_symbols.get());
    failed.type = TypeRef(m_symbols->undefinedType());
    QString name = lowerName(id._ident);
    qCDebug(designatorLog, "processBlock objectName: %s", qUtf8Printable(name));
    // A symbol keeps its name in lower case.
    if (m_currentFunction && name == m_currentFunction->name())
        name = QStringLiteral("Result");

    // The ordinary lookup runs first, with the current class and function as context; WITH entries
    // are tried only when it finds nothing, so a name it finds hides a WITH field of the same
    // name.
    AccessCursor cursor(m_symbols.get());
    cursor.setContextClass(m_resolver->currentClass);
    cursor.function = m_currentFunction;
    CodeBlock p = block(node);
    CodeBlock x = block(node);
    bool viaWith = false;
    if (!cursor.resolve(name, AccessCursor::LookupAll)) {
        // Entries are tried from the front of the list and the first match wins. Each cursor is
        // copied, since entering the member changes it and the entry must stay usable for later
        // names.
        for (const ExprCode &w : m_withStack) {
            AccessCursor c = w.cursor;
            c.enterMember();
            if (c.resolve(name, AccessCursor::LookupAll)) {
                cursor = c;
                // The entry's own code replaces p: it leads to the object, and only the field's
                // offset remains to be added.
                p = w.code;
                p.addFieldOffset(cursor.fieldOffset);
                viaWith = true;
                break;
            }
        }
        if (!viaWith) {
            error(node, QStringLiteral("Undeclared symbol: ") + id._ident + QStringLiteral("  ") + name);
            return failed;
        }
    }
    if (!viaWith) {
        VarObj *var = cursor.variable;
        if (cursor.isData() && var) {
            emitReference(p, var);
            p.addFieldOffset(cursor.fieldOffset);
        } else if (cursor.kind == AccessCursor::Method && var && m_resolver->currentClass) {
            // A method named without an object inside a method of its class
            // is called on the same object: pass "self" along.
            emitReference(p, var);
        }
    }

    bool ok = true;
    for (const AST::primary_accessor &acc : node._accessors) {
        const auto &a = acc._primary_accessor;
        if (const auto *call = boost::get<AST::call_expr>(&a)) {
            if (!cursor.isFunction()) {
                error(id, QStringLiteral("Only functions could be called."));
                ok = false;
                break;
            }
            FuncObj *callee = cursor.function;
            m_symbols->lastCall = callee;
            QString text;
            CodeBlock pre;
            // An empty text after a failure means that compileCall has already reported the error
            // itself.
            if (!compileCall(callee, *call, text, p, pre)) {
                if (!text.isEmpty())
                    error(id, text);
                ok = false;
                break;
            }
            // A later call's layout goes ahead of the earlier ones. For f().g(), x becomes g's
            // layout and then f's, while p holds f's arguments and call followed by g's, so g's
            // layout lies below everything that f's call works on.
            pre.append(std::move(x));
            x = std::move(pre);
            cursor.markCalled();
        } else if (boost::get<AST::address_expr>(&a)) {
            // Taking the address adds no instruction: p already leaves the reference, and only the
            // cursor changes.
            if (!cursor.addressOf()) {
                error(acc, QStringLiteral("Failed to get address"));
                ok = false;
                break;
            }
        } else if (boost::get<AST::deref_expr>(&a)) {
            if (!cursor.dereference()) {
                error(acc, QStringLiteral("Failed to derefernce"));
                ok = false;
                break;
            }
            p.emit(DEREF, 1);
        } else if (const auto *idx = boost::get<AST::idx_expr>(&a)) {
            // The indexes in a[i, j] are applied one after the other, just as in a[i][j], each
            // moving the cursor one level down.
            for (const AST::expr &e : idx->_indexes._exprs) {
                if (cursor.indexArray()) {
                    CodeBlock index = compileExpr(e);
                    // Asked after indexArray has moved the cursor, so this is the element's size.
                    // With 2-slot elements and a low bound of 1, index 4 lies (4 - 1) * 2 = 6
                    // slots in.
                    const std::int32_t size = descOf(cursor.currentType())->size();
                    // An index known here is a field of a variable's own
                    // slots; not through a pointer read, whose target may
                    // be smaller than its type.
                    if (ownSlots(p) && p.addConstantIndex(index, size, cursor.lowBound, cursor.highBound))
                        continue;
                    p.append(std::move(index));
                    // The high bound serves the machine's report of an index
                    // past the array.
                    p.emit(IDX, size, cursor.lowBound, static_cast<std::int32_t>(cursor.highBound));
                } else if (cursor.indexString()) {
                    p.append(compileExpr(e));
                    p.emit(IDX_ST);
                } else {
                    error(e, QStringLiteral("Only arrays and strings could be indexed."));
                    ok = false;
                    break;
                }
            }
            // The break above leaves only the index loop; this one ends the accessor walk.
            if (!ok)
                break;
        } else if (const auto *member = boost::get<AST::access_expr>(&a)) {
            if (!cursor.enterMember()) {
                error(id, QStringLiteral("Only variables or methods could accessed."));
                ok = false;
                break;
            }
            if (!cursor.resolve(member->_field._ident.toLower(), AccessCursor::LookupMember)) {
                error(acc, QStringLiteral("Invalid member: ") + member->_field._ident);
                ok = false;
                break;
            }
            p.addFieldOffset(cursor.fieldOffset);
        }
    }
    // Runs after a failed accessor too, and then offers the fields of the class reached when the
    // walk stopped. A walk that succeeds clears completionReady below, so the flag stays set after
    // one that broke off.
    if (m_symbols->completionRequested) {
        ClassObj *cls = cursor.contextClass ? cursor.contextClass : cursor.valueClass;
        if (cls) {
            m_symbols->completionNames = cls->fieldNames();
            m_symbols->completionReady = true;
        }
    }
    if (!ok)
        return failed;
    m_symbols->completionReady = false;
    // Naming a routine does not call it: a call accessor must have marked the cursor as called.
    if (cursor.isFunction() && !cursor.called) {
        error(node, QStringLiteral("Function call expression missing."));
        return failed;
    }
    ExprCode result(m_symbols.get());
    result.code = std::move(x);
    result.code.append(std::move(p));
    result.type = cursor.currentType();
    result.cursor = cursor;
    return result;
}

// The operand order is relied on elsewhere: ownSlots reads the size at index 2, and
// compileInternal sets the flag at index 3 when it moves a pointer.
void CodeGenerator::emitReference(CodeBlock &code, const VarObj *var) const
{
    const TypeDesc *t = descOf(var->typeRef());
    ScriptInstruction &in =
        code.emit((var->isStatic() || var->isExternal()) ? REFEX : REF, var->address(), var->scopeLevel(), t->size());
    in.operands.push_back(ScriptVariant(!t->isPointer()));
}

// The arguments are compiled first, because the operation's type is that of the last one; each
// case then places their code as it needs. Low and High use only the type and discard the code.
CodeBlock CodeGenerator::compileInternal(const AST::internalexpr &e)
{
    CodeBlock code = block(e);
    QList<CodeBlock> args;
    TypeRef last(m_symbols->undefinedType());
    for (const AST::expr &item : e._expr_list._exprs) {
        auto compiled = compileTyped(item);
        args.append(compiled.first);
        last = compiled.second;
    }
    const int n = args.size();
    const TypeDesc *lt = descOf(last);
    const int type = lt->baseType();
    const bool isBool = lt->isBool();
    auto all = [&]() {
        for (const CodeBlock &a : args)
            code.append(a);
    };
    // Compares neighbours and joins the results with AND: for a, b, c the code is a, b, compare,
    // b, c, compare, and. The code of each middle argument therefore appears, and runs, twice;
    // with fewer than two arguments nothing is emitted.
    auto chain = [&](auto emitCompare) {
        for (int i = 1; i < n; ++i) {
            code.append(args[i - 1]);
            code.append(args[i]);
            emitCompare();
            if (i >= 2)
                code.emit(BINOP, AST::BinCAnd, 0, 0);
        }
    };
    switch (e._type) {
    case AST::OpLow:
        code.emitPushInt64(lt->lowBound(), 1);
        break;
    case AST::OpHigh:
        code.emitPushInt64(lt->highBound(), 1);
        break;
    case AST::OpInc:
    case AST::OpDec:
        if (n == 0)
            break;
        if (lt->isPointer()) {
            // The second copy differs from the first only in its collapse flag, which
            // emitReference leaves off for pointers. ADDRF shifts this copy and MOVS stores it
            // through the first. The size test passes over instructions without that operand.
            CodeBlock moved = args.front();
            if (moved.size() > 0 && moved.instruction(0).operands.size() > 3)
                moved.instruction(0).operands.set(3, ScriptVariant(true));
            // A pointer moves by whole elements: for a 3-slot element Inc adds 3 and Dec adds -3.
            const int step = descOf(TypeRef(lt->elementType()))->size();
            code.append(args.front());
            code.append(moved);
            code.emit(ADDRF, e._type == AST::OpDec ? -step : step);
            code.emit(MOVS, 5, 1);
        } else {
            code.append(args.front());
            code.emit(UNOP, e._type == AST::OpInc ? 4 : 5, type);
            // UNOP works through the reference and leaves a value behind; dropping it keeps the
            // stack as it was before the Inc or Dec.
            code.emit(POP, 1);
        }
        break;
    // MULTO takes the operation, the value type and the count n, so all() must have put exactly n
    // arguments on the stack before it.
    case AST::OpAdd: all(); code.emit(MULTO, 0, type, n); break;
    case AST::OpMul: all(); code.emit(MULTO, 3, type, n); break;
    case AST::OpConcat: all(); code.emit(MULTO, 0, SVT_STRING, n); break;
    case AST::OpMin: all(); code.emit(MULTO, 23, type, n); break;
    case AST::OpMax: all(); code.emit(MULTO, 24, type, n); break;
    case AST::OpMux: all(); code.emit(MULTO, 25, type, n); break;
    // The type of the last argument decides between the logical operation for booleans and the
    // bitwise one.
    case AST::OpAnd: all(); code.emit(MULTO, isBool ? 12 : 6, type, n); break;
    case AST::OpOr: all(); code.emit(MULTO, isBool ? 14 : 9, type, n); break;
    case AST::OpXor: all(); code.emit(MULTO, isBool ? 15 : 10, type, n); break;
    case AST::OpEq: chain([&] { code.emit(CMPS, 0, 1, type); }); break;
    case AST::OpNe: chain([&] { code.emit(CMPS, 4, 1, type); }); break;
    case AST::OpGe: chain([&] { code.emit(BINOP, 19, type, 0); }); break;
    case AST::OpGt: chain([&] { code.emit(BINOP, 17, type, 0); }); break;
    case AST::OpLe: chain([&] { code.emit(BINOP, 18, type, 0); }); break;
    case AST::OpLt: chain([&] { code.emit(BINOP, 16, type, 0); }); break;
    default:
        error(e, QStringLiteral("Undefined internal expression type:%1").arg(e._type));
        return block(e);
    }
    return code;
}
