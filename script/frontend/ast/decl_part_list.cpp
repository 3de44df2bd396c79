/*
 * Copies, moves and serializes a list of declaration sections, with one serialize routine for both
 * directions, chosen by flags.
 */
#include "script/frontend/ast/decl_part_list.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

decl_part_list::decl_part_list() = default;

decl_part_list::decl_part_list(const SourcePos &pos) : _node(pos) {}

decl_part_list::decl_part_list(const decl_part_list &other) = default;

decl_part_list &decl_part_list::operator=(const decl_part_list &other) = default;

decl_part_list::decl_part_list(decl_part_list &&other) = default;

decl_part_list &decl_part_list::operator=(decl_part_list &&other) = default;

decl_part_list::~decl_part_list() = default;

void decl_part_list::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The same flags go down to the sections, so base and list agree on direction and on
    // positions.
    serialList(tree, "_parts", _parts, flags);
}

} // namespace AST
