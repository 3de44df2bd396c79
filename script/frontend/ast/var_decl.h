#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/annotation.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/type.h"

#include <QList>

namespace AST {

// A variable declaration; _flags holds VarFlags. The annotation has no saved form.
struct var_decl : _node
{
    QList<ident> _idents;
    type _type;
    expr _initializer;
    annotation _annotation;

    var_decl();
    explicit var_decl(const SourcePos &pos);
    var_decl(const var_decl &other);
    var_decl(var_decl &&other);
    var_decl &operator=(const var_decl &other);
    var_decl &operator=(var_decl &&other);
    ~var_decl() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
