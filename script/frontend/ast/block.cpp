/*
 * Saves or loads a block: the declarations first, then the statement part.
 */
#include "script/frontend/ast/block.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

block::block() = default;

block::block(const SourcePos &pos) : _node(pos) {}

block::block(const block &other) = default;

block &block::operator=(const block &other) = default;

block::block(block &&other) = default;

block &block::operator=(block &&other) = default;

block::~block() = default;

// Both parts get flags unchanged, so one call handles the whole block in the same direction and
// with the same options.
void block::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_decl_part_list", _decl_part_list, flags);
    serialNode(tree, "_compoundst", _compoundst, flags);
}

} // namespace AST
