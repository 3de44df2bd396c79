/*
 * Holds a whole loop by value, body included.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/statement.h"

namespace AST {

// A FOR loop.
struct forst : _node
{
    ident _ident;
    bool _downto = false;
    expr _fromExpr;
    expr _toExpr;
    // Being a value member, it needs the complete statement type here, so statement in turn can
    // hold a forst only through some indirection.
    statement _statement;

    forst();
    explicit forst(const SourcePos &pos);
    forst(const forst &other);
    forst(forst &&other);
    forst &operator=(const forst &other);
    forst &operator=(forst &&other);
    ~forst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
