/*
 * Saves and loads a loop as two nested nodes, its condition and its body.
 */
#include "script/frontend/ast/repeatst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

repeatst::repeatst() = default;

repeatst::repeatst(const SourcePos &pos) : _node(pos) {}

repeatst::repeatst(const repeatst &other) = default;

repeatst &repeatst::operator=(const repeatst &other) = default;

repeatst::repeatst(repeatst &&other) = default;

repeatst &repeatst::operator=(repeatst &&other) = default;

repeatst::~repeatst() = default;

void repeatst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The condition is stored before the body, the reverse of the source order; the keys tell them
    // apart, not their position.
    serialNode(tree, "_expr", _expr, flags);
    serialNode(tree, "_sequence", _sequence, flags);
}

} // namespace AST
