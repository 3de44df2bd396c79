/*
 * Saves or loads one array dimension: the flag for a written lower bound, then both bounds.
 */
#include "script/frontend/ast/array_range.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

array_range::array_range() = default;

array_range::array_range(const SourcePos &pos) : _node(pos) {}

array_range::array_range(const array_range &other) = default;

array_range &array_range::operator=(const array_range &other) = default;

array_range::array_range(array_range &&other) = default;

array_range &array_range::operator=(array_range &&other) = default;

array_range::~array_range() = default;

void array_range::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Tells the two forms apart, since both bounds are handled either way: a single bound 10 gives
    // false with 10 in _boundHigh, while bounds 0 and 9 give true.
    serialBool(tree, "_hasLow", _hasLow, flags);
    serialNode(tree, "_boundLow", _boundLow, flags);
    serialNode(tree, "_boundHigh", _boundHigh, flags);
}

} // namespace AST
