/*
 * Copies, moves and serializes a condition with its two branches.
 */
#include "script/frontend/ast/ifst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

ifst::ifst() = default;

ifst::ifst(const SourcePos &pos) : _node(pos) {}

ifst::ifst(const ifst &other) = default;

ifst &ifst::operator=(const ifst &other) = default;

ifst::ifst(ifst &&other) = default;

ifst &ifst::operator=(ifst &&other) = default;

ifst::~ifst() = default;

void ifst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_expr", _expr, flags);
    serialNode(tree, "_if", _if, flags);
    // Passed on unconditionally, so this function does not itself tell an empty else branch from a
    // filled one.
    serialNode(tree, "_else", _else, flags);
}

} // namespace AST
