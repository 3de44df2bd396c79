/*
 * Declares the array type node, which joins a list of dimensions to one element type.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/array_range.h"
#include "script/frontend/ast/type.h"

#include <QList>

namespace AST {

// An array type.
struct array_type : _node
{
    QList<array_range> _array_ranges;
    // A member held by value needs the complete type, hence the include of type.h; a forward
    // declaration would not do.
    type _type;

    array_type();
    explicit array_type(const SourcePos &pos);
    array_type(const array_type &other);
    array_type(array_type &&other);
    array_type &operator=(const array_type &other);
    array_type &operator=(array_type &&other);
    ~array_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
