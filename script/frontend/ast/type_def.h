/*
 * Declares the node for one named type, with name and type both held by value.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/type.h"

namespace AST {

// A type definition.
struct type_def : _node
{
    ident _ident;
    // In a default-built type_def this holds no kind until one is assigned.
    type _type;

    type_def();
    explicit type_def(const SourcePos &pos);
    type_def(const type_def &other);
    type_def(type_def &&other);
    type_def &operator=(const type_def &other);
    type_def &operator=(type_def &&other);
    ~type_def() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
