/*
 * Declares the node that keeps an annotation's items as a single expression list.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"

namespace AST {

// The items between annotation brackets.
struct annotation : _node
{
    // Part of the node itself, so an annotation without items still has a list object here.
    expr_list _expr_list;

    annotation();
    explicit annotation(const SourcePos &pos);
    annotation(const annotation &other);
    annotation(annotation &&other);
    annotation &operator=(const annotation &other);
    annotation &operator=(annotation &&other);
    ~annotation() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
