/*
 * Defines the withst node, whose primary and statement are copied and moved with the base.
 */
#include "script/frontend/ast/withst.h"

#include <stdexcept>

namespace AST {

withst::withst() = default;

withst::withst(const SourcePos &pos) : _node(pos) {}

withst::withst(const withst &other) = default;

withst &withst::operator=(const withst &other) = default;

withst::withst(withst &&other) = default;

withst &withst::operator=(withst &&other) = default;

withst::~withst() = default;

void withst::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // Reached on every call, so a withst must be kept out of anything that gets serialized.
    throw std::runtime_error("withst not defined");
}

} // namespace AST
