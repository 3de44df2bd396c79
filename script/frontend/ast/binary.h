#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"

namespace AST {

// A binary operation; _op holds a BinaryOp code. A chain of one precedence level nests through _left.
struct binary : _node
{
    expr _left;
    expr _right;
    int _op = 0;

    binary();
    explicit binary(const SourcePos &pos);
    binary(const binary &other);
    binary(binary &&other);
    binary &operator=(const binary &other);
    binary &operator=(binary &&other);
    ~binary() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
