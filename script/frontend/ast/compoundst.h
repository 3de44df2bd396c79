/*
 * Declares the block node as a thin wrapper around one statement sequence.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/sequence.h"

namespace AST {

// A BEGIN ... END block.
struct compoundst : _node
{
    // Wrapping the sequence in its own type keeps a written block distinct from a bare sequence.
    sequence _sequence;

    compoundst();
    explicit compoundst(const SourcePos &pos);
    compoundst(const compoundst &other);
    compoundst(compoundst &&other);
    compoundst &operator=(const compoundst &other);
    compoundst &operator=(compoundst &&other);
    ~compoundst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
