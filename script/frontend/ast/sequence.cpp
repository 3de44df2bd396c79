/*
 * Saves and loads statements in order through one list.
 */
#include "script/frontend/ast/sequence.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

sequence::sequence() = default;

sequence::sequence(const SourcePos &pos) : _node(pos) {}

sequence::sequence(const sequence &other) = default;

sequence &sequence::operator=(const sequence &other) = default;

sequence::sequence(sequence &&other) = default;

sequence &sequence::operator=(sequence &&other) = default;

sequence::~sequence() = default;

void sequence::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // An empty statement still appends its entry, so positions survive saving. Loading adds to
    // what is there: two present and three stored give five.
    serialList(tree, "_statements", _statements, flags);
}

} // namespace AST
