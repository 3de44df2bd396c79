/*
 * Holds the index expressions of one accessor by value.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"

namespace AST {

// An index accessor.
struct idx_expr : _node
{
    // One accessor can carry several indexes, since this is a list and not a single expr.
    expr_list _indexes;

    idx_expr();
    explicit idx_expr(const SourcePos &pos);
    idx_expr(const idx_expr &other);
    idx_expr(idx_expr &&other);
    idx_expr &operator=(const idx_expr &other);
    idx_expr &operator=(idx_expr &&other);
    ~idx_expr() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
