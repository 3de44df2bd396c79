/*
 * Holds declaration sections by value, so copying the list node copies what it owns.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/decl_part.h"

#include <QList>

namespace AST {

// The declaration sections in source order.
struct decl_part_list : _node
{
    // QList shares its storage implicitly, so a copied list costs little until one of the copies
    // is changed.
    QList<decl_part> _parts;

    decl_part_list();
    explicit decl_part_list(const SourcePos &pos);
    decl_part_list(const decl_part_list &other);
    decl_part_list(decl_part_list &&other);
    decl_part_list &operator=(const decl_part_list &other);
    decl_part_list &operator=(decl_part_list &&other);
    ~decl_part_list() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
