/*
 * Makes variable objects, each factory fixing the flags and size for its kind of storage; an
 * external one starts at address -1 until setAddress() is called. The factories return objects
 * made with new, and the caller takes them over.
 */
#include "script/frontend/varobj.h"

VarObj::VarObj(const QString &name, const TypeRef &type, int address, int size, std::uint32_t flags)
    : NamedObj(name, type, Variable, flags), m_address(address), m_size(size)
{
}

VarObj *VarObj::frame(const QString &name, const TypeRef &type, int address, int size, bool constant)
{
    return new VarObj(name, type, address, size, constant ? ConstantFlag : 0);
}

VarObj *VarObj::makeStatic(const QString &name, const TypeRef &type, int address)
{
    return new VarObj(name, type, address, 0, StaticFlag);
}

VarObj *VarObj::external(const QString &name, const TypeRef &type, bool constant)
{
    return new VarObj(name, type, -1, 0, ExternalFlag | (constant ? ConstantFlag : 0));
}
