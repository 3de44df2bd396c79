/*
 * Declares one node for two statements that differ only in a flag.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/write_list.h"

namespace AST {

// WRITE or WRITELN.
struct writest : _node
{
    // True for WRITELN; a default-built node therefore stands for a plain WRITE.
    bool _isLn = false;
    write_list _write_list;

    writest();
    explicit writest(const SourcePos &pos);
    writest(const writest &other);
    writest(writest &&other);
    writest &operator=(const writest &other);
    writest &operator=(writest &&other);
    ~writest() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
