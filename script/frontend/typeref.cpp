/*
 * Forwards a type handle's questions to its descriptor; size() and isValid() accept a null one,
 * the others dereference it.
 */
#include "script/frontend/typeref.h"

#include "script/frontend/typedesc.h"

int TypeRef::baseType() const
{
    return m_type->baseType();
}

int TypeRef::size() const
{
    if (!m_type)
        return 0;
    return m_isReference ? 1 : m_type->size();
}

bool TypeRef::isValid() const
{
    return m_type && !m_type->isUndefined();
}

int TypeRef::fieldOffset(const QString &name) const
{
    return m_type->fieldOffset(name);
}
