/*
 * Defines the node for a VAR section; serialize handles the base node and then the list of
 * declarations.
 */
#include "script/frontend/ast/var_decl_part.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

var_decl_part::var_decl_part() = default;

var_decl_part::var_decl_part(const SourcePos &pos) : _node(pos) {}

// The copied QList shares its storage with the original, and the declarations are duplicated only
// when either list is modified.
var_decl_part::var_decl_part(const var_decl_part &other) = default;

var_decl_part &var_decl_part::operator=(const var_decl_part &other) = default;

var_decl_part::var_decl_part(var_decl_part &&other) = default;

var_decl_part &var_decl_part::operator=(var_decl_part &&other) = default;

var_decl_part::~var_decl_part() = default;

void var_decl_part::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialList(tree, "_var_decls", _var_decls, flags);
}

} // namespace AST
