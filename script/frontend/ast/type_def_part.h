/*
 * Declares the node that groups the definitions of one TYPE section.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/type_def.h"

#include <QList>

namespace AST {

// A TYPE section.
struct type_def_part : _node
{
    // Empty after construction. The elements are complete type_def objects, not pointers, so the
    // list owns them.
    QList<type_def> _type_defs;

    type_def_part();
    explicit type_def_part(const SourcePos &pos);
    type_def_part(const type_def_part &other);
    type_def_part(type_def_part &&other);
    type_def_part &operator=(const type_def_part &other);
    type_def_part &operator=(type_def_part &&other);
    ~type_def_part() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
