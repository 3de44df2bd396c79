#include "script/frontend/namedobj.h"

#include "script/frontend/scope.h"
#include "script/frontend/typedesc.h"

NamedObj::NamedObj(const QString &name, const TypeRef &type, int kind, std::uint32_t flags)
    : m_name(name.toLower()), m_declaredName(name), m_typeRef(type), m_flags(flags), m_kind(kind)
{
}

NamedObj::~NamedObj() = default;

void NamedObj::setForward(bool on)
{
    if (on)
        m_flags |= ForwardFlag;
    else
        m_flags &= ~ForwardFlag;
}

bool NamedObj::isExternalMarked() const
{
    return isExternal() && (m_flags & MarkedFlag);
}

bool NamedObj::markExternal()
{
    if (!isExternal() || (m_flags & MarkedFlag))
        return false;
    m_flags |= MarkedFlag;
    return true;
}

void NamedObj::setScope(Scope *scope)
{
    m_scope = scope;
}

int NamedObj::scopeLevel() const
{
    if (!m_scope)
        return 0;
    return m_scope->level() + (m_kind == Function ? 1 : 0);
}

QString NamedObj::typeName() const
{
    return m_typeRef.type() ? m_typeRef.type()->name() : QString();
}

int NamedObj::fieldOffset(const QString &name) const
{
    return m_typeRef.type() ? m_typeRef.fieldOffset(name.toLower()) : -1;
}

const TypeDesc *NamedObj::fieldType(const QString &name) const
{
    return m_typeRef.type() ? m_typeRef.type()->fieldType(name.toLower()) : TypeDesc::undefined();
}
