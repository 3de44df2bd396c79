/*
 * Saves or loads an address-of accessor, which has no fields beyond those of the base node.
 */
#include "script/frontend/ast/address_expr.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

address_expr::address_expr() = default;

address_expr::address_expr(const SourcePos &pos) : _node(pos) {}

address_expr::address_expr(const address_expr &other) = default;

address_expr &address_expr::operator=(const address_expr &other) = default;

address_expr::address_expr(address_expr &&other) = default;

address_expr &address_expr::operator=(address_expr &&other) = default;

address_expr::~address_expr() = default;

void address_expr::serialize(DataTree &tree, int flags)
{
    // The base part is the whole content, so a field added to the struct needs its own call after
    // this one.
    _node::serialize(tree, flags);
}

} // namespace AST
