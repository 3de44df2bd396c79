#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr_list.h"

namespace AST {

// An enumeration type.
// It has no saved form: serialize throws "enum_type not defined".
struct enum_type : _node
{
    expr_list _expr_list;

    enum_type();
    explicit enum_type(const SourcePos &pos);
    enum_type(const enum_type &other);
    enum_type(enum_type &&other);
    enum_type &operator=(const enum_type &other);
    enum_type &operator=(enum_type &&other);
    ~enum_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
