/*
 * Saves, loads, copies and moves one declaration part, which may be any of seven kinds kept in a
 * variant. The headers of the kinds are included so that their types are complete where the
 * special members and serialize are compiled.
 */
#include "script/frontend/ast/decl_part.h"

#include "script/frontend/ast/label_decl_part.h"
#include "script/frontend/ast/const_def_part.h"
#include "script/frontend/ast/type_def_part.h"
#include "script/frontend/ast/var_decl_part.h"
#include "script/frontend/ast/proc_def.h"
#include "script/frontend/ast/unit_spec.h"
#include "script/frontend/ast/uses_part.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &decl_part::kindNames()
{
    // Built once, on the first call. A position is a kind index, so index 5 names proc_def; a new
    // kind must take the same place here as in the variant.
    static const QStringList names{QString(), QStringLiteral("label_decl_part"), QStringLiteral("const_def_part"), QStringLiteral("type_def_part"), QStringLiteral("var_decl_part"), QStringLiteral("proc_def"), QStringLiteral("unit_spec"), QStringLiteral("uses_part")};
    return names;
}

decl_part::decl_part() = default;

decl_part::decl_part(const SourcePos &pos) : _node(pos) {}

decl_part::decl_part(const decl_part &other) = default;

decl_part &decl_part::operator=(const decl_part &other) = default;

// Copies the base node and passes only the variant to takeVariant, as the move assignment below
// also does.
decl_part::decl_part(decl_part &&other) : _node(other)
{
    takeVariant(_decl_part, other._decl_part);
}

decl_part &decl_part::operator=(decl_part &&other)
{
    // Leaves the node untouched on self-assignment, when source and target variant would be one
    // object.
    if (this == &other)
        return *this;
    _node::operator=(other);
    takeVariant(_decl_part, other._decl_part);
    return *this;
}

decl_part::~decl_part() = default;

void decl_part::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // With SerialLoadKinds set, a load picks the alternative by its saved name, so renaming an
    // entry of kindNames affects trees already saved.
    serialVariant(tree, QStringLiteral("_decl_part"), _decl_part, kindNames(), flags);
}

} // namespace AST
