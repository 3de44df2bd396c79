#pragma once

#include "script/frontend/ast/node.h"

#include <QString>
#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

struct set_construct;

// A literal: bool, 64-bit integer, double, text or a set constructor.
struct constant : _node
{
    using variant_type = boost::variant<boost::blank, bool, qint64, double, QString, boost::recursive_wrapper<set_construct>>;

    variant_type _constant;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    constant();
    explicit constant(const SourcePos &pos);
    constant(const constant &other);
    constant(constant &&other);
    constant &operator=(const constant &other);
    constant &operator=(constant &&other);
    ~constant() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
