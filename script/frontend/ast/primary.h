#pragma once

#include "script/frontend/ast/node.h"

#include "script/frontend/ast/primary_accessor.h"

#include <QList>
#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

struct constant;
struct expr_list;
struct ident;
struct internalexpr;

// A designator or value with the accessors applied to it left to right.
struct primary : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<ident>, boost::recursive_wrapper<expr_list>, boost::recursive_wrapper<constant>, boost::recursive_wrapper<internalexpr>>;

    variant_type _expr;
    QList<primary_accessor> _accessors;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    primary();
    explicit primary(const SourcePos &pos);
    primary(const primary &other);
    primary(primary &&other);
    primary &operator=(const primary &other);
    primary &operator=(primary &&other);
    ~primary() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
