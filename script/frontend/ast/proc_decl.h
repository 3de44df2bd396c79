/*
 * Declares the heading part of a routine, kept apart from the body so that proc_def can embed it
 * by value.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/formal_param.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/type.h"

#include <QList>

namespace AST {

// A routine heading; _flags holds ProcFlags.
struct proc_decl : _node
{
    ident _ident;
    // A plain ident with no separate marker for absence, so a missing class can show only in its
    // contents.
    ident _class;
    type _type;
    // Kept in list order when saved and loaded.
    QList<formal_param> _formal_params;

    proc_decl();
    explicit proc_decl(const SourcePos &pos);
    proc_decl(const proc_decl &other);
    proc_decl(proc_decl &&other);
    proc_decl &operator=(const proc_decl &other);
    proc_decl &operator=(proc_decl &&other);
    ~proc_decl() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
