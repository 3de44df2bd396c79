#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/type.h"

namespace AST {

// A constant definition; _type is empty when no type is written.
struct const_def : _node
{
    ident _ident;
    type _type;
    expr _initializer;

    const_def();
    explicit const_def(const SourcePos &pos);
    const_def(const const_def &other);
    const_def(const_def &&other);
    const_def &operator=(const const_def &other);
    const_def &operator=(const_def &&other);
    ~const_def() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
