/*
 * Defines the copying, moving and serializing of the stProgram node; serialize handles the base
 * node first, then the declarations, the program unit and its flag.
 */
#include "script/frontend/ast/stprogram.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

stProgram::stProgram() = default;

stProgram::stProgram(const SourcePos &pos) : _node(pos) {}

stProgram::stProgram(const stProgram &other) = default;

stProgram &stProgram::operator=(const stProgram &other) = default;

stProgram::stProgram(stProgram &&other) = default;

stProgram &stProgram::operator=(stProgram &&other) = default;

stProgram::~stProgram() = default;

void stProgram::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    serialNode(tree, "_decl_part_list", _decl_part_list, flags);
    // Runs even when _hasProgram is false, so _hasProgram must be checked before _program is given
    // any meaning.
    serialNode(tree, "_program", _program, flags);
    serialBool(tree, "_hasProgram", _hasProgram, flags);
}

} // namespace AST
