/*
 * Tracks what a designator stands for after each step. A step stores its variable, function or
 * type, sets kind to say which of them counts, and then derives the class of the current value;
 * currentType reads the same state back. A member access takes two calls: enterMember makes the
 * value's class the lookup context, then resolve searches it. False means the step does not apply.
 */
#include "script/vm/codegen/accesscursor.h"

#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"

#include <limits>

// Puts the class's self variable in place but leaves kind alone, so currentType reports it just
// when kind is Variable.
void AccessCursor::setContextClass(ClassObj *cls)
{
    contextClass = cls;
    if (cls && symbols)
        variable = symbols->findSelf();
}

bool AccessCursor::setVariable(VarObj *v)
{
    if (!v) {
        kind = Nothing;
        return false;
    }
    variable = v;
    kind = Variable;
    refreshValueClass();
    return true;
}

// The method flag matters later: enterMember refuses a Function but lets a Method through.
bool AccessCursor::setFunction(FuncObj *f, bool isMethod)
{
    if (!f) {
        kind = Nothing;
        return false;
    }
    function = f;
    kind = isMethod ? Method : Function;
    refreshValueClass();
    return true;
}

bool AccessCursor::setType(const TypeDesc *t)
{
    if (!t || t->isUndefined()) {
        kind = Nothing;
        return false;
    }
    type = TypeRef(t);
    kind = Value;
    refreshValueClass();
    return true;
}

// Must run after kind and its matching field are set, because currentType chooses by kind.
void AccessCursor::refreshValueClass()
{
    valueClass = nullptr;
    const TypeDesc *t = currentType().type();
    if (t && t->isClass() && symbols)
        valueClass = symbols->findClass(t->name());
}

bool AccessCursor::fieldOf(ClassObj *cls, const QString &name)
{
    if (!cls || !cls->typeRef().type())
        return false;
    const TypeDesc *classType = cls->typeRef().type();
    const TypeDesc *t = classType->fieldType(name);
    if (!t || t->isUndefined())
        return false;
    // Stored after setType succeeds, so a failed lookup leaves the earlier offset in place.
    const int offset = classType->fieldOffset(name);
    if (!setType(t))
        return false;
    fieldOffset = offset;
    return true;
}

// The first match wins, so a method hides a field and a field hides a variable of the same name.
// LookupMember (0x08 + 0x10 + 0x20 = 0x38) skips plain variables and functions. When nothing
// matches, kind is unchanged.
bool AccessCursor::resolve(const QString &name, std::uint32_t flags)
{
    if (!symbols)
        return false;
    if ((flags & LookupMethod) && contextClass && contextClass->memberScope()) {
        if (FuncObj *f = symbols->findFunction(name, contextClass->memberScope()))
            return setFunction(f, true);
    }
    if ((flags & LookupField) && fieldOf(contextClass, name))
        return true;
    if (flags & LookupVariable) {
        if (VarObj *v = symbols->findVariable(name))
            return setVariable(v);
    }
    if (flags & LookupFunction) {
        if (FuncObj *f = symbols->findFunction(name))
            return setFunction(f, false);
    }
    if ((flags & LookupQualifiedStatic) && function) {
        // A static of a method is kept as a class field under the routine's name: x in Foo is
        // looked up as "foo.x". The outer class is tried too, since enterMember may have moved the
        // context away from it.
        const QString qualified = function->name().toLower() + QLatin1Char('.') + name;
        if (fieldOf(contextClass, qualified))
            return true;
        if (outerClass && fieldOf(outerClass, qualified))
            return true;
    }
    return false;
}

bool AccessCursor::enterMember()
{
    if (kind == Nothing || kind == Function)
        return false;
    fieldOffset = 0;
    outerClass = contextClass;
    // Null when the value is not of a class; resolve then finds no method or field.
    contextClass = valueClass;
    valueClass = nullptr;
    return true;
}

// A pointer's target and an array's element are both the single field type, so indexArray goes
// through here too.
bool AccessCursor::dereference()
{
    const TypeDesc *t = currentType().type();
    if (!t || t->fieldTypes().size() != 1 || !t->fieldTypes().front())
        return false;
    lowBound = 0;
    return setType(t->fieldTypes().front());
}

bool AccessCursor::indexArray()
{
    const TypeDesc *t = currentType().type();
    if (!t || t->kind() != TypeDesc::Array)
        return false;
    if (!dereference())
        return false;
    // Set after dereference, which resets the low bound to 0. The pointer t still refers to the
    // array's type, not the element's.
    lowBound = static_cast<std::int32_t>(t->lowBound());
    highBound = t->highBound();
    return true;
}

bool AccessCursor::indexString()
{
    const TypeDesc *t = currentType().type();
    if (!t || t->kind() != TypeDesc::Scalar || t->baseType() != 12 || !symbols)
        return false;
    return setType(symbols->typeByName(QStringLiteral("__string_char")));
}

bool AccessCursor::addressOf()
{
    const TypeRef current = currentType();
    if (current.isLiteral() || !current.type() || !symbols)
        return false;
    const TypeDesc *pointer = symbols->registerType(TypeDesc::pointer(current.type()), true);
    if (!setType(pointer))
        return false;
    // The pointer is a plain value. No step of the cursor sets this mark back to 1.
    isReference = 0;
    return true;
}

// The call's result replaces the function as the current value, so a returned class can be entered
// next. Without a function the type is left empty.
bool AccessCursor::markCalled()
{
    called = 1;
    isReference = 0;
    const TypeDesc *result = function ? function->typeRef().type() : nullptr;
    type = TypeRef(result);
    kind = Value;
    refreshValueClass();
    return true;
}

TypeRef AccessCursor::currentType() const
{
    TypeRef t;
    switch (kind) {
    case Variable:
        if (!variable)
            return TypeRef(TypeDesc::undefined());
        // Type and const mark are copied alone; the reference mark comes from the cursor, at the
        // end.
        t = TypeRef(variable->typeRef().type());
        t.setConst(variable->typeRef().isConst());
        break;
    // Kind 4 has no enumerator and is read like Value, as in isData.
    case 4:
    case Value:
        t = type;
        break;
    case Function:
    case Method:
        if (!function)
            return TypeRef(TypeDesc::undefined());
        t = function->typeRef();
        break;
    default:
        return TypeRef(symbols ? symbols->undefinedType() : TypeDesc::undefined());
    }
    t.setReference(isReference != 0);
    return t;
}
