#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/type.h"

namespace AST {

// A pointer type.
// It has no saved form: serialize throws "pointer_type not defined".
struct pointer_type : _node
{
    type _type;

    pointer_type();
    explicit pointer_type(const SourcePos &pos);
    pointer_type(const pointer_type &other);
    pointer_type(pointer_type &&other);
    pointer_type &operator=(const pointer_type &other);
    pointer_type &operator=(pointer_type &&other);
    ~pointer_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
