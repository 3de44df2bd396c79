/*
 * Gives enum_type member-wise copying and moving, but refuses to serialize it in either direction.
 */
#include "script/frontend/ast/enum_type.h"

#include <stdexcept>

namespace AST {

enum_type::enum_type() = default;

enum_type::enum_type(const SourcePos &pos) : _node(pos) {}

enum_type::enum_type(const enum_type &other) = default;

enum_type &enum_type::operator=(const enum_type &other) = default;

enum_type::enum_type(enum_type &&other) = default;

enum_type &enum_type::operator=(enum_type &&other) = default;

enum_type::~enum_type() = default;

void enum_type::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // Thrown before the base part is handled, so neither tree nor this node has been changed here.
    throw std::runtime_error("enum_type not defined");
}

} // namespace AST
