/*
 * Declares the node that groups the declarations of one VAR section.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/var_decl.h"

#include <QList>

namespace AST {

// A VAR section.
struct var_decl_part : _node
{
    // Stays empty until declarations are added. It holds var_decl objects by value, so destroying
    // the section releases them.
    QList<var_decl> _var_decls;

    var_decl_part();
    explicit var_decl_part(const SourcePos &pos);
    var_decl_part(const var_decl_part &other);
    var_decl_part(var_decl_part &&other);
    var_decl_part &operator=(const var_decl_part &other);
    var_decl_part &operator=(var_decl_part &&other);
    ~var_decl_part() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
