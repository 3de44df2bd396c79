/*
 * Copies, moves and serializes an index accessor, whose index expressions form one nested list
 * node.
 */
#include "script/frontend/ast/idx_expr.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

idx_expr::idx_expr() = default;

idx_expr::idx_expr(const SourcePos &pos) : _node(pos) {}

idx_expr::idx_expr(const idx_expr &other) = default;

idx_expr &idx_expr::operator=(const idx_expr &other) = default;

idx_expr::idx_expr(idx_expr &&other) = default;

idx_expr &idx_expr::operator=(idx_expr &&other) = default;

idx_expr::~idx_expr() = default;

void idx_expr::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The list is a node itself, so its own position and flags are serialized along with its
    // expressions.
    serialNode(tree, "_indexes", _indexes, flags);
}

} // namespace AST
