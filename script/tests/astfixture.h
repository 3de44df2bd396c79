/*
 * Builds syntax trees bottom up from plain values: small helpers make names, literals and
 * operators, and each result is moved or copied into its parent. body supplies one statement list
 * that pascalProgram and structuredText both place in a complete pascalSource. Every call returns
 * a new tree and there is no shared state, so a test may change what it gets. The shape matters to
 * the tests, which address parts, parameters and accessors by index. The functions are inline
 * because more than one test file includes them.
 */
#pragma once

// Small syntax trees for the tests, built the way the parser builds them:
// nodes at real positions, wrappers at the default position.
#include "script/frontend/ast/access_expr.h"
#include "script/frontend/ast/address_expr.h"
#include "script/frontend/ast/annotation.h"
#include "script/frontend/ast/array_range.h"
#include "script/frontend/ast/array_type.h"
#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/ast/binary.h"
#include "script/frontend/ast/block.h"
#include "script/frontend/ast/call_expr.h"
#include "script/frontend/ast/case_list_elem.h"
#include "script/frontend/ast/class_section.h"
#include "script/frontend/ast/class_type.h"
#include "script/frontend/ast/compoundst.h"
#include "script/frontend/ast/const_def.h"
#include "script/frontend/ast/const_def_part.h"
#include "script/frontend/ast/constant.h"
#include "script/frontend/ast/decl_part.h"
#include "script/frontend/ast/decl_part_list.h"
#include "script/frontend/ast/deref_expr.h"
#include "script/frontend/ast/enum_type.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/expr_list.h"
#include "script/frontend/ast/file_type.h"
#include "script/frontend/ast/formal_param.h"
#include "script/frontend/ast/forst.h"
#include "script/frontend/ast/function_type.h"
#include "script/frontend/ast/gotost.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/idx_expr.h"
#include "script/frontend/ast/ifst.h"
#include "script/frontend/ast/inheritedst.h"
#include "script/frontend/ast/internalexpr.h"
#include "script/frontend/ast/internalfst.h"
#include "script/frontend/ast/label_decl_part.h"
#include "script/frontend/ast/labelst.h"
#include "script/frontend/ast/node.h"
#include "script/frontend/ast/onst.h"
#include "script/frontend/ast/pascalsource.h"
#include "script/frontend/ast/pointer_type.h"
#include "script/frontend/ast/primary.h"
#include "script/frontend/ast/primary_accessor.h"
#include "script/frontend/ast/proc_decl.h"
#include "script/frontend/ast/proc_def.h"
#include "script/frontend/ast/procst.h"
#include "script/frontend/ast/program.h"
#include "script/frontend/ast/raisest.h"
#include "script/frontend/ast/readst.h"
#include "script/frontend/ast/repeatst.h"
#include "script/frontend/ast/sequence.h"
#include "script/frontend/ast/set_construct.h"
#include "script/frontend/ast/set_type.h"
#include "script/frontend/ast/simple_type.h"
#include "script/frontend/ast/statement.h"
#include "script/frontend/ast/stprogram.h"
#include "script/frontend/ast/strst.h"
#include "script/frontend/ast/subrange_type.h"
#include "script/frontend/ast/switchst.h"
#include "script/frontend/ast/tryst.h"
#include "script/frontend/ast/type.h"
#include "script/frontend/ast/type_def.h"
#include "script/frontend/ast/type_def_part.h"
#include "script/frontend/ast/unary.h"
#include "script/frontend/ast/unit.h"
#include "script/frontend/ast/unit_spec.h"
#include "script/frontend/ast/uses_part.h"
#include "script/frontend/ast/var_decl.h"
#include "script/frontend/ast/var_decl_part.h"
#include "script/frontend/ast/whilest.h"
#include "script/frontend/ast/withst.h"
#include "script/frontend/ast/write_list.h"
#include "script/frontend/ast/write_param.h"
#include "script/frontend/ast/writest.h"
#include "script/frontend/ast/codes.h"

namespace fixture {

using namespace AST;

// The block is 0 and the character position -1, so positions made here differ from the default one
// in block, line and column but have no character offset.
inline SourcePos at(int line, int column) { return SourcePos(0, line, column, -1); }

inline ident name(const char *text, int line = 1, int column = 1)
{
    ident result(at(line, column));
    result._ident = QString::fromUtf8(text);
    return result;
}

// The wrapper takes the position of the primary, which is read before the primary is moved from.
inline expr wrap(primary p)
{
    expr result(p._pos);
    result._expr = std::move(p);
    return result;
}

// The parameter is a qint64 so that the constant holds its integer alternative whatever literal
// the caller writes. The constant, the primary and the outer expr all get the same position.
inline expr number(qint64 value, int line = 1, int column = 1)
{
    constant c(at(line, column));
    c._constant = value;
    primary p(at(line, column));
    p._expr = c;
    return wrap(std::move(p));
}

inline expr text(const char *value)
{
    constant c(at(2, 2));
    c._constant = QString::fromUtf8(value);
    primary p(at(2, 2));
    p._expr = c;
    return wrap(std::move(p));
}

inline expr variable(const char *text, int line = 1, int column = 1)
{
    primary p(at(line, column));
    p._expr = name(text, line, column);
    return wrap(std::move(p));
}

// An operation starts where its left operand starts, so a + 1 + b has both of its operations at
// the position of a. That position is copied before left is moved into the node, and the order
// should stay that way.
inline expr binaryOf(expr left, int op, expr right)
{
    binary b(left._pos);
    b._op = op;
    b._left = std::move(left);
    b._right = std::move(right);
    expr result(b._pos);
    result._expr = std::move(b);
    return result;
}

inline expr sum(expr left, expr right) { return binaryOf(std::move(left), BinPlus, std::move(right)); }

inline expr negated(expr operand)
{
    unary u(operand._pos);
    u._op = UnMinus;
    u._expr = std::move(operand);
    u._expr._pos = SourcePos();
    expr result(u._pos);
    result._expr = std::move(u);
    return result;
}

// The wrapper keeps the default position, so the position of a statement is found in the
// alternative it holds. Any statement class can be passed directly, since it converts to the
// variant.
inline statement stmt(statement::variant_type alternative)
{
    statement result;
    result._statement = std::move(alternative);
    return result;
}

inline type named(const char *typeName)
{
    simple_type simple(at(1, 1));
    simple._ident = name(typeName);
    type result(at(1, 1));
    result._type = simple;
    return result;
}

// f(1, 2)[i].field with an address-of and dereference would be five kinds;
// this one holds a call, an index and a field access.
inline primary callWithIndexAndField()
{
    // The accessors are kept apart from the base name f and apply from first to last: the call,
    // then the index on its result, then the field.
    primary p(at(4, 1));
    p._expr = name("f", 4, 1);
    call_expr call(at(4, 2));
    call._args._exprs.append(number(1, 4, 3));
    call._args._exprs.append(number(2, 4, 6));
    idx_expr index(at(4, 7));
    index._indexes._exprs.append(variable("i", 4, 8));
    access_expr access(at(4, 10));
    access._field = name("field", 4, 11);
    // Storing the three in an array of the variant type lets one loop wrap them. All wrappers
    // share column 2, while the call, index and field inside keep columns 2, 7 and 10.
    const primary_accessor::variant_type accessors[] = {call, index, access};
    for (const auto &a : accessors) {
        primary_accessor acc(at(4, 2));
        acc._primary_accessor = a;
        p._accessors.append(acc);
    }
    return p;
}

// Ten statements at rising lines from 10 to 23, chosen so that together they use many statement
// and expression kinds. Both whole-tree builders include them, so a change here alters both trees.
inline sequence body()
{
    sequence seq(at(10, 1));
    assignmentst assign(at(10, 1));
    assign._left = variable("x", 10, 1);
    // Precedence lives in the nesting and not in any flag: a + b * 2 is a sum whose right operand
    // is the product.
    assign._right = sum(variable("a", 10, 6), binaryOf(variable("b", 10, 10), BinMul, number(2, 10, 12)));
    seq._statements.append(stmt(assign));

    ifst branch(at(11, 1));
    branch._expr = binaryOf(variable("x", 11, 4), BinLt, number(3, 11, 8));
    gotost jump(at(11, 15));
    // The jump target is a number and goes into _iconst. The else branch of this if is not set, so
    // it is saved as an empty statement.
    jump._iconst = 10;
    branch._if = stmt(jump);
    seq._statements.append(stmt(branch));

    forst loop(at(12, 1));
    // This reads as for i from 10 down to 1, with the direction held in _downto and the bounds
    // stored as written.
    loop._ident = name("i", 12, 5);
    loop._downto = true;
    loop._fromExpr = number(10, 12, 10);
    loop._toExpr = number(1, 12, 20);
    compoundst inner(at(12, 25));
    labelst label(at(13, 1));
    label._ident = name("done", 13, 1);
    inner._sequence._statements.append(stmt(label));
    loop._statement = stmt(inner);
    seq._statements.append(stmt(loop));

    whilest wh(at(14, 1));
    // A bool constant as the condition puts that alternative of the constant variant into the
    // tree, next to the integers, the double and the texts used elsewhere.
    constant yes(at(14, 7));
    yes._constant = true;
    primary truth(at(14, 7));
    truth._expr = yes;
    wh._expr = wrap(truth);
    internalfst stop(at(14, 15));
    stop._type = StmtBreak;
    wh._statement = stmt(stop);
    seq._statements.append(stmt(wh));

    repeatst rep(at(15, 1));
    // The condition is a sign applied to a name, which places a unary node in a statement.
    rep._expr = negated(variable("ok", 16, 7));
    internalfst next(at(15, 8));
    next._type = StmtContinue;
    rep._sequence._statements.append(stmt(next));
    seq._statements.append(stmt(rep));

    switchst sw(at(17, 1));
    sw._case = variable("x", 17, 6);
    // The element keeps the default position, though its labels 1 and 2 and its statement have
    // real ones. Two labels make the expression list longer than one entry.
    case_list_elem elem;
    elem._expr_list._exprs.append(number(1, 18, 1));
    elem._expr_list._exprs.append(number(2, 18, 4));
    elem._statement = stmt(internalfst(at(18, 7)));
    sw._case_list.append(elem);
    sw._else._statements.append(stmt(gotost(at(19, 6))));
    seq._statements.append(stmt(sw));

    procst call(at(20, 1));
    call._primary = callWithIndexAndField();
    seq._statements.append(stmt(call));

    primary pointer(at(21, 1));
    pointer._expr = name("p", 21, 1);
    primary_accessor deref(at(21, 2));
    // The dereference comes first and the address-of second. Together with the call, index and
    // field access above, every accessor class included here is used.
    deref._primary_accessor = deref_expr(at(21, 2));
    primary_accessor address(at(21, 3));
    address._primary_accessor = address_expr(at(21, 3));
    pointer._accessors = {deref, address};
    procst viaPointer(at(21, 1));
    viaPointer._primary = pointer;
    seq._statements.append(stmt(viaPointer));

    writest write(at(22, 1));
    write._isLn = true;
    write_param param(at(22, 9));
    // The internal function fills both lists of its argument node, expressions and idents, so
    // neither can be lost in a copy or a save without a comparison noticing.
    internalexpr high(at(22, 9));
    high._type = OpMax;
    high._expr_list = expr_list(at(22, 13));
    high._expr_list._exprs.append(number(1, 22, 14));
    high._expr_list._exprs.append(text("two"));
    high._expr_list._idents.append(name("second", 22, 13));
    primary highPrimary(at(22, 9));
    highPrimary._expr = high;
    param._expr = wrap(highPrimary);
    constant width(at(22, 30));
    // The cast names the integer alternative outright instead of leaving a plain int to be
    // converted. The second constant is a double, so the parameter's list mixes two kinds.
    width._constant = qint64(8);
    constant digits(at(22, 32));
    digits._constant = 2.5;
    param._constants = {width, digits};
    write._write_list._write_params.append(param);
    seq._statements.append(stmt(write));

    // Parentheses are a primary holding an expr_list, here with the single entry a + b, so an
    // expression list also occurs directly as an operand and not just as arguments.
    primary parens(at(23, 5));
    expr_list inside(at(23, 5));
    inside._exprs.append(sum(variable("a", 23, 6), variable("b", 23, 8)));
    parens._expr = inside;
    assignmentst grouped(at(23, 1));
    grouped._left = variable("y", 23, 1);
    grouped._right = wrap(parens);
    seq._statements.append(stmt(grouped));
    return seq;
}

inline decl_part part(decl_part::variant_type alternative)
{
    decl_part result;
    result._decl_part = std::move(alternative);
    return result;
}

inline var_decl variableDecl(const char *varName, const char *typeName, int flags)
{
    var_decl decl(at(5, 1));
    decl._flags = flags;
    decl._idents.append(name(varName, 5, 1));
    decl._type = named(typeName);
    return decl;
}

inline pascalSource pascalProgram()
{
    program prog(at(1, 1));
    prog._ident = name("Demo", 1, 9);

    const_def_part consts(at(2, 1));
    const_def limit(at(2, 7));
    limit._ident = name("Limit", 2, 7);
    limit._type = named("real");
    limit._initializer = number(100, 2, 20);
    consts._const_defs.append(limit);

    type_def_part types(at(3, 1));
    type_def arrayDef(at(3, 6));
    arrayDef._ident = name("Row", 3, 6);
    array_type arr(at(3, 12));
    array_range range(at(3, 12));
    // One range has both bounds, 1 and 10, and the other sets nothing but the high bound 4, so
    // _hasLow is seen both set explicitly and left at its default.
    range._hasLow = true;
    range._boundLow = number(1, 3, 19);
    range._boundHigh = number(10, 3, 22);
    array_range single(at(3, 12));
    single._boundHigh = number(4, 3, 26);
    arr._array_ranges = {range, single};
    arr._type = named("integer");
    type arrayType(at(3, 12));
    arrayType._type = arr;
    arrayDef._type = arrayType;
    types._type_defs.append(arrayDef);

    type_def classDef(at(4, 6));
    classDef._ident = name("Shape", 4, 6);
    class_type shape(at(4, 14));
    shape._parent = name("Base", 4, 20);
    class_section visible(at(4, 26));
    visible._var_decls.append(variableDecl("w", "integer", 0));
    class_section hidden(at(5, 3));
    // The two sections differ in flags and content: the first holds a field and has default flags,
    // the second is private and holds a method declared without a body.
    hidden._flags = VisPrivate;
    proc_def method(at(5, 11));
    method._isForward = true;
    method._proc_decl = proc_decl(at(5, 11));
    method._proc_decl._flags = ProcProcedure | ProcOverride;
    method._proc_decl._ident = name("Draw", 5, 21);
    hidden._proc_fwd_decls.append(method);
    // The braces copy both sections, so they have to be complete by now; a later change to visible
    // or hidden would not reach the class.
    shape._sections = {visible, hidden};
    shape._annotation = annotation(at(6, 1));
    shape._annotation._expr_list._exprs.append(text("note"));
    type shapeType(at(4, 14));
    shapeType._type = shape;
    classDef._type = shapeType;
    types._type_defs.append(classDef);

    var_decl_part vars(at(7, 1));
    // Two names share one declaration, one type and the initializer -1, which is a unary over the
    // number 1 and not a negative constant.
    var_decl xy = variableDecl("x", "integer", VarRetain);
    xy._idents.append(name("y", 7, 8));
    xy._initializer = negated(number(1, 7, 20));
    vars._var_decls.append(xy);

    proc_def func(at(8, 1));
    // This reference writes straight into func, so the assignment below replaces the declaration
    // inside it and the following lines fill it in. func is copied into the program further down
    // and must be finished before that.
    proc_decl &decl = func._proc_decl;
    decl = proc_decl(at(8, 1));
    decl._flags = ProcFunction | ProcOverload;
    decl._ident = name("Area", 8, 16);
    decl._class = name("Shape", 8, 10);
    decl._type = named("real");
    // The two parameters hold different alternatives: the first a variable declaration passed by
    // reference, the second a procedure declaration.
    formal_param byRef(at(8, 20));
    byRef._flags = ParamByRef;
    byRef._formal_param = variableDecl("scale", "real", 0);
    formal_param callback(at(8, 20));
    proc_decl callbackDecl(at(8, 35));
    callbackDecl._flags = ProcProcedure;
    callbackDecl._ident = name("cb", 8, 45);
    callback._formal_param = callbackDecl;
    decl._formal_params = {byRef, callback};
    func._block = block(at(9, 1));
    func._block._compoundst = compoundst(at(9, 1));
    func._block._compoundst._sequence._statements.append(stmt(internalfst(at(9, 7))));

    prog._block = block(at(2, 1));
    // The tests read the function as part 3 and expect four parts, so a new kind of declaration
    // added here would need their indexes and counts adjusted.
    prog._block._decl_part_list._parts = {part(consts), part(types), part(vars), part(func)};
    prog._block._compoundst = compoundst(at(10, 1));
    prog._block._compoundst._sequence = body();

    pascalSource source(at(1, 1));
    // prog is copied into the source, so everything must be attached to it before this line.
    source._pascal = prog;
    return source;
}

inline pascalSource structuredText()
{
    stProgram st(at(1, 1));
    // The program proper lives in _program, apart from the declaration list, and _hasProgram marks
    // it as present.
    st._hasProgram = true;
    // Counter goes into the declaration list with one input parameter, so this tree has a proc_def
    // both as a list entry and as the main program.
    proc_def fb(at(1, 1));
    fb._proc_decl = proc_decl(at(1, 1));
    fb._proc_decl._flags = ProcProcedure;
    fb._proc_decl._ident = name("Counter", 1, 16);
    formal_param input(at(2, 1));
    input._formal_param = variableDecl("reset", "bool", VarInput);
    fb._proc_decl._formal_params.append(input);
    st._decl_part_list._parts.append(part(fb));
    st._program = proc_def(at(5, 1));
    // The declaration of Main is given a name and no position, so a named node at the default
    // position gets saved as well.
    st._program._proc_decl._ident = name("Main", 5, 9);
    var_decl_part locals(at(6, 1));
    locals._var_decls.append(variableDecl("n", "int", VarConstant));
    st._program._block._decl_part_list._parts.append(part(locals));
    // The statements are the same as in the Pascal tree, though reached through a proc_def instead
    // of a program block.
    st._program._block._compoundst._sequence = body();

    pascalSource source(at(1, 1));
    source._pascal = st;
    return source;
}

} // namespace fixture
