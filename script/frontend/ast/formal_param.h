#pragma once

#include "script/frontend/ast/node.h"

#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

struct proc_decl;
struct var_decl;

// A formal parameter; _flags holds ParamFlags.
struct formal_param : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<var_decl>, boost::recursive_wrapper<proc_decl>>;

    variant_type _formal_param;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    formal_param();
    explicit formal_param(const SourcePos &pos);
    formal_param(const formal_param &other);
    formal_param(formal_param &&other);
    formal_param &operator=(const formal_param &other);
    formal_param &operator=(formal_param &&other);
    ~formal_param() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
