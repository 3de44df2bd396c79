/*
 * Declares the tree node for a field access, which adds only the field's identifier to the base
 * node.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"

namespace AST {

// A field accessor.
struct access_expr : _node
{
    // Names the field alone; the expression the accessor applies to is not stored in this struct.
    ident _field;

    access_expr();
    explicit access_expr(const SourcePos &pos);
    access_expr(const access_expr &other);
    access_expr(access_expr &&other);
    access_expr &operator=(const access_expr &other);
    access_expr &operator=(access_expr &&other);
    ~access_expr() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
