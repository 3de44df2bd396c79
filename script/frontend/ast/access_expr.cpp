/*
 * Saves or loads a field accessor: the base node's part first, then the field's identifier as a
 * nested node.
 */
#include "script/frontend/ast/access_expr.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

access_expr::access_expr() = default;

access_expr::access_expr(const SourcePos &pos) : _node(pos) {}

access_expr::access_expr(const access_expr &other) = default;

access_expr &access_expr::operator=(const access_expr &other) = default;

access_expr::access_expr(access_expr &&other) = default;

access_expr &access_expr::operator=(access_expr &&other) = default;

access_expr::~access_expr() = default;

// One method serves both directions: with SerialSave set in flags the node is saved, and without
// it the node loads.
void access_expr::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_field", _field, flags);
}

} // namespace AST
