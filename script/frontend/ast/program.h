/*
 * Declares the node that pascalSource holds as its first non-empty alternative.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/block.h"
#include "script/frontend/ast/ident.h"

namespace AST {

// A Pascal PROGRAM.
struct program : _node
{
    // Declared before _ident, so it is constructed first and destroyed last, whatever order
    // serialize uses.
    block _block;
    ident _ident;

    program();
    explicit program(const SourcePos &pos);
    program(const program &other);
    program(program &&other);
    program &operator=(const program &other);
    program &operator=(program &&other);
    ~program() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
