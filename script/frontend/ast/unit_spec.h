#pragma once

#include "script/frontend/ast/node.h"

namespace AST {

// Part of the model that nothing in the front end produces.
// It has no saved form: serialize throws "unit_spec not defined".
struct unit_spec : _node
{
    unit_spec();
    explicit unit_spec(const SourcePos &pos);
    unit_spec(const unit_spec &other);
    unit_spec(unit_spec &&other);
    unit_spec &operator=(const unit_spec &other);
    unit_spec &operator=(unit_spec &&other);
    ~unit_spec() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
