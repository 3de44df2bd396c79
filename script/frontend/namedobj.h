#pragma once

#include "script/frontend/typeref.h"

#include <QString>

#include <cstdint>

class Scope;
class TypeDesc;

// A name that a script or the host declared: the base of variables,
// functions and classes. The scope that lists a symbol owns it and deletes
// it through Deleter, which picks the class by kind(): no virtual table,
// eight bytes a symbol less. Nothing here reports errors.
class NamedObj
{
public:
    enum Kind { Variable = 1, Function = 2, Class = 3 };
    // Flag bits.
    static constexpr std::uint32_t StaticFlag = 1;    // in the machine's variable table, not a frame
    static constexpr std::uint32_t ExternalFlag = 2;  // a host variable or host function
    static constexpr std::uint32_t ConstantFlag = 4;
    static constexpr std::uint32_t ForwardFlag = 8;   // a function whose body is still to come
    static constexpr std::uint32_t MarkedFlag = 0x10; // one-shot mark of an external symbol

    NamedObj(const QString &name, const TypeRef &type, int kind, std::uint32_t flags);
    NamedObj(const NamedObj &) = delete;
    NamedObj &operator=(const NamedObj &) = delete;

    const QString &name() const { return m_name; }
    // As declared: name() with the case it was written in.
    QString declaredName() const;
    // Empty unless the host gave one.
    const QString &comment() const;
    void setComment(const QString &comment);
    TypeRef typeRef() const
    {
        TypeRef type(m_type);
        type.setConst(m_typeBits & ConstBit);
        type.setReference(m_typeBits & ReferenceBit);
        type.setLiteral(m_typeBits & LiteralBit);
        return type;
    }
    // Points the symbol at type with all reference flags cleared.
    void setType(const TypeDesc *type)
    {
        m_type = type;
        m_typeBits = 0;
    }
    int kind() const { return m_kind; }
    int group() const { return m_group; }
    void setGroup(int group) { m_group = static_cast<std::int16_t>(group); }
    std::uint32_t flags() const { return m_flags; }

    bool isStatic() const { return m_flags & StaticFlag; }
    bool isExternal() const { return m_flags & ExternalFlag; }
    bool isConstant() const { return m_flags & ConstantFlag; }
    bool isForward() const { return m_flags & ForwardFlag; }
    void setForward(bool on);
    bool isExternalMarked() const;
    // True once for an external symbol; false for anything else.
    bool markExternal();

    // ClassObj's own also makes its member scope: call it on the class.
    void setScope(Scope *scope);
    Scope *scope() const { return m_scope; }
    // The frame level the code generator addresses the symbol by: 0 without
    // a scope, else the scope's level, plus one for a function (the level of
    // the frame its code runs in).
    int scopeLevel() const;

    int size() const { return typeRef().size(); }
    QString typeName() const;
    int baseType() const { return typeRef().baseType(); }
    int fieldOffset(const QString &name) const;
    const TypeDesc *fieldType(const QString &name) const;

    // Deletes a symbol of any kind as the class it was made as.
    struct Deleter
    {
        void operator()(NamedObj *symbol) const;
    };

protected:
    // Not virtual: a symbol is deleted as its own class or through Deleter.
    ~NamedObj();

private:
    static constexpr int upperCaseBits = 24;
    // The type reference's three flags.
    enum TypeBit : std::uint8_t { ConstBit = 1, ReferenceBit = 2, LiteralBit = 4 };

    QString m_name;
    // The type reference is kept as its descriptor here and its flags in
    // the byte the numbers below leave over; a host's comment and a name
    // m_upperCase cannot give back as written, which few symbols have, are
    // kept aside: 40 bytes a variable, where 56 held one before (the
    // heap's blocks grow in steps of 16).
    const TypeDesc *m_type;
    Scope *m_scope = nullptr;
    // A group is a small number (completion lists), a kind one of Kind.
    std::uint32_t m_flags : 8;
    // Bit i: character i of an ASCII name was written in upper case.
    std::uint32_t m_upperCase : upperCaseBits;
    std::int16_t m_group = 1;
    std::uint8_t m_kind;
    std::uint8_t m_typeBits : 3;
    // A comment waits aside for this symbol.
    std::uint8_t m_commented : 1;
    // The name as written waits aside (not ASCII, or too long for
    // m_upperCase).
    std::uint8_t m_writtenAside : 1;
};
