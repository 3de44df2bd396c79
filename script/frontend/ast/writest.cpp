/*
 * Defines the node that serves both WRITE and WRITELN; serialize takes the base, the flag and then
 * the arguments.
 */
#include "script/frontend/ast/writest.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

writest::writest() = default;

writest::writest(const SourcePos &pos) : _node(pos) {}

writest::writest(const writest &other) = default;

writest &writest::operator=(const writest &other) = default;

writest::writest(writest &&other) = default;

writest &writest::operator=(writest &&other) = default;

writest::~writest() = default;

void writest::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The stored flag is what keeps the two statements apart, as their argument lists have the
    // same form.
    serialBool(tree, "_isLn", _isLn, flags);
    serialNode(tree, "_write_list", _write_list, flags);
}

} // namespace AST
