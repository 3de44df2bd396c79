/*
 * Saves or loads a call accessor, whose only content of its own is the argument list.
 */
#include "script/frontend/ast/call_expr.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

call_expr::call_expr() = default;

call_expr::call_expr(const SourcePos &pos) : _node(pos) {}

call_expr::call_expr(const call_expr &other) = default;

call_expr &call_expr::operator=(const call_expr &other) = default;

call_expr::call_expr(call_expr &&other) = default;

call_expr &call_expr::operator=(call_expr &&other) = default;

call_expr::~call_expr() = default;

void call_expr::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Runs for a call written as "()" as well; an empty list is not skipped here.
    serialNode(tree, "_args", _args, flags);
}

} // namespace AST
