/*
 * Pairs an operation code with its arguments, both owned by the node.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"

namespace AST {

// A built-in operation; _type holds an InternalOp code.
struct internalexpr : _node
{
    // The initializer matters because the defaulted constructor and the position constructor do
    // not set this field themselves.
    int _type = 0;
    expr_list _expr_list;

    internalexpr();
    explicit internalexpr(const SourcePos &pos);
    internalexpr(const internalexpr &other);
    internalexpr(internalexpr &&other);
    internalexpr &operator=(const internalexpr &other);
    internalexpr &operator=(internalexpr &&other);
    ~internalexpr() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
