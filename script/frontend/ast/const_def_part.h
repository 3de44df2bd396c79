/*
 * Declares the node that gathers the definitions of one CONST section.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/const_def.h"

#include <QList>

namespace AST {

// A CONST section.
struct const_def_part : _node
{
    // QList shares its data until one side is changed, so copying a section does not copy the
    // definitions at once.
    QList<const_def> _const_defs;

    const_def_part();
    explicit const_def_part(const SourcePos &pos);
    const_def_part(const const_def_part &other);
    const_def_part(const_def_part &&other);
    const_def_part &operator=(const const_def_part &other);
    const_def_part &operator=(const_def_part &&other);
    ~const_def_part() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
