/*
 * Defines the unit node; its parts are copied and moved with it, but none of them can be
 * serialized.
 */
#include "script/frontend/ast/unit.h"

#include <stdexcept>

namespace AST {

unit::unit() = default;

unit::unit(const SourcePos &pos) : _node(pos) {}

unit::unit(const unit &other) = default;

unit &unit::operator=(const unit &other) = default;

unit::unit(unit &&other) = default;

unit &unit::operator=(unit &&other) = default;

unit::~unit() = default;

void unit::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // Thrown even for an empty unit, since no field is looked at first.
    throw std::runtime_error("unit not defined");
}

} // namespace AST
