#pragma once

#include "script/frontend/ast/node.h"

#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

struct binary;
struct primary;
struct unary;

// An expression: a primary, a unary or a binary operation.
struct expr : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<primary>, boost::recursive_wrapper<unary>, boost::recursive_wrapper<binary>>;

    variant_type _expr;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    expr();
    explicit expr(const SourcePos &pos);
    expr(const expr &other);
    expr(expr &&other) noexcept;
    expr &operator=(const expr &other);
    expr &operator=(expr &&other);
    ~expr() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
