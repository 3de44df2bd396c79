/*
 * Declares a node that holds one of nine kinds of type, or none. The kinds are only
 * forward-declared: recursive_wrapper keeps the held one on the heap, so a kind may itself contain
 * a type without an endless object size.
 */
#pragma once

#include "script/frontend/ast/node.h"

#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

struct array_type;
struct class_type;
struct enum_type;
struct file_type;
struct function_type;
struct pointer_type;
struct set_type;
struct simple_type;
struct subrange_type;

// A type of any kind.
struct type : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<simple_type>, boost::recursive_wrapper<array_type>, boost::recursive_wrapper<set_type>, boost::recursive_wrapper<file_type>, boost::recursive_wrapper<pointer_type>, boost::recursive_wrapper<subrange_type>, boost::recursive_wrapper<enum_type>, boost::recursive_wrapper<function_type>, boost::recursive_wrapper<class_type>>;

    // Starts as boost::blank, index 0. A new kind has to be added here and in kindNames at the
    // same position.
    variant_type _type;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    type();
    explicit type(const SourcePos &pos);
    type(const type &other);
    type(type &&other);
    type &operator=(const type &other);
    type &operator=(type &&other);
    ~type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
