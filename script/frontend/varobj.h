#pragma once

#include "script/frontend/namedobj.h"

// A script or host variable. A frame variable's address is its slot offset
// in the owning scope's frame; a static or external variable's address is
// its index in the machine's variable table, stored once that entry exists.
class VarObj : public NamedObj
{
public:
    VarObj(const QString &name, const TypeRef &type, int address, int size, std::uint32_t flags);

    static VarObj *frame(const QString &name, const TypeRef &type, int address, int size, bool constant);
    static VarObj *makeStatic(const QString &name, const TypeRef &type, int address);
    // Address -1 until the caller has made the host entry.
    static VarObj *external(const QString &name, const TypeRef &type, bool constant);

    int address() const { return m_address; }
    void setAddress(int address) { m_address = address; }
    // Frame slots taken: 0 for static and external variables.
    int size() const { return m_size; }

private:
    int m_address;
    int m_size;
};
