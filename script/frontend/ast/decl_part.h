/*
 * Holds one declaration section as a tagged union whose alternatives are only forward-declared, so
 * including this header does not pull in their definitions.
 */
#pragma once

#include "script/frontend/ast/node.h"

#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

// recursive_wrapper accepts these incomplete types; code that builds, copies or reads an
// alternative must include that alternative's own header.
struct const_def_part;
struct label_decl_part;
struct proc_def;
struct type_def_part;
struct unit_spec;
struct uses_part;
struct var_decl_part;

// One declaration section of any kind.
struct decl_part : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<label_decl_part>, boost::recursive_wrapper<const_def_part>, boost::recursive_wrapper<type_def_part>, boost::recursive_wrapper<var_decl_part>, boost::recursive_wrapper<proc_def>, boost::recursive_wrapper<unit_spec>, boost::recursive_wrapper<uses_part>>;

    // which() follows the order of variant_type, 0 when empty and 4 for var_decl_part, so
    // kindNames() has to keep that order.
    variant_type _decl_part;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    decl_part();
    explicit decl_part(const SourcePos &pos);
    decl_part(const decl_part &other);
    decl_part(decl_part &&other);
    decl_part &operator=(const decl_part &other);
    decl_part &operator=(decl_part &&other);
    ~decl_part() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
