#pragma once

#include <QString>

#include <cstdint>

class TypeDesc;

// The light handle to a type that symbols, parameters and expression results
// carry: a descriptor pointer (not owned, may be null) and three flags.
// Copied by value.
class TypeRef
{
public:
    TypeRef(const TypeDesc *type = nullptr) : m_type(type) {}

    const TypeDesc *type() const { return m_type; }
    // The descriptor's base code; needs a type.
    int baseType() const;
    // 0 without a type, 1 for a value held by reference, else the type's size.
    int size() const;
    // A type is present and it is not the undefined scalar.
    bool isValid() const;
    // The descriptor's field offset; needs a type.
    int fieldOffset(const QString &name) const;

    bool isConst() const { return m_isConst != 0; }
    void setConst(bool on) { m_isConst = on ? 1 : 0; }
    bool isReference() const { return m_isReference != 0; }
    void setReference(bool on) { m_isReference = on ? 1 : 0; }
    bool isLiteral() const { return m_isLiteral != 0; }
    void setLiteral(bool on) { m_isLiteral = on ? 1 : 0; }

private:
    const TypeDesc *m_type;
    std::uint8_t m_isConst = 0;
    std::uint8_t m_isReference = 0;
    std::uint8_t m_isLiteral = 0;
};
