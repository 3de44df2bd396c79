/*
 * Copies, moves and serializes a jump that refers to its target by number.
 */
#include "script/frontend/ast/gotost.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

gotost::gotost() = default;

gotost::gotost(const SourcePos &pos) : _node(pos) {}

gotost::gotost(const gotost &other) = default;

gotost &gotost::operator=(const gotost &other) = default;

gotost::gotost(gotost &&other) = default;

gotost &gotost::operator=(gotost &&other) = default;

gotost::~gotost() = default;

void gotost::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Only the number is stored; nothing here checks that a label with that number exists.
    serialInt(tree, "_iconst", _iconst, flags);
}

} // namespace AST
