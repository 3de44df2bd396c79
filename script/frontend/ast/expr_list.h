#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/ident.h"

#include <QList>

namespace AST {

// A list of expressions; _idents holds the names of the named items in order.
struct expr_list : _node
{
    QList<expr> _exprs;
    QList<ident> _idents;

    expr_list();
    explicit expr_list(const SourcePos &pos);
    expr_list(const expr_list &other);
    expr_list(expr_list &&other);
    expr_list &operator=(const expr_list &other);
    expr_list &operator=(expr_list &&other);
    ~expr_list() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
