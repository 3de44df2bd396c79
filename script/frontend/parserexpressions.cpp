// The expression productions, from the loosest binding level down to the
// primaries, and the single assignment.
#include "script/frontend/parser.h"

#include "script/frontend/parserlimits.h"
#include "script/frontend/parsernest.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/tokenkind.h"

#include <algorithm>

namespace PascalLike {

// One left-associative level: each operator makes the expression so far the
// left operand of a new binary. All binaries of the chain carry the position
// of its first operand.
//
// The depth bound: after n operators the first operand lies n levels below
// the chain's top, operand i (from 1) n - i + 1 levels. worst keeps the
// deepest level any operand reached, less the levels it has still to sink
// by, so worst + n is the deepest level of the chain built so far.
void Parser::chain(AST::expr &e, Set ops, TermFn term, OpFn op)
{
    const SourcePos first = pos();
    // m_deepest is borrowed to measure one operand at a time. The caller's value is kept here and
    // merged back at the end.
    const int outerDeepest = m_deepest;
    m_deepest = m_depth;
    (this->*term)(e);
    int worst = m_deepest;
    int count = 0;
    while (StartOf(ops)) {
        const int code = (this->*op)();
        AST::expr right;
        m_deepest = m_depth;
        (this->*term)(right);
        // The right operand sits one level below its new binary, hence + 1; count + 1 is taken off
        // because the chain length is added back later. Say the first right operand reaches level
        // 9: worst becomes 9 + 1 - 1 = 9, and after three operators that operand lies at 9 + 3 =
        // 12.
        worst = std::max(worst, m_deepest + 1 - (count + 1));
        // Tested before the node is built, so the tree never passes the bound. With plain operands
        // at level 5, 1995 operators fit and the next one abandons the parse; e then keeps the
        // chain built so far.
        if (worst + count + 1 > ParserLimits::maxDepth) {
            abandon(QStringLiteral("operator chain too long"));
            break;
        }
        ++count;
        AST::expr whole(first);
        AST::binary &b = placeNode<AST::binary>(whole._expr, first);
        b._op = code;
        // The old chain moves under the new node before e is replaced, so "a - b - c" becomes (a -
        // b) - c.
        b._left = std::move(e);
        b._right = std::move(right);
        e = std::move(whole);
    }
    m_deepest = std::max(outerDeepest, worst + count);
}

// Entry to all binding levels, and the one place among them that counts nesting: a parenthesised
// operand, an index or an argument comes back through here. Comparison binds loosest, so "a = b
// and c" is read as a = (b and c).
void Parser::Expr(AST::expr &e)
{
    Nest nest(*this);
    if (!nest)
        return;
    chain(e, RelOps, &Parser::AddExpr, &Parser::RelOp);
}

void Parser::AddExpr(AST::expr &e)
{
    chain(e, AddOps, &Parser::MulExpr, &Parser::AddOp);
}

void Parser::MulExpr(AST::expr &e)
{
    chain(e, MulOps, &Parser::ShiftExpr, &Parser::MulOp);
}

// The tightest of the binary levels: "a * b shl 2" is read as a * (b shl 2).
void Parser::ShiftExpr(AST::expr &e)
{
    chain(e, ShiftOps, &Parser::SimpleExpr, &Parser::BinaryOp);
}

// chain calls this once the lookahead is in RelOps, so that set and this switch have to agree.
// Pascal and C spellings share one code. On an error nothing is consumed and 0 is returned.
int Parser::RelOp()
{
    int code = 0;
    switch (m_la->kind) {
    case Tok::GT: code = AST::BinGt; break;
    case Tok::LT: code = AST::BinLt; break;
    case Tok::GE: code = AST::BinGe; break;
    case Tok::LE: code = AST::BinLe; break;
    case Tok::EQ:
    case Tok::C_EQ: code = AST::BinEq; break;
    case Tok::NE:
    case Tok::C_NEQ: code = AST::BinNe; break;
    default:
        SynErr(177);
        return code;
    }
    Get();
    return code;
}

// Unlike the comparisons, OR, C_OR and C_ORBIN keep separate codes, so later stages can tell them
// apart.
int Parser::AddOp()
{
    int code = 0;
    switch (m_la->kind) {
    case Tok::OR: code = AST::BinOr; break;
    case Tok::XOR: code = AST::BinXor; break;
    case Tok::PLUS: code = AST::BinPlus; break;
    case Tok::MINUS: code = AST::BinMinus; break;
    case Tok::C_OR: code = AST::BinCOr; break;
    case Tok::C_ORBIN: code = AST::BinOrBits; break;
    default:
        SynErr(178);
        return code;
    }
    Get();
    return code;
}

int Parser::MulOp()
{
    int code = 0;
    switch (m_la->kind) {
    case Tok::AND: code = AST::BinAnd; break;
    case Tok::DIV: code = AST::BinDiv; break;
    case Tok::MOD:
    case Tok::C_MOD: code = AST::BinMod; break;
    case Tok::MUL: code = AST::BinMul; break;
    case Tok::DIVR: code = AST::BinDivReal; break;
    case Tok::C_AND: code = AST::BinCAnd; break;
    case Tok::C_ANDBIN: code = AST::BinAndBits; break;
    default:
        SynErr(179);
        return code;
    }
    Get();
    return code;
}

int Parser::BinaryOp()
{
    int code = 0;
    switch (m_la->kind) {
    case Tok::SHL:
    case Tok::C_SHL: code = AST::BinShl; break;
    case Tok::SHR:
    case Tok::C_SHR: code = AST::BinShr; break;
    default:
        SynErr(181);
        return code;
    }
    Get();
    return code;
}

void Parser::SimpleExpr(AST::expr &e)
{
    renew(e, pos(), e._expr.which() == 0);
    // Stands for "no prefix operator"; the test below accepts 0 as a real code.
    int op = -1;
    switch (m_la->kind) {
    case Tok::PLUS: op = AST::UnPlus; break;
    case Tok::MINUS: op = AST::UnMinus; break;
    case Tok::NOT:
    case Tok::C_NOT: op = AST::UnNot; break;
    case Tok::TILDE: op = AST::UnComplement; break;
    default:
        break;
    }
    if (op >= 0) {
        // A sign applies to one primary: "- -x" needs parentheses.
        AST::unary &u = placeNode<AST::unary>(e._expr, pos());
        u._op = op;
        Get();
        // The operand is a primary, not an expression, so the prefix binds tighter than any binary
        // operator: "-a shl 2" is (-a) shl 2.
        Primary(u._expr);
    } else if (StartOf(PrimaryStarts)) {
        Primary(e);
    } else {
        SynErr(180);
    }
}

void Parser::Primary(AST::expr &e)
{
    PrimaryExpr(placeNode<AST::primary>(e._expr, pos()));
}

void Parser::PrimaryExpr(AST::primary &p)
{
    renew(p, pos(), p._expr.which() == 0 && p._accessors.isEmpty());
    if (la(Tok::OPENPAR)) {
        Get();
        // Parentheses hold a list, so "(a, b)" is accepted as well as a single expression.
        ExprList(placeNode<AST::expr_list>(p._expr, pos()));
        Expect(Tok::CLOSEPAR);
    } else if (StartOf(InternalOps)) {
        // AND, OR and XOR can also start an operand, as in "and(a, b)". There is no clash with the
        // binary operators, which chain looks for after an operand.
        Internalexpr(placeNode<AST::internalexpr>(p._expr, pos()));
    } else if (StartOf(ConstantStarts)) {
        Constant(placeNode<AST::constant>(p._expr, pos()));
    } else if (StartOf(IdentStarts)) {
        Ident(placeNode<AST::ident>(p._expr, pos()));
        // Accessors are kept in source order: "a.b[1]" gives the name a, then the field b, then
        // the index. Of the alternatives here, the name is the one that takes them.
        while (StartOf(AccessorStarts)) {
            p._accessors.append(AST::primary_accessor());
            Primary_accessor(p._accessors.last());
        }
    } else if (la(Tok::AT_SIGN)) {
        // This production calls itself without passing through Expr, so it has to count the
        // nesting itself.
        Nest nest(*this);
        if (!nest)
            return;
        const SourcePos at = pos();
        Get();
        // Parses the operand into the same node, so the address accessor lands after the operand's
        // own: "@a.b" is a, the field b, then address. The node takes the operand's position, the
        // accessor that of the at sign.
        PrimaryExpr(p);
        AST::primary_accessor address(at);
        address._primary_accessor = AST::address_expr(at);
        p._accessors.append(address);
    } else {
        SynErr(182);
    }
}

void Parser::Internalexpr(AST::internalexpr &n)
{
    n = AST::internalexpr(pos());
    int code = -1;
    switch (m_la->kind) {
    case Tok::LOW: code = AST::OpLow; break;
    case Tok::HIGH: code = AST::OpHigh; break;
    case Tok::INC: code = AST::OpInc; break;
    case Tok::DEC: code = AST::OpDec; break;
    case Tok::M_ADD: code = AST::OpAdd; break;
    case Tok::AND: code = AST::OpAnd; break;
    case Tok::M_CONCAT: code = AST::OpConcat; break;
    case Tok::M_EQ: code = AST::OpEq; break;
    case Tok::M_NE: code = AST::OpNe; break;
    case Tok::M_GE: code = AST::OpGe; break;
    case Tok::M_GT: code = AST::OpGt; break;
    case Tok::M_LE: code = AST::OpLe; break;
    case Tok::M_LT: code = AST::OpLt; break;
    case Tok::M_MAX: code = AST::OpMax; break;
    case Tok::M_MIN: code = AST::OpMin; break;
    case Tok::M_MUL: code = AST::OpMul; break;
    case Tok::OR: code = AST::OpOr; break;
    case Tok::XOR: code = AST::OpXor; break;
    case Tok::M_MUX: code = AST::OpMux; break;
    default:
        break;
    }
    if (code >= 0) {
        n._type = code;
        Get();
    } else {
        SynErr(183);
    }
    // The parentheses are required, and they are still parsed when the operator was not
    // recognised.
    Expect(Tok::OPENPAR);
    ExprList(n._expr_list);
    Expect(Tok::CLOSEPAR);
}

void Parser::Primary_accessor(AST::primary_accessor &a)
{
    const SourcePos at = pos();
    a = AST::primary_accessor(at);
    switch (m_la->kind) {
    case Tok::LEFT_BRACKET: {
        AST::idx_expr &x = placeNode<AST::idx_expr>(a._primary_accessor, at);
        Get();
        ExprList(x._indexes);
        Expect(Tok::RIGHT_BRACKET);
        break;
    }
    case Tok::dot: {
        AST::access_expr &x = placeNode<AST::access_expr>(a._primary_accessor, at);
        Get();
        // Read and Write are keywords here but allowed as field names, so the field goes through
        // IdentRW rather than Ident.
        IdentRW(x._field);
        break;
    }
    case Tok::CIRCUM:
        placeNode<AST::deref_expr>(a._primary_accessor, at);
        Get();
        break;
    case Tok::OPENPAR: {
        AST::call_expr &x = placeNode<AST::call_expr>(a._primary_accessor, at);
        Get();
        // "f()" gets a call accessor with no arguments, while a bare "f" gets no accessor, so the
        // tree keeps the two apart.
        if (StartOf(ExpressionStarts))
            ExprList(x._args);
        Expect(Tok::CLOSEPAR);
        break;
    }
    default:
        SynErr(184);
        break;
    }
}

void Parser::IdentRW(AST::ident &id)
{
    if (StartOf(IdentStarts)) {
        Ident(id);
        return;
    }
    id = AST::ident(pos());
    if (la(Tok::READ)) {
        Get();
        // The name is fixed, so the spelling used in the source is lost: "READ" and "read" both
        // give "Read".
        id._ident = QStringLiteral("Read");
    } else if (la(Tok::WRITE)) {
        Get();
        id._ident = QStringLiteral("Write");
    } else {
        SynErr(171);
    }
}

void Parser::Ident(AST::ident &id)
{
    // The name is set below whatever happens.
    renew(id, pos(), true);
    if (StartOf(IdentStarts))
        Get();
    else
        SynErr(172);
    id._ident = name(m_t);
}

// In the literal cases Get() comes before the conversion, because the conversion reads m_t, the
// token just consumed. A set is placed before Get() so that it carries the position of its
// bracket.
void Parser::Constant(AST::constant &c)
{
    renew(c, pos(), c._constant.which() == 0);
    switch (m_la->kind) {
    case Tok::string:
    case Tok::character: {
        QString text;
        CString(text);
        c._constant = std::move(text);
        break;
    }
    case Tok::intcon:
        Get();
        c._constant = number(m_t, 10, 0);
        break;
    case Tok::realcon:
        Get();
        c._constant = realNumber(m_t);
        break;
    case Tok::bincon:
        Get();
        c._constant = number(m_t, 2, 2);
        break;
    case Tok::octcon:
        Get();
        c._constant = number(m_t, 8, 2);
        break;
    case Tok::hexcon:
        Get();
        c._constant = number(m_t, 16, 3);
        break;
    case Tok::FALSE:
        Get();
        c._constant = false;
        break;
    case Tok::TRUE:
        Get();
        c._constant = true;
        break;
    case Tok::LEFT_BRACKET: {
        AST::set_construct &s = placeNode<AST::set_construct>(c._constant, pos());
        Get();
        ExprList(s._expr_list);
        Expect(Tok::RIGHT_BRACKET);
        break;
    }
    default:
        SynErr(173);
        break;
    }
}

// Joins adjacent string and character literals into one text, appending to what the caller passed
// in.
void Parser::CString(QString &text)
{
    if (!la(Tok::string) && !la(Tok::character)) {
        SynErr(174);
        return;
    }
    while (la(Tok::string) || la(Tok::character)) {
        Get();
        if (m_t->kind == Tok::string)
            text += tokenText(m_t, 1, false);
        else
            text += QChar(char16_t(quint64(number(m_t, 10, 1)) & 0xFFFF));
    }
}

// Reads at least one expression; a comma and a semicolon separate items equally. With namedItems
// set, an item may start with a name followed by a colon or LET, and named and plain items can be
// mixed.
void Parser::ExprList(AST::expr_list &list, bool namedItems)
{
    const SourcePos start = pos();
    list = AST::expr_list(start);
    bool firstItem = true;
    for (;;) {
        if (namedItems && namedItemAhead()) {
            AST::ident name;
            Ident(name);
            // Each named item carries the position of the list start, not its own.
            name._pos = start;
            if (la(Tok::colon) || la(Tok::LET))
                Get();
            else
                SynErr(firstItem ? 175 : 176);
            // Done before the expression is appended, so the current size is its index: "x := 1,
            // 2, y := 3" maps x to 0 and y to 2. The key is in lower case for matching, while
            // _idents keeps the source spelling.
            list._namedItems.insert(name._ident.toLower(), list._exprs.size());
            list._idents.append(name);
        }
        list._exprs.append(AST::expr());
        Expr(list._exprs.last());
        if (!la(Tok::semicol) && !la(Tok::COMMA))
            break;
        Get();
        firstItem = false;
    }
}

void Parser::Assignmentst(AST::assignmentst &a)
{
    renew(a, pos(), a._left._expr.which() == 0 && a._right._expr.which() == 0);
    // The left side is parsed as a full expression; whether it can be assigned to is not decided
    // here.
    Expr(a._left);
    Expect(Tok::LET);
    Expr(a._right);
}

} // namespace PascalLike
