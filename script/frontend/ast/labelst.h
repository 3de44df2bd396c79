#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"

namespace AST {

// A label in front of a statement.
struct labelst : _node
{
    ident _ident;

    labelst();
    explicit labelst(const SourcePos &pos);
    labelst(const labelst &other);
    labelst(labelst &&other);
    labelst &operator=(const labelst &other);
    labelst &operator=(labelst &&other);
    ~labelst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
