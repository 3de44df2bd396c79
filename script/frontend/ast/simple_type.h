/*
 * Declares a type node that keeps a name and no link to whatever that name refers to.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"

namespace AST {

// A type given by name.
struct simple_type : _node
{
    // Held by value, so a copied node has its own ident.
    ident _ident;

    simple_type();
    explicit simple_type(const SourcePos &pos);
    simple_type(const simple_type &other);
    simple_type(simple_type &&other);
    simple_type &operator=(const simple_type &other);
    simple_type &operator=(simple_type &&other);
    ~simple_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
