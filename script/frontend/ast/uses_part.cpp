/*
 * Defines the uses_part node, which carries a list of identifiers and refuses to be serialized.
 */
#include "script/frontend/ast/uses_part.h"

#include <stdexcept>

namespace AST {

uses_part::uses_part() = default;

uses_part::uses_part(const SourcePos &pos) : _node(pos) {}

// Cheap for long lists: both nodes share the QList storage until one of them changes it.
uses_part::uses_part(const uses_part &other) = default;

uses_part &uses_part::operator=(const uses_part &other) = default;

uses_part::uses_part(uses_part &&other) = default;

uses_part &uses_part::operator=(uses_part &&other) = default;

uses_part::~uses_part() = default;

void uses_part::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    throw std::runtime_error("uses_part not defined");
}

} // namespace AST
