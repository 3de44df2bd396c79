#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"

namespace AST {

// A subrange type.
// It has no saved form: serialize throws "subrange_type not defined".
struct subrange_type : _node
{
    expr _boundLow;
    expr _boundHigh;

    subrange_type();
    explicit subrange_type(const SourcePos &pos);
    subrange_type(const subrange_type &other);
    subrange_type(subrange_type &&other);
    subrange_type &operator=(const subrange_type &other);
    subrange_type &operator=(subrange_type &&other);
    ~subrange_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
