/*
 * Saves, loads, copies and moves a literal whose value sits in a variant, with kindNames linking
 * the variant's alternatives to names. The include of set_construct.h completes the type that the
 * header only forward-declares.
 */
#include "script/frontend/ast/constant.h"

#include "script/frontend/ast/set_construct.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &constant::kindNames()
{
    // The order must follow variant_type: a double is alternative 3 and names[3] is "double". The
    // name for qint64 is "int64_t".
    static const QStringList names{QString(), QStringLiteral("bool"), QStringLiteral("int64_t"), QStringLiteral("double"), QStringLiteral("QString"), QStringLiteral("set_construct")};
    return names;
}

constant::constant() = default;

constant::constant(const SourcePos &pos) : _node(pos) {}

constant::constant(const constant &other) = default;

constant &constant::operator=(const constant &other) = default;

// A named rvalue reference is an lvalue, so the base node is copied here; only the variant is
// handed to takeVariant.
constant::constant(constant &&other) : _node(other)
{
    takeVariant(_constant, other._constant);
}

constant &constant::operator=(constant &&other)
{
    // Without this test, self-assignment would give takeVariant the same variant as source and
    // target.
    if (this == &other)
        return *this;
    _node::operator=(other);
    takeVariant(_constant, other._constant);
    return *this;
}

constant::~constant() = default;

void constant::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialVariant(tree, QStringLiteral("_constant"), _constant, kindNames(), flags);
}

} // namespace AST
