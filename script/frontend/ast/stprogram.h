/*
 * Declares the node that keeps a source's declarations and its PROGRAM unit by value, so both live
 * exactly as long as the node.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/decl_part_list.h"
#include "script/frontend/ast/proc_def.h"

namespace AST {

// A Structured-Text source: its declarations and the optional PROGRAM unit.
struct stProgram : _node
{
    decl_part_list _decl_part_list;
    proc_def _program;
    // _program exists in every stProgram; this flag tells a written unit from a default-built one.
    bool _hasProgram = false;

    stProgram();
    explicit stProgram(const SourcePos &pos);
    stProgram(const stProgram &other);
    stProgram(stProgram &&other);
    stProgram &operator=(const stProgram &other);
    stProgram &operator=(stProgram &&other);
    ~stProgram() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
