/*
 * Defines the unary operation node, with defaulted copies and moves and a serialize for operand
 * and operator.
 */
#include "script/frontend/ast/unary.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

unary::unary() = default;

unary::unary(const SourcePos &pos) : _node(pos) {}

unary::unary(const unary &other) = default;

unary &unary::operator=(const unary &other) = default;

unary::unary(unary &&other) = default;

unary &unary::operator=(unary &&other) = default;

unary::~unary() = default;

void unary::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_expr", _expr, flags);
    // Stored as a plain number, so renumbering the operator codes would change what saved trees
    // mean.
    serialInt(tree, "_op", _op, flags);
}

} // namespace AST
