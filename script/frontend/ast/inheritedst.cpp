/*
 * Gives inheritedst member-wise copying and moving, but makes any attempt to serialize it fail.
 */
#include "script/frontend/ast/inheritedst.h"

#include <stdexcept>

namespace AST {

inheritedst::inheritedst() = default;

inheritedst::inheritedst(const SourcePos &pos) : _node(pos) {}

inheritedst::inheritedst(const inheritedst &other) = default;

inheritedst &inheritedst::operator=(const inheritedst &other) = default;

inheritedst::inheritedst(inheritedst &&other) = default;

inheritedst &inheritedst::operator=(inheritedst &&other) = default;

inheritedst::~inheritedst() = default;

void inheritedst::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // Saving and loading both end here, because SerialSave is never looked at; the message names
    // the node type that stopped the walk.
    throw std::runtime_error("inheritedst not defined");
}

} // namespace AST
