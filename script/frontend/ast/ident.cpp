/*
 * Copies, moves and serializes a single name with its position and flags.
 */
#include "script/frontend/ast/ident.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

ident::ident() = default;

ident::ident(const SourcePos &pos) : _node(pos) {}

ident::ident(const ident &other) = default;

ident &ident::operator=(const ident &other) = default;

ident::ident(ident &&other) = default;

ident &ident::operator=(ident &&other) = default;

ident::~ident() = default;

void ident::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The text is passed on as held, with no case folding, so the source spelling is kept.
    serialText(tree, "_ident", _ident, flags);
}

} // namespace AST
