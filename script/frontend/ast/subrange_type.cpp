/*
 * Defines the subrange_type node, whose two bounds are copied and moved along with the base.
 */
#include "script/frontend/ast/subrange_type.h"

#include <stdexcept>

namespace AST {

subrange_type::subrange_type() = default;

subrange_type::subrange_type(const SourcePos &pos) : _node(pos) {}

subrange_type::subrange_type(const subrange_type &other) = default;

subrange_type &subrange_type::operator=(const subrange_type &other) = default;

subrange_type::subrange_type(subrange_type &&other) = default;

subrange_type &subrange_type::operator=(subrange_type &&other) = default;

subrange_type::~subrange_type() = default;

// The variant in type can hold this node, yet serializing it throws std::runtime_error whatever
// the flags and leaves tree as it was.
void subrange_type::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    throw std::runtime_error("subrange_type not defined");
}

} // namespace AST
