/*
 * Saves and loads a program as its base fields, its name and its block.
 */
#include "script/frontend/ast/program.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

program::program() = default;

program::program(const SourcePos &pos) : _node(pos) {}

program::program(const program &other) = default;

program &program::operator=(const program &other) = default;

program::program(program &&other) = default;

program &program::operator=(program &&other) = default;

program::~program() = default;

void program::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The name goes first although _block is declared first; loading looks children up by key, so
    // this order does not affect it.
    serialNode(tree, "_ident", _ident, flags);
    serialNode(tree, "_block", _block, flags);
}

} // namespace AST
