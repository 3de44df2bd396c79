/*
 * Declares a node that adds no data to _node, so its type alone carries the meaning and its
 * position and flags the rest.
 */
#pragma once

#include "script/frontend/ast/node.h"

namespace AST {

// The dereference accessor.
struct deref_expr : _node
{
    deref_expr();
    explicit deref_expr(const SourcePos &pos);
    deref_expr(const deref_expr &other);
    deref_expr(deref_expr &&other);
    deref_expr &operator=(const deref_expr &other);
    deref_expr &operator=(deref_expr &&other);
    ~deref_expr() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
