/*
 * Gives a class its member scope once it is placed in a scope, and gathers member names from that
 * scope and from the type descriptor.
 */
#include "script/frontend/classobj.h"

#include "script/frontend/scope.h"
#include "script/frontend/typedesc.h"

ClassObj::ClassObj(const QString &name, const TypeDesc *type, ClassObj *parentClass)
    : NamedObj(name, TypeRef(type), Class, 0), m_parentClass(parentClass)
{
}

void ClassObj::setScope(Scope *scope)
{
    NamedObj::setScope(scope);
    // A member scope is made only once: a later call passes the new scope to the base but keeps
    // the existing members.
    if (m_memberScope || !scope)
        return;
    // The parent class must already have its member scope at this point; otherwise lookups
    // continue in the enclosing scope and inherited members are not linked in.
    Scope *lookupParent = (m_parentClass && m_parentClass->memberScope()) ? m_parentClass->memberScope() : scope;
    m_memberScope = scope->createChild(lookupParent);
}

QStringList ClassObj::fieldNames() const
{
    QStringList names;
    if (m_memberScope) {
        names = m_memberScope->symbolNames();
        // The parent's function names stand in only when this class has no symbols and its lookup
        // parent is not the enclosing scope.
        if (names.isEmpty() && m_memberScope->parent() != scope() && m_parentClass && m_parentClass->memberScope())
            names = m_parentClass->memberScope()->functionNames(0);
    }
    if (typeRef().type())
        names.append(typeRef().type()->fieldNames());
    return names;
}
