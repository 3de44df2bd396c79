/*
 * Declares a statement that wraps one primary and adds no argument list of its own.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/primary.h"

namespace AST {

// A procedure call statement.
struct procst : _node
{
    // Whatever the call is applied to and passes must be found inside this primary.
    primary _primary;

    procst();
    explicit procst(const SourcePos &pos);
    procst(const procst &other);
    procst(procst &&other);
    procst &operator=(const procst &other);
    procst &operator=(procst &&other);
    ~procst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
