/*
 * Declares the node for taking an address; its type alone carries the meaning, as it adds no
 * fields to the base node.
 */
#pragma once

#include "script/frontend/ast/node.h"

namespace AST {

// The address-of accessor.
struct address_expr : _node
{
    address_expr();
    explicit address_expr(const SourcePos &pos);
    address_expr(const address_expr &other);
    address_expr(address_expr &&other);
    address_expr &operator=(const address_expr &other);
    address_expr &operator=(address_expr &&other);
    ~address_expr() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
