/*
 * Copies, moves and serializes a statement that consists of nothing but a numeric code.
 */
#include "script/frontend/ast/internalfst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

internalfst::internalfst() = default;

internalfst::internalfst(const SourcePos &pos) : _node(pos) {}

internalfst::internalfst(const internalfst &other) = default;

internalfst &internalfst::operator=(const internalfst &other) = default;

internalfst::internalfst(internalfst &&other) = default;

internalfst &internalfst::operator=(internalfst &&other) = default;

internalfst::~internalfst() = default;

void internalfst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Stored as a plain integer, so the InternalStatement values must stay stable for saved trees
    // to keep their meaning.
    serialInt(tree, "_type", _type, flags);
}

} // namespace AST
