/*
 * Copies, moves and serializes a built-in operation as a numeric code plus its argument list.
 */
#include "script/frontend/ast/internalexpr.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

internalexpr::internalexpr() = default;

internalexpr::internalexpr(const SourcePos &pos) : _node(pos) {}

internalexpr::internalexpr(const internalexpr &other) = default;

internalexpr &internalexpr::operator=(const internalexpr &other) = default;

internalexpr::internalexpr(internalexpr &&other) = default;

internalexpr &internalexpr::operator=(internalexpr &&other) = default;

internalexpr::~internalexpr() = default;

void internalexpr::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The InternalOp code is stored as a bare number, so renumbering those codes would change what
    // already saved trees mean.
    serialInt(tree, "_type", _type, flags);
    serialNode(tree, "_expr_list", _expr_list, flags);
}

} // namespace AST
