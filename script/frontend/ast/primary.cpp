/*
 * Saves, loads, copies and moves a value in _expr together with its list of accessors, each stored
 * under a key of its own.
 */
#include "script/frontend/ast/primary.h"

#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/expr_list.h"
#include "script/frontend/ast/constant.h"
#include "script/frontend/ast/internalexpr.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &primary::kindNames()
{
    // Position 3 is constant both here and in variant_type; a kind inserted in one list alone
    // would make values save under a neighbour's name.
    static const QStringList names{QString(), QStringLiteral("ident"), QStringLiteral("expr_list"), QStringLiteral("constant"), QStringLiteral("internalexpr")};
    return names;
}

primary::primary() = default;

primary::primary(const SourcePos &pos) : _node(pos) {}

primary::primary(const primary &other) = default;

primary &primary::operator=(const primary &other) = default;

primary::primary(primary &&other) : _node(other), _accessors(std::move(other._accessors))
{
    takeVariant(_expr, other._expr);
}

primary &primary::operator=(primary &&other)
{
    if (this == &other)
        return *this;
    // The parameter has a name and is therefore an lvalue, so the base fields are copied here, not
    // moved.
    _node::operator=(other);
    _accessors = std::move(other._accessors);
    takeVariant(_expr, other._expr);
    return *this;
}

primary::~primary() = default;

void primary::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialVariant(tree, QStringLiteral("_expr"), _expr, kindNames(), flags);
    // Loading appends, so start from an empty node: two accessors already present plus two stored
    // ones would give four.
    serialList(tree, "_accessors", _accessors, flags);
}

} // namespace AST
