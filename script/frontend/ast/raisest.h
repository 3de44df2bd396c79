#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"

namespace AST {

// A RAISE statement.
// It has no saved form: serialize throws "raisest not defined".
struct raisest : _node
{
    expr _expr;

    raisest();
    explicit raisest(const SourcePos &pos);
    raisest(const raisest &other);
    raisest(raisest &&other);
    raisest &operator=(const raisest &other);
    raisest &operator=(raisest &&other);
    ~raisest() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
