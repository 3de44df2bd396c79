/*
 * Defines the WHILE node: defaulted copies and moves, and a serialize that takes the base, the
 * loop condition and the body in that order.
 */
#include "script/frontend/ast/whilest.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

whilest::whilest() = default;

whilest::whilest(const SourcePos &pos) : _node(pos) {}

whilest::whilest(const whilest &other) = default;

whilest &whilest::operator=(const whilest &other) = default;

whilest::whilest(whilest &&other) = default;

whilest &whilest::operator=(whilest &&other) = default;

whilest::~whilest() = default;

void whilest::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_expr", _expr, flags);
    // Passed on without a check, even for a default-built body.
    serialNode(tree, "_statement", _statement, flags);
}

} // namespace AST
