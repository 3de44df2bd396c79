#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"

namespace AST {

// An INHERITED call.
// It has no saved form: serialize throws "inheritedst not defined".
struct inheritedst : _node
{
    ident _ident;

    inheritedst();
    explicit inheritedst(const SourcePos &pos);
    inheritedst(const inheritedst &other);
    inheritedst(inheritedst &&other);
    inheritedst &operator=(const inheritedst &other);
    inheritedst &operator=(inheritedst &&other);
    ~inheritedst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
