#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/statement.h"

namespace AST {

// An IF statement; _else is an empty statement without an ELSE part.
struct ifst : _node
{
    expr _expr;
    statement _if;
    statement _else;

    ifst();
    explicit ifst(const SourcePos &pos);
    ifst(const ifst &other);
    ifst(ifst &&other);
    ifst &operator=(const ifst &other);
    ifst &operator=(ifst &&other);
    ~ifst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
