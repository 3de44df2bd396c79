/*
 * Copies, moves and serializes a node that has no fields of its own.
 */
#include "script/frontend/ast/deref_expr.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

deref_expr::deref_expr() = default;

deref_expr::deref_expr(const SourcePos &pos) : _node(pos) {}

deref_expr::deref_expr(const deref_expr &other) = default;

deref_expr &deref_expr::operator=(const deref_expr &other) = default;

deref_expr::deref_expr(deref_expr &&other) = default;

deref_expr &deref_expr::operator=(deref_expr &&other) = default;

deref_expr::~deref_expr() = default;

void deref_expr::serialize(DataTree &tree, int flags)
{
    // The base call is the entire saved form: the flag word and, if asked for, the line and
    // column.
    _node::serialize(tree, flags);
}

} // namespace AST
