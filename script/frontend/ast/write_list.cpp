/*
 * Defines the node for a WRITE argument list; serialize handles the base node and then the
 * parameters.
 */
#include "script/frontend/ast/write_list.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

write_list::write_list() = default;

write_list::write_list(const SourcePos &pos) : _node(pos) {}

// The parameters sit in a QList, so a copy shares them until one side is modified.
write_list::write_list(const write_list &other) = default;

write_list &write_list::operator=(const write_list &other) = default;

write_list::write_list(write_list &&other) = default;

write_list &write_list::operator=(write_list &&other) = default;

write_list::~write_list() = default;

void write_list::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialList(tree, "_write_params", _write_params, flags);
}

} // namespace AST
