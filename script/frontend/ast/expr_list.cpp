/*
 * Copies, moves and serializes an expression list together with the names of its named items.
 */
#include "script/frontend/ast/expr_list.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

expr_list::expr_list() = default;

expr_list::expr_list(const SourcePos &pos) : _node(pos) {}

expr_list::expr_list(const expr_list &other) = default;

expr_list &expr_list::operator=(const expr_list &other) = default;

expr_list::expr_list(expr_list &&other) = default;

expr_list &expr_list::operator=(expr_list &&other) = default;

expr_list::~expr_list() = default;

void expr_list::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Only these two lists are passed on; _namedItems is not, so a loaded list does not get its
    // name-to-index map from here.
    serialList(tree, "_exprs", _exprs, flags);
    serialList(tree, "_idents", _idents, flags);
}

} // namespace AST
