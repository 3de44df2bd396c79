/*
 * Saves, loads, copies and moves one accessor, whose kind is the alternative held in the variant.
 * The kind travels as a name next to the content, so loading can rebuild the right node type.
 */
#include "script/frontend/ast/primary_accessor.h"

#include "script/frontend/ast/address_expr.h"
#include "script/frontend/ast/call_expr.h"
#include "script/frontend/ast/deref_expr.h"
#include "script/frontend/ast/idx_expr.h"
#include "script/frontend/ast/access_expr.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &primary_accessor::kindNames()
{
    // An idx_expr has which() 4 and is saved as names[4], so both lists must change together.
    // Renaming an entry makes trees saved under the old name load nothing for it.
    static const QStringList names{QString(), QStringLiteral("address_expr"), QStringLiteral("call_expr"), QStringLiteral("deref_expr"), QStringLiteral("idx_expr"), QStringLiteral("access_expr")};
    return names;
}

primary_accessor::primary_accessor() = default;

primary_accessor::primary_accessor(const SourcePos &pos) : _node(pos) {}

primary_accessor::primary_accessor(const primary_accessor &other) = default;

primary_accessor &primary_accessor::operator=(const primary_accessor &other) = default;

primary_accessor::primary_accessor(primary_accessor &&other) : _node(other)
{
    takeVariant(_primary_accessor, other._primary_accessor);
}

primary_accessor &primary_accessor::operator=(primary_accessor &&other)
{
    // Without this return, takeVariant would get the same variant as target and source.
    if (this == &other)
        return *this;
    _node::operator=(other);
    takeVariant(_primary_accessor, other._primary_accessor);
    return *this;
}

primary_accessor::~primary_accessor() = default;

void primary_accessor::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // Without SerialLoadKinds, loading fills the alternative already held, and a blank accessor
    // reads nothing.
    serialVariant(tree, QStringLiteral("_primary_accessor"), _primary_accessor, kindNames(), flags);
}

} // namespace AST
