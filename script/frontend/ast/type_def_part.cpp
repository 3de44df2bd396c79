/*
 * Defines the node for a TYPE section, whose list of definitions is serialized after the base
 * node.
 */
#include "script/frontend/ast/type_def_part.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

type_def_part::type_def_part() = default;

type_def_part::type_def_part(const SourcePos &pos) : _node(pos) {}

// QList shares its storage on copy, so the definitions are duplicated only once one of the two
// lists is changed.
type_def_part::type_def_part(const type_def_part &other) = default;

type_def_part &type_def_part::operator=(const type_def_part &other) = default;

type_def_part::type_def_part(type_def_part &&other) = default;

type_def_part &type_def_part::operator=(type_def_part &&other) = default;

type_def_part::~type_def_part() = default;

void type_def_part::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialList(tree, "_type_defs", _type_defs, flags);
}

} // namespace AST
