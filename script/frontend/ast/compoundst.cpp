/*
 * Saves or loads a BEGIN ... END block, leaving the statements to the nested sequence node.
 */
#include "script/frontend/ast/compoundst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

compoundst::compoundst() = default;

compoundst::compoundst(const SourcePos &pos) : _node(pos) {}

compoundst::compoundst(const compoundst &other) = default;

compoundst &compoundst::operator=(const compoundst &other) = default;

compoundst::compoundst(compoundst &&other) = default;

compoundst &compoundst::operator=(compoundst &&other) = default;

compoundst::~compoundst() = default;

void compoundst::serialize(DataTree &tree, int flags)
{
    // This override replaces the base method, so without this call the base node's part would be
    // neither saved nor loaded.
    _node::serialize(tree, flags);
    serialNode(tree, "_sequence", _sequence, flags);
}

} // namespace AST
