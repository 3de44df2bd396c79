/*
 * Gives function_type member-wise copying and moving, with a serialize that always throws.
 */
#include "script/frontend/ast/function_type.h"

#include <stdexcept>

namespace AST {

function_type::function_type() = default;

function_type::function_type(const SourcePos &pos) : _node(pos) {}

function_type::function_type(const function_type &other) = default;

function_type &function_type::operator=(const function_type &other) = default;

function_type::function_type(function_type &&other) = default;

function_type &function_type::operator=(function_type &&other) = default;

function_type::~function_type() = default;

void function_type::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // A tree containing this node therefore cannot be saved by walking it with serialize; the
    // throw comes before even the flags and position are written.
    throw std::runtime_error("function_type not defined");
}

} // namespace AST
