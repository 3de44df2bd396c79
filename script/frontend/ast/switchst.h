#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/case_list_elem.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/sequence.h"

#include <QList>

namespace AST {

// A CASE statement; _else is an empty sequence without an ELSE part.
struct switchst : _node
{
    expr _case;
    QList<case_list_elem> _case_list;
    sequence _else;

    switchst();
    explicit switchst(const SourcePos &pos);
    switchst(const switchst &other);
    switchst(switchst &&other);
    switchst &operator=(const switchst &other);
    switchst &operator=(switchst &&other);
    ~switchst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
