/*
 * Saves or loads a constant definition: the name, the optional type, then the initial value.
 */
#include "script/frontend/ast/const_def.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

const_def::const_def() = default;

const_def::const_def(const SourcePos &pos) : _node(pos) {}

const_def::const_def(const const_def &other) = default;

const_def &const_def::operator=(const const_def &other) = default;

const_def::const_def(const_def &&other) = default;

const_def &const_def::operator=(const_def &&other) = default;

const_def::~const_def() = default;

void const_def::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_ident", _ident, flags);
    // Also runs when no type was written; the empty type object is passed on like a filled one.
    serialNode(tree, "_type", _type, flags);
    serialNode(tree, "_initializer", _initializer, flags);
}

} // namespace AST
