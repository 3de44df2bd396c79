/*
 * Gives file_type member-wise copying and moving, while serialize throws whatever the flags say.
 */
#include "script/frontend/ast/file_type.h"

#include <stdexcept>

namespace AST {

file_type::file_type() = default;

file_type::file_type(const SourcePos &pos) : _node(pos) {}

file_type::file_type(const file_type &other) = default;

file_type &file_type::operator=(const file_type &other) = default;

file_type::file_type(file_type &&other) = default;

file_type &file_type::operator=(file_type &&other) = default;

file_type::~file_type() = default;

void file_type::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // The exception also ends the serialize call of an enclosing node, unless something in between
    // catches it.
    throw std::runtime_error("file_type not defined");
}

} // namespace AST
