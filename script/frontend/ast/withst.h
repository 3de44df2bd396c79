#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/primary.h"
#include "script/frontend/ast/statement.h"

namespace AST {

// A WITH statement.
// It has no saved form: serialize throws "withst not defined".
struct withst : _node
{
    primary _primary;
    statement _statement;

    withst();
    explicit withst(const SourcePos &pos);
    withst(const withst &other);
    withst(withst &&other);
    withst &operator=(const withst &other);
    withst &operator=(withst &&other);
    ~withst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
