/*
 * Gives onst member-wise copying and moving, but no way to serialize it.
 */
#include "script/frontend/ast/onst.h"

#include "script/frontend/ast/type.h"

#include <stdexcept>

namespace AST {

onst::onst() = default;

onst::onst(const SourcePos &pos) : _node(pos) {}

onst::onst(const onst &other) = default;

onst &onst::operator=(const onst &other) = default;

onst::onst(onst &&other) = default;

onst &onst::operator=(onst &&other) = default;

onst::~onst() = default;

void onst::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // The base serialize is not called first, so no half-written node is left in tree by this
    // function.
    throw std::runtime_error("onst not defined");
}

} // namespace AST
