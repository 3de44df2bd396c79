#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"

namespace AST {

// A bracketed set constructor.
// It has no saved form: serialize throws "set_construct not defined".
struct set_construct : _node
{
    expr_list _expr_list;

    set_construct();
    explicit set_construct(const SourcePos &pos);
    set_construct(const set_construct &other);
    set_construct(set_construct &&other);
    set_construct &operator=(const set_construct &other);
    set_construct &operator=(set_construct &&other);
    ~set_construct() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
