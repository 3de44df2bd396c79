#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/type.h"

namespace AST {

// A file type.
// It has no saved form: serialize throws "file_type not defined".
struct file_type : _node
{
    type _type;

    file_type();
    explicit file_type(const SourcePos &pos);
    file_type(const file_type &other);
    file_type(file_type &&other);
    file_type &operator=(const file_type &other);
    file_type &operator=(file_type &&other);
    ~file_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
