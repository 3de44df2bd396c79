/*
 * Saves or loads a CONST section as the list of its definitions.
 */
#include "script/frontend/ast/const_def_part.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

const_def_part::const_def_part() = default;

const_def_part::const_def_part(const SourcePos &pos) : _node(pos) {}

const_def_part::const_def_part(const const_def_part &other) = default;

const_def_part &const_def_part::operator=(const const_def_part &other) = default;

const_def_part::const_def_part(const_def_part &&other) = default;

const_def_part &const_def_part::operator=(const_def_part &&other) = default;

const_def_part::~const_def_part() = default;

void const_def_part::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // A definition's own content is handled by const_def::serialize, so a new field of a
    // definition belongs there and not here.
    serialList(tree, "_const_defs", _const_defs, flags);
}

} // namespace AST
