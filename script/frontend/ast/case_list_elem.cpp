/*
 * Saves or loads a CASE branch: its list of expressions, then the one statement they lead to.
 */
#include "script/frontend/ast/case_list_elem.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

case_list_elem::case_list_elem() = default;

case_list_elem::case_list_elem(const SourcePos &pos) : _node(pos) {}

case_list_elem::case_list_elem(const case_list_elem &other) = default;

case_list_elem &case_list_elem::operator=(const case_list_elem &other) = default;

// The move has to be declared because the class declares its destructor, and C++ then generates no
// move; moving a branch would fall back to copying.
case_list_elem::case_list_elem(case_list_elem &&other) = default;

case_list_elem &case_list_elem::operator=(case_list_elem &&other) = default;

case_list_elem::~case_list_elem() = default;

void case_list_elem::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_expr_list", _expr_list, flags);
    serialNode(tree, "_statement", _statement, flags);
}

} // namespace AST
