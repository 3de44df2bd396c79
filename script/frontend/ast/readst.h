#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"

namespace AST {

// READ or READLN.
// It has no saved form: serialize throws "readst not defined".
struct readst : _node
{
    bool _isLn = false;
    expr_list _expr_list;

    readst();
    explicit readst(const SourcePos &pos);
    readst(const readst &other);
    readst(readst &&other);
    readst &operator=(const readst &other);
    readst &operator=(readst &&other);
    ~readst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
