/*
 * Defines the node that ties a name to a type; serialize handles the base, then _ident, then
 * _type.
 */
#include "script/frontend/ast/type_def.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

type_def::type_def() = default;

type_def::type_def(const SourcePos &pos) : _node(pos) {}

type_def::type_def(const type_def &other) = default;

type_def &type_def::operator=(const type_def &other) = default;

// Goes member by member, so type's own move runs and other._type is left holding no kind.
type_def::type_def(type_def &&other) = default;

type_def &type_def::operator=(type_def &&other) = default;

type_def::~type_def() = default;

void type_def::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_ident", _ident, flags);
    serialNode(tree, "_type", _type, flags);
}

} // namespace AST
