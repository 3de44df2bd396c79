/*
 * Defines a type node that can be copied and moved but not saved or loaded.
 */
#include "script/frontend/ast/set_type.h"

#include <stdexcept>

namespace AST {

set_type::set_type() = default;

set_type::set_type(const SourcePos &pos) : _node(pos) {}

set_type::set_type(const set_type &other) = default;

set_type &set_type::operator=(const set_type &other) = default;

set_type::set_type(set_type &&other) = default;

set_type &set_type::operator=(set_type &&other) = default;

set_type::~set_type() = default;

void set_type::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // The base serialize is not called first, so the map passed in is left just as it came.
    throw std::runtime_error("set_type not defined");
}

} // namespace AST
