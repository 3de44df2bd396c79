/*
 * Copies, moves and serializes a counting loop: its variable, direction, two bounds and body.
 */
#include "script/frontend/ast/forst.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

forst::forst() = default;

forst::forst(const SourcePos &pos) : _node(pos) {}

forst::forst(const forst &other) = default;

forst &forst::operator=(const forst &other) = default;

forst::forst(forst &&other) = default;

forst &forst::operator=(forst &&other) = default;

forst::~forst() = default;

void forst::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Each field goes under its own key, so renaming a key here changes the saved form even if the
    // C++ member keeps its name.
    serialNode(tree, "_ident", _ident, flags);
    serialBool(tree, "_downto", _downto, flags);
    serialNode(tree, "_fromExpr", _fromExpr, flags);
    serialNode(tree, "_toExpr", _toExpr, flags);
    serialNode(tree, "_statement", _statement, flags);
}

} // namespace AST
