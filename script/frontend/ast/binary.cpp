/*
 * Saves or loads a binary operation: both operands as nested nodes, then the operator code as a
 * number.
 */
#include "script/frontend/ast/binary.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

binary::binary() = default;

binary::binary(const SourcePos &pos) : _node(pos) {}

binary::binary(const binary &other) = default;

binary &binary::operator=(const binary &other) = default;

binary::binary(binary &&other) = default;

binary &binary::operator=(binary &&other) = default;

binary::~binary() = default;

void binary::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // For a - b - c the outer node's _left holds a - b and its _right holds c; outer and inner
    // node both have _op 1 (BinMinus).
    serialNode(tree, "_left", _left, flags);
    serialNode(tree, "_right", _right, flags);
    serialInt(tree, "_op", _op, flags);
}

} // namespace AST
