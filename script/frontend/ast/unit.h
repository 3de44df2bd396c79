#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/decl_part_list.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/sequence.h"

namespace AST {

// A Pascal UNIT; _flags holds UnitFlags.
// It has no saved form: serialize throws "unit not defined".
struct unit : _node
{
    ident _ident;
    decl_part_list _interface;
    decl_part_list _implementation;
    sequence _begin;
    sequence _initialization;
    sequence _finalization;

    unit();
    explicit unit(const SourcePos &pos);
    unit(const unit &other);
    unit(unit &&other);
    unit &operator=(const unit &other);
    unit &operator=(unit &&other);
    ~unit() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
