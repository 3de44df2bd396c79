/*
 * Defines a node without fields of its own, so copying and moving concern only the _node part.
 */
#include "script/frontend/ast/unit_spec.h"

#include <stdexcept>

namespace AST {

unit_spec::unit_spec() = default;

unit_spec::unit_spec(const SourcePos &pos) : _node(pos) {}

unit_spec::unit_spec(const unit_spec &other) = default;

unit_spec &unit_spec::operator=(const unit_spec &other) = default;

unit_spec::unit_spec(unit_spec &&other) = default;

unit_spec &unit_spec::operator=(unit_spec &&other) = default;

unit_spec::~unit_spec() = default;

// Throws without calling _node::serialize, so not even the base data reaches tree.
void unit_spec::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    throw std::runtime_error("unit_spec not defined");
}

} // namespace AST
