#pragma once

// Internal to the parser sources: every node class the productions build,
// and the one way they place a new alternative into a variant member.

#include "script/frontend/ast/access_expr.h"
#include "script/frontend/ast/address_expr.h"
#include "script/frontend/ast/annotation.h"
#include "script/frontend/ast/array_range.h"
#include "script/frontend/ast/array_type.h"
#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/ast/binary.h"
#include "script/frontend/ast/block.h"
#include "script/frontend/ast/call_expr.h"
#include "script/frontend/ast/case_list_elem.h"
#include "script/frontend/ast/class_section.h"
#include "script/frontend/ast/class_type.h"
#include "script/frontend/ast/compoundst.h"
#include "script/frontend/ast/const_def.h"
#include "script/frontend/ast/const_def_part.h"
#include "script/frontend/ast/constant.h"
#include "script/frontend/ast/decl_part.h"
#include "script/frontend/ast/decl_part_list.h"
#include "script/frontend/ast/deref_expr.h"
#include "script/frontend/ast/enum_type.h"
#include "script/frontend/ast/expr.h"
#include "script/frontend/ast/expr_list.h"
#include "script/frontend/ast/file_type.h"
#include "script/frontend/ast/formal_param.h"
#include "script/frontend/ast/forst.h"
#include "script/frontend/ast/function_type.h"
#include "script/frontend/ast/gotost.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/idx_expr.h"
#include "script/frontend/ast/ifst.h"
#include "script/frontend/ast/inheritedst.h"
#include "script/frontend/ast/internalexpr.h"
#include "script/frontend/ast/internalfst.h"
#include "script/frontend/ast/label_decl_part.h"
#include "script/frontend/ast/labelst.h"
#include "script/frontend/ast/node.h"
#include "script/frontend/ast/onst.h"
#include "script/frontend/ast/pascalsource.h"
#include "script/frontend/ast/pointer_type.h"
#include "script/frontend/ast/primary.h"
#include "script/frontend/ast/primary_accessor.h"
#include "script/frontend/ast/proc_decl.h"
#include "script/frontend/ast/proc_def.h"
#include "script/frontend/ast/procst.h"
#include "script/frontend/ast/program.h"
#include "script/frontend/ast/raisest.h"
#include "script/frontend/ast/readst.h"
#include "script/frontend/ast/repeatst.h"
#include "script/frontend/ast/sequence.h"
#include "script/frontend/ast/set_construct.h"
#include "script/frontend/ast/set_type.h"
#include "script/frontend/ast/simple_type.h"
#include "script/frontend/ast/statement.h"
#include "script/frontend/ast/stprogram.h"
#include "script/frontend/ast/strst.h"
#include "script/frontend/ast/subrange_type.h"
#include "script/frontend/ast/switchst.h"
#include "script/frontend/ast/tryst.h"
#include "script/frontend/ast/type.h"
#include "script/frontend/ast/type_def.h"
#include "script/frontend/ast/type_def_part.h"
#include "script/frontend/ast/unary.h"
#include "script/frontend/ast/unit_spec.h"
#include "script/frontend/ast/unit.h"
#include "script/frontend/ast/uses_part.h"
#include "script/frontend/ast/var_decl.h"
#include "script/frontend/ast/var_decl_part.h"
#include "script/frontend/ast/whilest.h"
#include "script/frontend/ast/withst.h"
#include "script/frontend/ast/write_list.h"
#include "script/frontend/ast/write_param.h"
#include "script/frontend/ast/writest.h"
#include "script/frontend/ast/codes.h"
#include "script/frontend/ast/takevariant.h"

#include <boost/variant/get.hpp>

namespace PascalLike {

// Makes v hold a new T at pos and returns it for the production to fill.
// The node is built in place, so nothing already parsed is copied. The
// variant's own assignment would build the node twice (a held node is
// copied into a new one when the wrapper moves): the new node is taken over
// instead.
template <class T, class V>
T &placeNode(V &v, const SourcePos &pos)
{
    V fresh{T(pos)};
    AST::takeVariant(v, fresh);
    return boost::get<T>(v);
}

// Gives node the state a new T at pos has. A node still as new (placeNode
// made it, or the caller default-built it) only takes the position: a new
// node moved in would cost more than the rest of the production.
template <class T>
void renew(T &node, const SourcePos &pos, bool asNew)
{
    if (asNew) {
        node._pos = pos;
        node._flags = 0;
    } else {
        node = T(pos);
    }
}

} // namespace PascalLike
