/*
 * Defines the node for one WRITE argument; serialize takes the base, the expression to write and
 * then the format values.
 */
#include "script/frontend/ast/write_param.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

write_param::write_param() = default;

write_param::write_param(const SourcePos &pos) : _node(pos) {}

write_param::write_param(const write_param &other) = default;

write_param &write_param::operator=(const write_param &other) = default;

write_param::write_param(write_param &&other) = default;

write_param &write_param::operator=(write_param &&other) = default;

write_param::~write_param() = default;

void write_param::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_expr", _expr, flags);
    // Called for an empty list too, so an argument without format values needs no special case
    // here.
    serialList(tree, "_constants", _constants, flags);
}

} // namespace AST
