/*
 * Saves or loads a class or record type: the parent, then the sections, then the annotation.
 */
#include "script/frontend/ast/class_type.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

class_type::class_type() = default;

class_type::class_type(const SourcePos &pos) : _node(pos) {}

class_type::class_type(const class_type &other) = default;

class_type &class_type::operator=(const class_type &other) = default;

class_type::class_type(class_type &&other) = default;

class_type &class_type::operator=(class_type &&other) = default;

class_type::~class_type() = default;

void class_type::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Handled without a test, so a type with no parent still passes its ident object through here.
    serialNode(tree, "_parent", _parent, flags);
    serialList(tree, "_sections", _sections, flags);
    serialNode(tree, "_annotation", _annotation, flags);
}

} // namespace AST
