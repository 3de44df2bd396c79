/*
 * Saves or loads an assignment as the base node's part and its two sides.
 */
#include "script/frontend/ast/assignmentst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

assignmentst::assignmentst() = default;

assignmentst::assignmentst(const SourcePos &pos) : _node(pos) {}

assignmentst::assignmentst(const assignmentst &other) = default;

assignmentst &assignmentst::operator=(const assignmentst &other) = default;

assignmentst::assignmentst(assignmentst &&other) = default;

assignmentst &assignmentst::operator=(assignmentst &&other) = default;

assignmentst::~assignmentst() = default;

void assignmentst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Both sides are plain expr nodes, so the keys are what tells target from value; swapping them
    // would exchange the sides of trees already saved.
    serialNode(tree, "_left", _left, flags);
    serialNode(tree, "_right", _right, flags);
}

} // namespace AST
