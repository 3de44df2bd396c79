/*
 * Declares the assignment node, whose two sides have the same type, expr.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/expr.h"

namespace AST {

// An assignment.
struct assignmentst : _node
{
    // The struct sets no limit on the target: an expr fits here whether or not it can be assigned
    // to.
    expr _left;
    expr _right;

    assignmentst();
    explicit assignmentst(const SourcePos &pos);
    assignmentst(const assignmentst &other);
    assignmentst(assignmentst &&other);
    assignmentst &operator=(const assignmentst &other);
    assignmentst &operator=(assignmentst &&other);
    ~assignmentst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
