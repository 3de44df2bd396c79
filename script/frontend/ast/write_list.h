/*
 * Declares the node that keeps the arguments of one WRITE in a list.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/write_param.h"

#include <QList>

namespace AST {

// The arguments of a WRITE.
struct write_list : _node
{
    // An empty list is the default state. Each element bundles an expression with its own format
    // values.
    QList<write_param> _write_params;

    write_list();
    explicit write_list(const SourcePos &pos);
    write_list(const write_list &other);
    write_list(write_list &&other);
    write_list &operator=(const write_list &other);
    write_list &operator=(write_list &&other);
    ~write_list() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
