/*
 * Defines a statement node that can be copied and moved but not saved or loaded.
 */
#include "script/frontend/ast/raisest.h"

#include <stdexcept>

namespace AST {

raisest::raisest() = default;

raisest::raisest(const SourcePos &pos) : _node(pos) {}

raisest::raisest(const raisest &other) = default;

raisest &raisest::operator=(const raisest &other) = default;

raisest::raisest(raisest &&other) = default;

raisest &raisest::operator=(raisest &&other) = default;

raisest::~raisest() = default;

void raisest::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // When a statement holding this is saved, serialVariant has already created _statement but not
    // _statement_type, so the tree is left incomplete.
    throw std::runtime_error("raisest not defined");
}

} // namespace AST
