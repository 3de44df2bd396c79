/*
 * Defines the CASE node: member-wise copies and moves, and a serialize that covers the base, the
 * selector expression, the branches and the ELSE sequence.
 */
#include "script/frontend/ast/switchst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

switchst::switchst() = default;

switchst::switchst(const SourcePos &pos) : _node(pos) {}

switchst::switchst(const switchst &other) = default;

switchst &switchst::operator=(const switchst &other) = default;

switchst::switchst(switchst &&other) = default;

switchst &switchst::operator=(switchst &&other) = default;

switchst::~switchst() = default;

void switchst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_case", _case, flags);
    serialList(tree, "_case_list", _case_list, flags);
    // Not conditional: without an ELSE part the empty sequence is still passed on.
    serialNode(tree, "_else", _else, flags);
}

} // namespace AST
