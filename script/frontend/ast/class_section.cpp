/*
 * Saves or loads a class section as two lists, the variables first and then the method
 * declarations.
 */
#include "script/frontend/ast/class_section.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

class_section::class_section() = default;

class_section::class_section(const SourcePos &pos) : _node(pos) {}

class_section::class_section(const class_section &other) = default;

class_section &class_section::operator=(const class_section &other) = default;

class_section::class_section(class_section &&other) = default;

class_section &class_section::operator=(class_section &&other) = default;

class_section::~class_section() = default;

void class_section::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Variables and methods go into separate lists, so these lists do not record how the two were
    // mixed in the source.
    serialList(tree, "_var_decls", _var_decls, flags);
    serialList(tree, "_proc_fwd_decls", _proc_fwd_decls, flags);
}

} // namespace AST
