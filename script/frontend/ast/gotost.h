#pragma once

#include "script/frontend/ast/node.h"

namespace AST {

// A GOTO to a numbered label.
struct gotost : _node
{
    int _iconst = 0;

    gotost();
    explicit gotost(const SourcePos &pos);
    gotost(const gotost &other);
    gotost(gotost &&other);
    gotost &operator=(const gotost &other);
    gotost &operator=(gotost &&other);
    ~gotost() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
