#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"

#include <QList>

namespace AST {

// A LABEL section.
// It has no saved form: serialize throws "label_decl_part not defined".
struct label_decl_part : _node
{
    QList<ident> _idents;

    label_decl_part();
    explicit label_decl_part(const SourcePos &pos);
    label_decl_part(const label_decl_part &other);
    label_decl_part(label_decl_part &&other);
    label_decl_part &operator=(const label_decl_part &other);
    label_decl_part &operator=(label_decl_part &&other);
    ~label_decl_part() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
