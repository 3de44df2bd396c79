/*
 * Defines the node for a declaration in which a list of names shares one type and one initializer.
 */
#include "script/frontend/ast/var_decl.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

var_decl::var_decl() = default;

var_decl::var_decl(const SourcePos &pos) : _node(pos) {}

var_decl::var_decl(const var_decl &other) = default;

var_decl &var_decl::operator=(const var_decl &other) = default;

var_decl::var_decl(var_decl &&other) = default;

var_decl &var_decl::operator=(var_decl &&other) = default;

var_decl::~var_decl() = default;

// Copies and moves carry _annotation along, but it is left out here, so it is lost when a
// declaration is rebuilt from a tree.
void var_decl::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialList(tree, "_idents", _idents, flags);
    serialNode(tree, "_type", _type, flags);
    serialNode(tree, "_initializer", _initializer, flags);
}

} // namespace AST
