#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"

namespace AST {

// A call accessor with its arguments (empty for "()").
struct call_expr : _node
{
    expr_list _args;

    call_expr();
    explicit call_expr(const SourcePos &pos);
    call_expr(const call_expr &other);
    call_expr(call_expr &&other);
    call_expr &operator=(const call_expr &other);
    call_expr &operator=(call_expr &&other);
    ~call_expr() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
