/*
 * Saves and loads a type reference as the base fields plus one nested name.
 */
#include "script/frontend/ast/simple_type.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

simple_type::simple_type() = default;

simple_type::simple_type(const SourcePos &pos) : _node(pos) {}

simple_type::simple_type(const simple_type &other) = default;

simple_type &simple_type::operator=(const simple_type &other) = default;

simple_type::simple_type(simple_type &&other) = default;

simple_type &simple_type::operator=(simple_type &&other) = default;

simple_type::~simple_type() = default;

void simple_type::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // If _ident is missing on loading, the ident reads from an empty scratch node and the key is
    // not added to the tree.
    serialNode(tree, "_ident", _ident, flags);
}

} // namespace AST
