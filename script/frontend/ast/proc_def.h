#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/block.h"
#include "script/frontend/ast/proc_decl.h"

namespace AST {

// A routine with its body; _isForward when no body was given.
struct proc_def : _node
{
    proc_decl _proc_decl;
    block _block;
    bool _isForward = false;

    proc_def();
    explicit proc_def(const SourcePos &pos);
    proc_def(const proc_def &other);
    proc_def(proc_def &&other);
    proc_def &operator=(const proc_def &other);
    proc_def &operator=(proc_def &&other);
    ~proc_def() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
