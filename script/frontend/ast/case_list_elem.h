/*
 * Declares the node for one CASE branch, joining a list of expressions to a single statement.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"
#include "script/frontend/ast/statement.h"

namespace AST {

// One branch of a CASE statement.
struct case_list_elem : _node
{
    // Values that share a branch are entries of this one list, so their statement is stored once.
    expr_list _expr_list;
    statement _statement;

    case_list_elem();
    explicit case_list_elem(const SourcePos &pos);
    case_list_elem(const case_list_elem &other);
    case_list_elem(case_list_elem &&other);
    case_list_elem &operator=(const case_list_elem &other);
    case_list_elem &operator=(case_list_elem &&other);
    ~case_list_elem() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
