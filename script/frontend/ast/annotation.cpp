/*
 * Saves or loads an annotation as the base node's part plus one nested expression list.
 */
#include "script/frontend/ast/annotation.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

annotation::annotation() = default;

annotation::annotation(const SourcePos &pos) : _node(pos) {}

annotation::annotation(const annotation &other) = default;

annotation &annotation::operator=(const annotation &other) = default;

annotation::annotation(annotation &&other) = default;

annotation &annotation::operator=(annotation &&other) = default;

annotation::~annotation() = default;

void annotation::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // The key is a separate string, so renaming the member leaves the key as it was unless the
    // string is changed too.
    serialNode(tree, "_expr_list", _expr_list, flags);
}

} // namespace AST
