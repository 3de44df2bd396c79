/*
 * Declares the node that pairs one expression to be written with the constants that format it.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/constant.h"
#include "script/frontend/ast/expr.h"

#include <QList>

namespace AST {

// One WRITE argument with its format values.
struct write_param : _node
{
    expr _expr;
    // Empty for an argument without format values, which is also the state after default
    // construction.
    QList<constant> _constants;

    write_param();
    explicit write_param(const SourcePos &pos);
    write_param(const write_param &other);
    write_param(write_param &&other);
    write_param &operator=(const write_param &other);
    write_param &operator=(write_param &&other);
    ~write_param() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
