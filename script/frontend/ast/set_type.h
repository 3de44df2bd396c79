#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/type.h"

namespace AST {

// A set type.
// It has no saved form: serialize throws "set_type not defined".
struct set_type : _node
{
    type _type;

    set_type();
    explicit set_type(const SourcePos &pos);
    set_type(const set_type &other);
    set_type(set_type &&other);
    set_type &operator=(const set_type &other);
    set_type &operator=(set_type &&other);
    ~set_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
