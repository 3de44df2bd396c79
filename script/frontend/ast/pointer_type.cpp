/*
 * Defines a node that can be copied and moved member by member but neither saved nor loaded.
 */
#include "script/frontend/ast/pointer_type.h"

#include <stdexcept>

namespace AST {

pointer_type::pointer_type() = default;

pointer_type::pointer_type(const SourcePos &pos) : _node(pos) {}

pointer_type::pointer_type(const pointer_type &other) = default;

pointer_type &pointer_type::operator=(const pointer_type &other) = default;

pointer_type::pointer_type(pointer_type &&other) = default;

pointer_type &pointer_type::operator=(pointer_type &&other) = default;

pointer_type::~pointer_type() = default;

void pointer_type::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // Thrown whatever the flags are and before any base field is handled, so the enclosing save or
    // load stops here unless it catches this.
    throw std::runtime_error("pointer_type not defined");
}

} // namespace AST
