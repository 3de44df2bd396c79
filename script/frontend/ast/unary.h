#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"

namespace AST {

// A unary operation; _op holds a UnaryOp code.
struct unary : _node
{
    int _op = 0;
    expr _expr;

    unary();
    explicit unary(const SourcePos &pos);
    unary(const unary &other);
    unary(unary &&other);
    unary &operator=(const unary &other);
    unary &operator=(unary &&other);
    ~unary() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
