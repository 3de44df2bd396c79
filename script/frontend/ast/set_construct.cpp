/*
 * Defines an expression node that can be copied and moved like the others but has no working
 * serialize.
 */
#include "script/frontend/ast/set_construct.h"

#include <stdexcept>

namespace AST {

set_construct::set_construct() = default;

set_construct::set_construct(const SourcePos &pos) : _node(pos) {}

set_construct::set_construct(const set_construct &other) = default;

set_construct &set_construct::operator=(const set_construct &other) = default;

set_construct::set_construct(set_construct &&other) = default;

set_construct &set_construct::operator=(set_construct &&other) = default;

set_construct::~set_construct() = default;

void set_construct::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // The message names the node kind, so code that catches std::exception can tell from what()
    // which node stopped the save or load.
    throw std::runtime_error("set_construct not defined");
}

} // namespace AST
