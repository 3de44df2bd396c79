/*
 * Copies, moves and serializes a parameter that holds a var_decl, a proc_decl or nothing, handing
 * the variant over through takeVariant on a move.
 */
#include "script/frontend/ast/formal_param.h"

#include "script/frontend/ast/var_decl.h"
#include "script/frontend/ast/proc_decl.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &formal_param::kindNames()
{
    // Order must match variant_type: which() is 1 for var_decl and 2 for proc_decl.
    static const QStringList names{QString(), QStringLiteral("var_decl"), QStringLiteral("proc_decl")};
    return names;
}

formal_param::formal_param() = default;

formal_param::formal_param(const SourcePos &pos) : _node(pos) {}

formal_param::formal_param(const formal_param &other) = default;

formal_param &formal_param::operator=(const formal_param &other) = default;

// _node has no move constructor, so position and flags are copied and other keeps its own.
formal_param::formal_param(formal_param &&other) : _node(other)
{
    takeVariant(_formal_param, other._formal_param);
}

formal_param &formal_param::operator=(formal_param &&other)
{
    // Without this check takeVariant would get one variant as both source and target.
    if (this == &other)
        return *this;
    _node::operator=(other);
    takeVariant(_formal_param, other._formal_param);
    return *this;
}

formal_param::~formal_param() = default;

void formal_param::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialVariant(tree, QStringLiteral("_formal_param"), _formal_param, kindNames(), flags);
}

} // namespace AST
