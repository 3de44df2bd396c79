#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"

#include <QList>

namespace AST {

// A USES clause.
// It has no saved form: serialize throws "uses_part not defined".
struct uses_part : _node
{
    QList<ident> _idents;

    uses_part();
    explicit uses_part(const SourcePos &pos);
    uses_part(const uses_part &other);
    uses_part(uses_part &&other);
    uses_part &operator=(const uses_part &other);
    uses_part &operator=(uses_part &&other);
    ~uses_part() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
