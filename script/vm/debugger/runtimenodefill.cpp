/*
 * Turns the external or frame variables of a symbol table into built value trees and appends them
 * to the parent's children, keeping the nodes already there.
 */
#include "script/vm/debugger/runtimenodefill.h"

#include "script/frontend/scope.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/varobj.h"
#include "script/vm/debugger/runtimenode.h"

namespace {

void appendNodes(RuntimeNode *parent, const QList<VarObj *> &variables)
{
    for (const VarObj *variable : variables) {
        auto *node = new RuntimeNode(parent);
        // build leaves this node's own id alone; the name set next becomes the start of full names
        // such as a[2].x.
        node->build(variable->typeRef().type());
        node->id = variable->name();
        node->comment = variable->comment();
        parent->children.append(node);
    }
}

} // namespace

void fillExternalNodes(const SymbolTable &table, RuntimeNode *parent)
{
    if (parent && table.globalScope())
        appendNodes(parent, table.globalScope()->externalVariables());
}

void fillFrameNodes(const SymbolTable &, RuntimeNode *parent, const Scope *scope)
{
    if (parent && scope)
        appendNodes(parent, scope->frameVariables());
}
