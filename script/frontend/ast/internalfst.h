#pragma once

#include "script/frontend/ast/node.h"

namespace AST {

// BREAK, CONTINUE or EXIT; _type holds an InternalStatement code.
struct internalfst : _node
{
    int _type = 0;

    internalfst();
    explicit internalfst(const SourcePos &pos);
    internalfst(const internalfst &other);
    internalfst(internalfst &&other);
    internalfst &operator=(const internalfst &other);
    internalfst &operator=(internalfst &&other);
    ~internalfst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
