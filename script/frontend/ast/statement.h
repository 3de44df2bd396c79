/*
 * Declares the node through which all kinds of statement are stored, so that lists and loop bodies
 * can mix them. The variant is the sole record of the kind; there is no separate tag to keep in
 * step.
 */
#pragma once

#include "script/frontend/ast/node.h"

#include <QStringList>
#include <boost/variant.hpp>

namespace AST {

// Forward declarations suffice because recursive_wrapper accepts incomplete types. Including
// repeatst.h here would close a cycle, as it reaches this header again through sequence.h.
struct assignmentst;
struct compoundst;
struct forst;
struct gotost;
struct ifst;
struct inheritedst;
struct internalfst;
struct labelst;
struct onst;
struct procst;
struct raisest;
struct readst;
struct repeatst;
struct strst;
struct switchst;
struct tryst;
struct whilest;
struct withst;
struct writest;

// One statement of any kind; empty when none was written.
struct statement : _node
{
    using variant_type = boost::variant<boost::blank, boost::recursive_wrapper<compoundst>, boost::recursive_wrapper<assignmentst>, boost::recursive_wrapper<gotost>, boost::recursive_wrapper<switchst>, boost::recursive_wrapper<ifst>, boost::recursive_wrapper<forst>, boost::recursive_wrapper<whilest>, boost::recursive_wrapper<repeatst>, boost::recursive_wrapper<procst>, boost::recursive_wrapper<withst>, boost::recursive_wrapper<labelst>, boost::recursive_wrapper<tryst>, boost::recursive_wrapper<writest>, boost::recursive_wrapper<readst>, boost::recursive_wrapper<strst>, boost::recursive_wrapper<raisest>, boost::recursive_wrapper<inheritedst>, boost::recursive_wrapper<onst>, boost::recursive_wrapper<internalfst>>;

    // Starts as boost::blank with which() 0, because a variant default-constructs its first
    // alternative. Code that visits the contents must include the headers of the kinds.
    variant_type _statement;

    // The alternative names by kind index; index 0 is the empty alternative.
    static const QStringList &kindNames();

    statement();
    explicit statement(const SourcePos &pos);
    statement(const statement &other);
    statement(statement &&other);
    statement &operator=(const statement &other);
    statement &operator=(statement &&other);
    ~statement() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
