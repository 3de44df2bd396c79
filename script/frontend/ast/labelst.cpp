/*
 * Copies, moves and serializes a label, which is kept as an ident node.
 */
#include "script/frontend/ast/labelst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

labelst::labelst() = default;

labelst::labelst(const SourcePos &pos) : _node(pos) {}

labelst::labelst(const labelst &other) = default;

labelst &labelst::operator=(const labelst &other) = default;

labelst::labelst(labelst &&other) = default;

labelst &labelst::operator=(labelst &&other) = default;

labelst::~labelst() = default;

void labelst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The key stands for a whole ident node here, whereas ident::serialize uses the same key for
    // its text.
    serialNode(tree, "_ident", _ident, flags);
}

} // namespace AST
