/*
 * Saves and loads a call statement, leaving all of its content to the nested primary.
 */
#include "script/frontend/ast/procst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

procst::procst() = default;

procst::procst(const SourcePos &pos) : _node(pos) {}

procst::procst(const procst &other) = default;

procst &procst::operator=(const procst &other) = default;

procst::procst(procst &&other) = default;

procst &procst::operator=(procst &&other) = default;

procst::~procst() = default;

void procst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The path from here is primary, then its _accessors list, then the variant of each accessor.
    serialNode(tree, "_primary", _primary, flags);
}

} // namespace AST
