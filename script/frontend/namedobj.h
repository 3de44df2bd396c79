#pragma once

#include "script/frontend/typeref.h"

#include <QString>

#include <cstdint>

class Scope;
class TypeDesc;

// A name that a script or the host declared: the base of variables,
// functions and classes. The scope that lists a symbol owns it and deletes
// it through the virtual destructor. Nothing here reports errors.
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
    virtual ~NamedObj();
    NamedObj(const NamedObj &) = delete;
    NamedObj &operator=(const NamedObj &) = delete;

    const QString &name() const { return m_name; }
    const QString &declaredName() const { return m_declaredName; }
    const QString &comment() const { return m_comment; }
    void setComment(const QString &comment) { m_comment = comment; }
    TypeRef typeRef() const { return m_typeRef; }
    // Points the symbol at type with all reference flags cleared.
    void setType(const TypeDesc *type) { m_typeRef = TypeRef(type); }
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

    virtual void setScope(Scope *scope);
    Scope *scope() const { return m_scope; }
    // The frame level the code generator addresses the symbol by: 0 without
    // a scope, else the scope's level, plus one for a function (the level of
    // the frame its code runs in).
    int scopeLevel() const;

    int size() const { return m_typeRef.size(); }
    QString typeName() const;
    int baseType() const { return m_typeRef.baseType(); }
    int fieldOffset(const QString &name) const;
    const TypeDesc *fieldType(const QString &name) const;

private:
    QString m_name;
    QString m_declaredName;
    QString m_comment;
    TypeRef m_typeRef;
    Scope *m_scope = nullptr;
    // The flags, group and kind share eight bytes, so that a variable's
    // own two numbers follow in the room a derived class may take: 72
    // bytes a variable, where 80 held one before. A group is a small
    // number (completion lists), a kind one of Kind.
    std::uint32_t m_flags;
    std::int16_t m_group = 1;
    std::uint8_t m_kind;
};
