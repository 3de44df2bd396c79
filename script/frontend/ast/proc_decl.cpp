/*
 * Saves and loads a routine heading: the base fields go into the node's own map, and the members
 * go below it under their own keys.
 */
#include "script/frontend/ast/proc_decl.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

proc_decl::proc_decl() = default;

proc_decl::proc_decl(const SourcePos &pos) : _node(pos) {}

proc_decl::proc_decl(const proc_decl &other) = default;

proc_decl &proc_decl::operator=(const proc_decl &other) = default;

proc_decl::proc_decl(proc_decl &&other) = default;

proc_decl &proc_decl::operator=(proc_decl &&other) = default;

proc_decl::~proc_decl() = default;

void proc_decl::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_ident", _ident, flags);
    // Saving writes the _class and _type keys even when those nodes hold nothing, so a present key
    // does not prove that either was given.
    serialNode(tree, "_class", _class, flags);
    serialNode(tree, "_type", _type, flags);
    serialList(tree, "_formal_params", _formal_params, flags);
}

} // namespace AST
