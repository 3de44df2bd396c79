/*
 * Declares a loop node that owns its condition and its body by value.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/sequence.h"

namespace AST {

// A REPEAT ... UNTIL loop.
struct repeatst : _node
{
    // In Pascal this is tested after each pass and ends the loop when true, so the body runs at
    // least once.
    expr _expr;
    sequence _sequence;

    repeatst();
    explicit repeatst(const SourcePos &pos);
    repeatst(const repeatst &other);
    repeatst(repeatst &&other);
    repeatst &operator=(const repeatst &other);
    repeatst &operator=(repeatst &&other);
    ~repeatst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
