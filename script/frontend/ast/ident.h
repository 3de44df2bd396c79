#pragma once

#include "script/frontend/ast/node.h"

#include <QString>

namespace AST {

// A name as spelled in the source, case kept.
struct ident : _node
{
    QString _ident;

    ident();
    explicit ident(const SourcePos &pos);
    ident(const ident &other);
    ident(ident &&other);
    ident &operator=(const ident &other);
    ident &operator=(ident &&other);
    ~ident() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
