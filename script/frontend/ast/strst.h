#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/write_list.h"

namespace AST {

// A STR statement.
// It has no saved form: serialize throws "strst not defined".
struct strst : _node
{
    write_list _write_list;

    strst();
    explicit strst(const SourcePos &pos);
    strst(const strst &other);
    strst(strst &&other);
    strst &operator=(const strst &other);
    strst &operator=(strst &&other);
    ~strst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
