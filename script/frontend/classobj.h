#pragma once

#include "script/frontend/namedobj.h"

#include <QStringList>

// A script or host class. Its member scope is made when the class is placed
// in a scope and is owned by that scope; member lookups run on through the
// parent class's member scope, so inherited members are found.
class ClassObj : public NamedObj
{
public:
    ClassObj(const QString &name, const TypeDesc *type, ClassObj *parentClass);

    // Hides NamedObj's: also makes the member scope.
    void setScope(Scope *scope);
    ClassObj *parentClass() const { return m_parentClass; }
    Scope *memberScope() const { return m_memberScope; }
    // The member names the editor offers after "object.".
    QStringList fieldNames() const;

private:
    ClassObj *m_parentClass;
    Scope *m_memberScope = nullptr;
};
