/*
 * Declares the node that pairs a list of declaration parts with one statement body.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/compoundst.h"
#include "script/frontend/ast/decl_part_list.h"

namespace AST {

// Declarations followed by the statement part.
struct block : _node
{
    decl_part_list _decl_part_list;
    // Held directly and not through a pointer, so a block has a body object even when it holds no
    // statements.
    compoundst _compoundst;

    block();
    explicit block(const SourcePos &pos);
    block(const block &other);
    block(block &&other);
    block &operator=(const block &other);
    block &operator=(block &&other);
    ~block() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
