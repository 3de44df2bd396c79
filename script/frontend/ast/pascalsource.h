#pragma once

#include "script/frontend/ast/node.h"

#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

struct program;
struct stProgram;
struct unit;

// The top node of a parsed source: a program, a unit or a Structured-Text program.
struct pascalSource : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<program>, boost::recursive_wrapper<unit>, boost::recursive_wrapper<stProgram>>;

    variant_type _pascal;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    pascalSource();
    explicit pascalSource(const SourcePos &pos);
    pascalSource(const pascalSource &other);
    pascalSource(pascalSource &&other);
    pascalSource &operator=(const pascalSource &other);
    pascalSource &operator=(pascalSource &&other);
    ~pascalSource() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
