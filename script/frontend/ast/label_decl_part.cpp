/*
 * Gives label_decl_part member-wise copying and moving, while its serialize throws at once.
 */
#include "script/frontend/ast/label_decl_part.h"

#include <stdexcept>

namespace AST {

label_decl_part::label_decl_part() = default;

label_decl_part::label_decl_part(const SourcePos &pos) : _node(pos) {}

label_decl_part::label_decl_part(const label_decl_part &other) = default;

label_decl_part &label_decl_part::operator=(const label_decl_part &other) = default;

label_decl_part::label_decl_part(label_decl_part &&other) = default;

label_decl_part &label_decl_part::operator=(label_decl_part &&other) = default;

label_decl_part::~label_decl_part() = default;

void label_decl_part::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // decl_part can hold this type, so a section list that contains one cannot be written out by
    // serializing each section in turn.
    throw std::runtime_error("label_decl_part not defined");
}

} // namespace AST
