#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"

namespace AST {

// One dimension of an array. With one bound written, it is in _boundHigh and _hasLow is false.
struct array_range : _node
{
    bool _hasLow = false;
    expr _boundLow;
    expr _boundHigh;

    array_range();
    explicit array_range(const SourcePos &pos);
    array_range(const array_range &other);
    array_range(array_range &&other);
    array_range &operator=(const array_range &other);
    array_range &operator=(array_range &&other);
    ~array_range() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
