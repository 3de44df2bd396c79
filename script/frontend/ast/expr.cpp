#include "script/frontend/ast/expr.h"

#include "script/frontend/ast/binary.h"
#include "script/frontend/ast/primary.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"
#include "script/frontend/ast/unary.h"

#include <vector>

namespace AST {

const QStringList &expr::kindNames()
{
    static const QStringList names{QString(), QStringLiteral("primary"), QStringLiteral("unary"),
                                   QStringLiteral("binary")};
    return names;
}

expr::expr() = default;

expr::expr(const SourcePos &pos) : _node(pos) {}

// A chain of operators of one level nests through binary::_left, so the
// left spine of a long chain is copied in a loop rather than by recursion:
// each binary is copied without its left operand, which is then filled in
// on the next turn.
expr::expr(const expr &other) : _node(other)
{
    const expr *from = &other;
    expr *to = this;
    while (from->_expr.which() == 3) {
        const binary &source = boost::get<binary>(from->_expr);
        binary copy(source._pos);
        copy._flags = source._flags;
        copy._op = source._op;
        copy._right = source._right;
        static_cast<_node &>(copy._left) = source._left;
        to->_expr = std::move(copy);
        from = &source._left;
        to = &boost::get<binary>(to->_expr)._left;
    }
    to->_expr = from->_expr;
}

expr &expr::operator=(const expr &other)
{
    if (this != &other) {
        expr copy(other);
        *this = std::move(copy);
    }
    return *this;
}

expr::expr(expr &&other) noexcept : _node(other)
{
    takeVariant(_expr, other._expr);
}

expr &expr::operator=(expr &&other)
{
    if (this == &other)
        return *this;
    _node::operator=(other);
    // The old tree goes through the destructor's loop, not the variant's.
    if (_expr.which() != 0) {
        expr old;
        takeVariant(old._expr, _expr);
    }
    takeVariant(_expr, other._expr);
    return *this;
}

// Operator chains and nested unary operations are taken apart in a loop:
// operands that are operations themselves are moved out onto a work list
// before their parent dies, so no destructor below finds more than one
// level of operations under it. A primary operand dies with its parent.
expr::~expr()
{
    const int kind = _expr.which();
    if (kind != 2 && kind != 3)
        return;
    std::vector<expr> pending;
    auto take = [&pending](expr &operand) {
        const int which = operand._expr.which();
        if (which == 2 || which == 3)
            pending.push_back(std::move(operand));
    };
    auto detach = [&take](variant_type &held) {
        if (held.which() == 3) {
            binary &b = boost::get<binary>(held);
            take(b._left);
            take(b._right);
        } else if (held.which() == 2) {
            take(boost::get<unary>(held)._expr);
        }
    };
    detach(_expr);
    while (!pending.empty()) {
        variant_type held;
        takeVariant(held, pending.back()._expr);
        pending.pop_back();
        detach(held);
    }
}

void expr::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialVariant(tree, QStringLiteral("_expr"), _expr, kindNames(), flags);
}

} // namespace AST
