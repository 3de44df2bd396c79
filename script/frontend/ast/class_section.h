/*
 * Declares the node for one visibility section of a class. Compare its _flags as a whole value:
 * VisPublic is 0, so a bit test cannot find it.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/proc_def.h"
#include "script/frontend/ast/var_decl.h"

#include <QList>

namespace AST {

// One visibility section of a class; _flags holds the Visibility.
struct class_section : _node
{
    QList<var_decl> _var_decls;
    // Uses the same node type as a procedure definition, so a declaration here also carries that
    // type's fields.
    QList<proc_def> _proc_fwd_decls;

    class_section();
    explicit class_section(const SourcePos &pos);
    class_section(const class_section &other);
    class_section(class_section &&other);
    class_section &operator=(const class_section &other);
    class_section &operator=(class_section &&other);
    ~class_section() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
