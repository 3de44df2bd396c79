/*
 * Saves, loads, copies and moves the top node of a parsed source, whose variant holds a program, a
 * unit or an stProgram. The headers of all three are included here because copying, destroying and
 * visiting the variant need the complete types.
 */
#include "script/frontend/ast/pascalsource.h"

#include "script/frontend/ast/program.h"
#include "script/frontend/ast/unit.h"
#include "script/frontend/ast/stprogram.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &pascalSource::kindNames()
{
    // The order must match variant_type: a held unit has which() 2, so names[2], "unit", is saved
    // under _pascal_type, and indexOf turns it back into 2 on loading.
    static const QStringList names{QString(), QStringLiteral("program"), QStringLiteral("unit"), QStringLiteral("stProgram")};
    return names;
}

pascalSource::pascalSource() = default;

pascalSource::pascalSource(const SourcePos &pos) : _node(pos) {}

pascalSource::pascalSource(const pascalSource &other) = default;

pascalSource &pascalSource::operator=(const pascalSource &other) = default;

pascalSource::pascalSource(pascalSource &&other) : _node(other)
{
    takeVariant(_pascal, other._pascal);
}

pascalSource &pascalSource::operator=(pascalSource &&other)
{
    if (this == &other)
        return *this;
    _node::operator=(other);
    takeVariant(_pascal, other._pascal);
    return *this;
}

pascalSource::~pascalSource() = default;

void pascalSource::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialVariant(tree, QStringLiteral("_pascal"), _pascal, kindNames(), flags);
}

} // namespace AST
