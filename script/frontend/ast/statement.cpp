/*
 * Saves, loads, copies and moves a statement of any kind by passing the work to the alternative
 * its variant holds. Saving writes the content and then the kind name; loading with
 * SerialLoadKinds reads the name, builds that kind and fills it. The many node headers are needed
 * because the variant code here works on complete types.
 */
#include "script/frontend/ast/statement.h"

#include "script/frontend/ast/compoundst.h"
#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/ast/gotost.h"
#include "script/frontend/ast/switchst.h"
#include "script/frontend/ast/ifst.h"
#include "script/frontend/ast/forst.h"
#include "script/frontend/ast/whilest.h"
#include "script/frontend/ast/repeatst.h"
#include "script/frontend/ast/procst.h"
#include "script/frontend/ast/withst.h"
#include "script/frontend/ast/labelst.h"
#include "script/frontend/ast/tryst.h"
#include "script/frontend/ast/writest.h"
#include "script/frontend/ast/readst.h"
#include "script/frontend/ast/strst.h"
#include "script/frontend/ast/raisest.h"
#include "script/frontend/ast/inheritedst.h"
#include "script/frontend/ast/onst.h"
#include "script/frontend/ast/internalfst.h"
#include "script/frontend/ast/serialfields.h"
#include "script/frontend/ast/takevariant.h"

namespace AST {

const QStringList &statement::kindNames()
{
    // Entries must stay in step with variant_type: repeatst is number 8 in both, and internalfst,
    // the last, is 19.
    static const QStringList names{QString(), QStringLiteral("compoundst"), QStringLiteral("assignmentst"), QStringLiteral("gotost"), QStringLiteral("switchst"), QStringLiteral("ifst"), QStringLiteral("forst"), QStringLiteral("whilest"), QStringLiteral("repeatst"), QStringLiteral("procst"), QStringLiteral("withst"), QStringLiteral("labelst"), QStringLiteral("tryst"), QStringLiteral("writest"), QStringLiteral("readst"), QStringLiteral("strst"), QStringLiteral("raisest"), QStringLiteral("inheritedst"), QStringLiteral("onst"), QStringLiteral("internalfst")};
    return names;
}

statement::statement() = default;

statement::statement(const SourcePos &pos) : _node(pos) {}

statement::statement(const statement &other) = default;

statement &statement::operator=(const statement &other) = default;

statement::statement(statement &&other) : _node(other)
{
    // The variant is still blank here, since the initializer list names only the base.
    takeVariant(_statement, other._statement);
}

statement &statement::operator=(statement &&other)
{
    if (this == &other)
        return *this;
    _node::operator=(other);
    takeVariant(_statement, other._statement);
    return *this;
}

statement::~statement() = default;

void statement::serialize(DataTree &tree, int flags)
{
    _node::serialize(tree, flags);
    // A held readst, raisest or onst throws from its own serialize, which ends the save or load of
    // everything around it.
    serialVariant(tree, QStringLiteral("_statement"), _statement, kindNames(), flags);
}

} // namespace AST
