#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/ident.h"

#include <QHash>
#include <QList>
#include <QString>

namespace AST {

// A list of expressions; _idents holds the names of the named items in order.
struct expr_list : _node
{
    QList<expr> _exprs;
    QList<ident> _idents;
    // Not saved: each named item's lower-case name to its index in _exprs,
    // filled by the parser. _idents alone cannot tell which items carry the
    // names once unnamed items stand between them.
    QHash<QString, int> _namedItems;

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
