/*
 * Declares the node that holds a loop's condition and body.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/statement.h"

namespace AST {

// A WHILE loop.
struct whilest : _node
{
    expr _expr;
    // Held by value, so statement must be complete here and can contain a whilest only through
    // some indirection.
    statement _statement;

    whilest();
    explicit whilest(const SourcePos &pos);
    whilest(const whilest &other);
    whilest(whilest &&other);
    whilest &operator=(const whilest &other);
    whilest &operator=(whilest &&other);
    ~whilest() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
