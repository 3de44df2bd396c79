/*
 * Saves and loads a routine as a nested heading, a nested block and a forward flag.
 */
#include "script/frontend/ast/proc_def.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

proc_def::proc_def() = default;

proc_def::proc_def(const SourcePos &pos) : _node(pos) {}

proc_def::proc_def(const proc_def &other) = default;

proc_def &proc_def::operator=(const proc_def &other) = default;

proc_def::proc_def(proc_def &&other) = default;

proc_def &proc_def::operator=(proc_def &&other) = default;

proc_def::~proc_def() = default;

void proc_def::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_proc_decl", _proc_decl, flags);
    // The _block key is written for a forward routine too, so test _isForward rather than the
    // presence of the key.
    serialNode(tree, "_block", _block, flags);
    // False is written as well, and loading resets the flag before reading it.
    serialBool(tree, "_isForward", _isForward, flags);
}

} // namespace AST
