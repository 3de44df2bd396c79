#pragma once

#include "script/frontend/ast/node.h"

#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

struct access_expr;
struct address_expr;
struct call_expr;
struct deref_expr;
struct idx_expr;

// One accessor after a primary: address, call, dereference, index or field.
struct primary_accessor : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<address_expr>, boost::recursive_wrapper<call_expr>, boost::recursive_wrapper<deref_expr>, boost::recursive_wrapper<idx_expr>, boost::recursive_wrapper<access_expr>>;

    variant_type _primary_accessor;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    primary_accessor();
    explicit primary_accessor(const SourcePos &pos);
    primary_accessor(const primary_accessor &other);
    primary_accessor(primary_accessor &&other);
    primary_accessor &operator=(const primary_accessor &other);
    primary_accessor &operator=(primary_accessor &&other);
    ~primary_accessor() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
