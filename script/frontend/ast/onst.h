#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/ident.h"
#include "script/frontend/ast/statement.h"

#include <boost/variant.hpp>

namespace AST {

struct type;

// An ON handler of an EXCEPT part.
// It has no saved form: serialize throws "onst not defined".
struct onst : _node
{
    ident _ident;
    boost::recursive_wrapper<type> _type;
    statement _statement;

    onst();
    explicit onst(const SourcePos &pos);
    onst(const onst &other);
    onst(onst &&other);
    onst &operator=(const onst &other);
    onst &operator=(onst &&other);
    ~onst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
