/*
 * Saves or loads an array type: the list of its dimensions, then the element type.
 */
#include "script/frontend/ast/array_type.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

array_type::array_type() = default;

array_type::array_type(const SourcePos &pos) : _node(pos) {}

array_type::array_type(const array_type &other) = default;

array_type &array_type::operator=(const array_type &other) = default;

array_type::array_type(array_type &&other) = default;

array_type &array_type::operator=(array_type &&other) = default;

array_type::~array_type() = default;

void array_type::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Each dimension is one array_range entry, so an array of two dimensions has two entries here
    // and still one element type.
    serialList(tree, "_array_ranges", _array_ranges, flags);
    serialNode(tree, "_type", _type, flags);
}

} // namespace AST
