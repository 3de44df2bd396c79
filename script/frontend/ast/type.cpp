/*
 * Implements the node that wraps one type of any kind in a variant. Copies duplicate the held
 * node, moves hand it over through takeVariant, and serialize pairs the variant with kindNames.
 * The headers of all the kinds are needed here because copying or destroying the variant requires
 * complete types.
 */
#include "script/frontend/ast/type.h"

#include "script/frontend/ast/simple_type.h"
#include "script/frontend/ast/array_type.h"
#include "script/frontend/ast/set_type.h"
#include "script/frontend/ast/file_type.h"
#include "script/frontend/ast/pointer_type.h"
#include "script/frontend/ast/subrange_type.h"
#include "script/frontend/ast/enum_type.h"
#include "script/frontend/ast/function_type.h"
#include "script/frontend/ast/class_type.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &type::kindNames()
{
    // The order must match variant_type, since the position is the variant's which() index:
    // array_type at 2 names the third alternative. A swapped entry would label nodes with the
    // wrong kind.
    static const QStringList names{QString(), QStringLiteral("simple_type"), QStringLiteral("array_type"), QStringLiteral("set_type"), QStringLiteral("file_type"), QStringLiteral("pointer_type"), QStringLiteral("subrange_type"), QStringLiteral("enum_type"), QStringLiteral("function_type"), QStringLiteral("class_type")};
    return names;
}

type::type() = default;

type::type(const SourcePos &pos) : _node(pos) {}

type::type(const type &other) = default;

type &type::operator=(const type &other) = default;

// Passing other as an lvalue copies the base part; only the variant is taken over, which leaves
// other._type empty.
type::type(type &&other) : _node(other)
{
    takeVariant(_type, other._type);
}

type &type::operator=(type &&other)
{
    if (this == &other)
        return *this;
    _node::operator=(other);
    takeVariant(_type, other._type);
    return *this;
}

type::~type() = default;

void type::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialVariant(tree, QStringLiteral("_type"), _type, kindNames(), flags);
}

} // namespace AST
