#pragma once

#include "script/frontend/typeref.h"

#include <QString>

#include <cstdint>

class ClassObj;
class FuncObj;
class SymbolTable;
class TypeDesc;
class VarObj;

// Follows a designator such as a.b[i]^.c(x) one step at a time through the
// symbol table: what the path designates so far, its type, the slot offset
// still to apply and the low bound of the array being indexed. The code
// generator drives it while it emits the code of the same path. A value;
// the pointers belong to the symbol table.
class AccessCursor
{
public:
    enum Kind : std::int32_t { Nothing = 0, Variable = 1, Function = 2, Method = 3, Value = 5 };
    // Lookup flags of resolve, tried in the order method, field, variable,
    // function, qualified static.
    enum Lookup : std::uint32_t {
        LookupVariable = 0x02,
        LookupFunction = 0x04,
        LookupField = 0x08,
        LookupMethod = 0x10,
        LookupQualifiedStatic = 0x20,
        LookupAll = 0x3e,
        LookupMember = 0x38
    };

    std::int32_t kind = Nothing;
    ClassObj *outerClass = nullptr;
    ClassObj *contextClass = nullptr;
    ClassObj *valueClass = nullptr;
    std::int32_t fieldOffset = -1;
    std::int32_t lowBound = 0;
    std::int64_t highBound = 0;
    std::uint8_t isReference = 1;
    std::uint8_t called = 0;
    VarObj *variable = nullptr;
    FuncObj *function = nullptr;
    TypeRef type;
    SymbolTable *symbols = nullptr;

    explicit AccessCursor(SymbolTable *table = nullptr) : symbols(table) {}

    void setContextClass(ClassObj *cls);
    bool setVariable(VarObj *v);
    bool setFunction(FuncObj *f, bool isMethod);
    bool setType(const TypeDesc *t);

    bool resolve(const QString &name, std::uint32_t flags);
    bool enterMember();
    bool dereference();
    bool addressOf();
    bool indexArray();
    bool indexString();
    bool markCalled();

    TypeRef currentType() const;
    bool isFunction() const { return kind == Function || kind == Method; }
    bool isData() const { return kind == Variable || kind == 4 || kind == Value; }

private:
    void refreshValueClass();
    bool fieldOf(ClassObj *cls, const QString &name);
};
