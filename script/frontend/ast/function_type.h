#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/type.h"

#include <QList>

namespace AST {

// A procedure or function type; nothing in the front end fills _types.
// It has no saved form: serialize throws "function_type not defined".
struct function_type : _node
{
    bool _isProcedure = false;
    QList<type> _types;

    function_type();
    explicit function_type(const SourcePos &pos);
    function_type(const function_type &other);
    function_type(function_type &&other);
    function_type &operator=(const function_type &other);
    function_type &operator=(function_type &&other);
    ~function_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
