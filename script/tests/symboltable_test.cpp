/*
 * Runs SymbolTable through declarations, nested scopes, type registration, exports and reset, and
 * checks both the objects it returns and the messages it reports. The fixture gives each test a
 * fresh table tied to its own message list. A type is looked up or registered first, named with
 * renameType() if need be, and only then used in a declaration. Entering a scope changes where
 * variables go and where searches begin, and a refused declaration returns null. The closing test
 * leaves the table out and tries Scope's own lookup at several sizes.
 */
#include "script/frontend/symboltable.h"

#include "config/document/datatree.h"
#include "core/compiler/compilermessages.h"
#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/scope.h"
#include "script/frontend/varobj.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SymbolTableTest : testing::Test
{
    CompilerMessages messages;
    // Holds the address of messages, so it must be declared after it: members are built in order
    // and destroyed in reverse, which keeps the list alive for as long as the table.
    SymbolTable table{&messages};

    // An unknown name yields the undefined type and not null, so a misspelt name here does not
    // fail by itself.
    TypeRef type(const char *name) { return TypeRef(table.typeByName(QString::fromLatin1(name))); }
    QStringList texts() const
    {
        QStringList list;
        for (const CompilerMessage &m : messages.messages)
            list.append(m.text);
        return list;
    }
    // Leaves the result as a type name for declareFunction() to resolve. The default empty name
    // stands for no result, which the dump shows as ret:[0].
    FuncDecl func(const char *name, const char *resultType = "")
    {
        FuncDecl d;
        d.name = QString::fromLatin1(name);
        d.typeName = QString::fromLatin1(resultType);
        return d;
    }
};

TEST_F(SymbolTableTest, BuiltInTypesAndAliases)
{
    struct Case
    {
        const char *alias;
        int code;
        const char *name;
    } cases[] = {
        {"boolean", 0, "bool"},      {"BIT", 0, "bool"},        {"single", 1, "float32"},
        {"float", 1, "float32"},     {"real", 2, "float64"},    {"lreal", 2, "float64"},
        {"double", 2, "float64"},    {"char", 3, "int8"},       {"sint", 3, "int8"},
        {"byte", 4, "uint8"},        {"usint", 4, "uint8"},     {"smallint", 5, "int16"},
        {"word", 6, "uint16"},       {"INTEGER", 7, "int32"},   {"dint", 7, "int32"},
        {"longint", 7, "int32"},     {"int", 7, "int32"},       {"longword", 8, "uint32"},
        {"udint", 8, "uint32"},      {"uint", 8, "uint32"},     {"lint", 9, "int64"},
        {"qword", 10, "uint64"},     {"ulint", 10, "uint64"},   {"String", 12, "string"},
        {"__string_char", 13, "__string_char"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias);
        const TypeDesc *t = table.typeByName(QString::fromLatin1(c.alias));
        EXPECT_EQ(t->baseType(), c.code);
        EXPECT_EQ(t->kind(), TypeDesc::Scalar);
        EXPECT_EQ(t->name(), QString::fromLatin1(c.name));
        // Alias and main name must give the very same descriptor, since the tests here compare
        // types by pointer.
        EXPECT_EQ(t, table.typeByName(QString::fromLatin1(c.name)));
        EXPECT_FALSE(t->imported());
    }
    // The 25 aliases above plus the 11 main names not among them; string and __string_char stand
    // in both columns and count once.
    EXPECT_EQ(table.typeNames().size(), 36);
    EXPECT_EQ(table.typeByName(QStringLiteral("pointer")), table.undefinedType());
    // A null name is answered like an unknown one, with the undefined type, so the result can be
    // used without a null check.
    EXPECT_EQ(table.typeByName(QString()), table.undefinedType());
    EXPECT_TRUE(table.undefinedType()->isUndefined());
    // With false the table starts without built-ins, so even int32 is unknown and no name is
    // listed.
    table.reset(false);
    EXPECT_EQ(table.typeByName(QStringLiteral("int32")), table.undefinedType());
    EXPECT_TRUE(table.typeNames().isEmpty());
}

// A built-in type's descriptor is made when the table first meets it,
// named or registered: a scalar of a built-in's code is that built-in
// either way, and a built-in renamed by a type declaration keeps answering
// to its own names too. A reset starts the built-ins afresh.
TEST_F(SymbolTableTest, BuiltInTypesAreMadeWhenFirstMet)
{
    // Registered before any lookup by name, so here it is the registration that makes the
    // built-in; the lookup after it must find that same descriptor.
    const TypeDesc *registered = table.registerType(TypeDesc(7, TypeDesc::Scalar));
    EXPECT_EQ(registered, table.typeByName(QStringLiteral("integer")));
    EXPECT_EQ(registered->name(), QStringLiteral("int32"));
    // False asks for a type the table knows without adding one. A built-in counts as known even if
    // nothing has used it yet.
    EXPECT_EQ(table.registerType(TypeDesc(2, TypeDesc::Scalar), false), table.typeByName(QStringLiteral("real")));

    const TypeDesc *real = table.typeByName(QStringLiteral("lreal"));
    // The new name is added and becomes the one shown, in lower case; "double" and the other
    // built-in names still lead to the same descriptor.
    table.renameType(real, QStringLiteral("Meters"));
    EXPECT_EQ(table.typeByName(QStringLiteral("meters")), real);
    EXPECT_EQ(table.typeByName(QStringLiteral("double")), real);
    EXPECT_EQ(real->name(), QStringLiteral("meters"));

    // The renaming goes with the old descriptors: float64 has its own name back and "meters" is
    // unknown.
    table.reset(true);
    EXPECT_EQ(table.typeByName(QStringLiteral("double"))->name(), QStringLiteral("float64"));
    EXPECT_EQ(table.typeByName(QStringLiteral("meters")), table.undefinedType());
}

// A name is found however it is written: ASCII in any case, and letters
// outside ASCII through the full case mapping.
TEST_F(SymbolTableTest, NamesAnswerInAnyCase)
{
    table.declareVariable(QStringLiteral("Total"), type("int"), false);
    table.declareVariable(QString::fromUtf8("Z\u00e4hler"), type("int"), false);
    table.declareVariable(QString::fromUtf8("\u00c9T\u00c9"), type("int"), false);
    const struct
    {
        const char *written;
        const char *declared;
    } cases[] = {{"total", "Total"}, {"TOTAL", "Total"}, {"tOtAl", "Total"},
                 {"Z\u00c4HLER", "Z\u00e4hler"}, {"z\u00e4hler", "Z\u00e4hler"}, {"z\u00c4hler", "Z\u00e4hler"},
                 {"\u00e9t\u00e9", "\u00c9T\u00c9"}};
    // Both spellings must lead to one symbol. The null check comes first, as two failed lookups
    // would also compare equal.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        const NamedObj *found = table.find(QString::fromUtf8(c.written));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, table.find(QString::fromUtf8(c.declared)));
    }
    // A longer name that begins with a declared one must not match.
    EXPECT_EQ(table.find(QStringLiteral("totals")), nullptr);
}

TEST_F(SymbolTableTest, FrameAddressesAndTotals)
{
    const TypeDesc *arr = table.registerType(TypeDesc::array(0, 9, table.typeByName(QStringLiteral("int"))));
    VarObj *a = table.declareVariable(QStringLiteral("a"), type("int"), false);
    VarObj *s = table.declareStatic(QStringLiteral("s"), type("int"));
    VarObj *e = table.declareExternal(QStringLiteral("e"), type("int"), true);
    VarObj *b = table.declareVariable(QStringLiteral("b"), TypeRef(arr), true);
    ASSERT_TRUE(a && s && e && b);
    // The static and the external declared between a and b take no frame slots, so b follows a
    // directly at address 1. Its ten elements bring the total to 1 + 10 = 11.
    EXPECT_EQ(a->address(), 0);
    EXPECT_EQ(b->address(), 1);
    EXPECT_EQ(b->size(), 10);
    EXPECT_TRUE(b->isConstant());
    EXPECT_EQ(table.globalScope()->total(), 11);
    // Statics are numbered on their own from 0, so s shares the number 0 with a without a clash.
    // It also records no scope.
    EXPECT_EQ(s->address(), 0);
    EXPECT_EQ(s->scope(), nullptr);
    EXPECT_EQ(e->address(), -1);
    EXPECT_EQ(e->flags(), 6u);

    // A by-reference variable takes one slot; an external declared inside a
    // function lands in the global scope but keeps the inner scope.
    Scope *inner = table.enterScope();
    TypeRef ref(arr);
    ref.setReference(true);
    VarObj *r = table.declareVariable(QStringLiteral("r"), ref, false);
    VarObj *x = table.declareExternal(QStringLiteral("x"), type("int"), false);
    EXPECT_EQ(r->size(), 1);
    // Each scope counts its own slots. The reference to a ten-element array adds one, and the
    // external x adds none.
    EXPECT_EQ(inner->total(), 1);
    EXPECT_EQ(x->scope(), inner);
    EXPECT_EQ(table.globalScope()->findVariable(QStringLiteral("x")), x);
    EXPECT_EQ(inner->findVariable(QStringLiteral("x")), nullptr);
    EXPECT_EQ(table.leaveScope(), table.globalScope());
}

// A new name is refused if any scope from the current one outwards already has it, whatever kind
// of symbol holds it and however it is capitalised.
TEST_F(SymbolTableTest, DuplicatesThroughEnclosingScopes)
{
    ASSERT_TRUE(table.declareVariable(QStringLiteral("Gvar"), type("int"), false));
    ASSERT_TRUE(table.declareFunction(nullptr, func("Gfunc"), false, false, false));
    ASSERT_TRUE(table.declareClass(QStringLiteral("Gclass"), TypeRef(table.registerType(TypeDesc(16, TypeDesc::Class))),
                                   QString()));
    table.enterScope();
    ASSERT_TRUE(table.declareVariable(QStringLiteral("local"), type("int"), false));
    // Two scopes deep, so the cases below meet names from the global scope and from the enclosing
    // one, none from the current scope.
    table.enterScope();

    struct Case
    {
        const char *name;
        bool accepted;
    } cases[] = {
        {"GVAR", false}, {"gfunc", false}, {"GClass", false}, {"Local", false}, {"fresh", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(table.declareVariable(name, type("int"), false) != nullptr, c.accepted);
        // The message quotes the name as the refused declaration wrote it, so "GVAR" is reported
        // and not the earlier "Gvar".
        EXPECT_EQ(texts(), c.accepted ? QStringList() : QStringList{QStringLiteral("Duplicate ident: ") + name});
        EXPECT_EQ(messages.errorCount, c.accepted ? 0 : 1);
    }
    // The same test guards statics, externals, classes and new functions.
    messages.clear();
    EXPECT_EQ(table.declareStatic(QStringLiteral("gvar"), type("int")), nullptr);
    EXPECT_EQ(table.declareExternal(QStringLiteral("local"), type("int"), false), nullptr);
    // "fresh" is taken by now: the last case of the loop declared it in this scope.
    EXPECT_EQ(table.declareClass(QStringLiteral("fresh"), TypeRef(), QString()), nullptr);
    EXPECT_EQ(table.declareFunction(nullptr, func("gclass"), false, false, false), nullptr);
    EXPECT_EQ(messages.errorCount, 4);
    // Siblings do not see each other.
    table.leaveScope();
    // Makes a new scope beside the one just left, where "fresh" was declared; the name is free
    // again here.
    table.enterScope();
    EXPECT_NE(table.declareVariable(QStringLiteral("fresh"), type("int"), false), nullptr);
}

TEST_F(SymbolTableTest, ForwardFunctionsCompleted)
{
    FuncDecl d = func("Go", "int");
    // The three flags are forward, static and external, in that order.
    FuncObj *fwd = table.declareFunction(nullptr, d, true, false, true);
    ASSERT_NE(fwd, nullptr);
    EXPECT_TRUE(fwd->isForward());
    EXPECT_TRUE(fwd->isExternal());
    // A second forward is refused silently.
    EXPECT_EQ(table.declareFunction(nullptr, d, true, false, false), nullptr);
    // The body differs from the forward declaration in spelling and result type. Completing it
    // returns the same object, clears the forward mark and keeps everything else from the first
    // declaration: the result int32, the name "Go" and the external mark.
    FuncDecl body = func("go", "string");
    FuncObj *def = table.declareFunction(nullptr, body, false, false, false);
    EXPECT_EQ(def, fwd);
    EXPECT_FALSE(def->isForward());
    EXPECT_TRUE(def->isExternal());
    EXPECT_EQ(def->typeRef().type(), table.typeByName(QStringLiteral("int32")));
    EXPECT_EQ(def->declaredName(), QStringLiteral("Go"));
    // The function is complete now, so another body is refused. Like the second forward this gives
    // null without a message, so a caller has to check the result.
    EXPECT_EQ(table.declareFunction(nullptr, body, false, false, false), nullptr);
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(def->scopeLevel(), 1);
    // An unknown result type does not refuse the function; it is declared with the undefined type,
    // and no null type pointer comes back.
    FuncObj *none = table.declareFunction(nullptr, func("none", "nosuchtype"), false, true, false);
    EXPECT_TRUE(none->typeRef().type()->isUndefined());
    EXPECT_TRUE(none->isStatic());
}

TEST_F(SymbolTableTest, MethodsAndClasses)
{
    TypeDesc *pkgType = table.registerType(TypeDesc(16, TypeDesc::Class));
    // The name is set on the descriptor separately from the class symbol declared next;
    // declareClass() takes the type as it is given.
    table.renameType(pkgType, QStringLiteral("TPackage"));
    ClassObj *pkg = table.declareClass(QStringLiteral("TPackage"), TypeRef(pkgType), QString());
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(pkg->name(), QStringLiteral("tpackage"));
    FuncObj *send = table.declareFunction(pkg, func("Send"), false, false, false);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->name(), QStringLiteral("send"));
    // The link name joins class and method in lower case with "@", which keeps equal method names
    // of different classes apart.
    EXPECT_EQ(send->linkName(), QStringLiteral("tpackage@send"));
    EXPECT_EQ(send->scope(), pkg->memberScope());
    // A method goes into its class's member scope only, so a plain global search does not see it.
    EXPECT_EQ(table.globalScope()->findFunction(QStringLiteral("send")), nullptr);

    // The duplicate test runs from the current scope, not the member scope.
    ASSERT_TRUE(table.declareFunction(nullptr, func("Recv"), false, false, false));
    EXPECT_EQ(table.declareFunction(pkg, func("Recv"), false, false, false), nullptr);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Duplicate ident: Recv")});

    messages.clear();
    EXPECT_EQ(table.declareClass(QStringLiteral("Child"), TypeRef(), QStringLiteral("Missing")), nullptr);
    // Recv exists but is a function, and a parent must be a class, so it is reported in the same
    // way as a missing name. This message gives the name in lower case, unlike the one for
    // duplicates.
    EXPECT_EQ(table.declareClass(QStringLiteral("Child2"), TypeRef(), QStringLiteral("Recv")), nullptr);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Undefined parent name: missing"),
                                    QStringLiteral("Undefined parent name: recv")}));
    // A class refused for its parent leaves nothing behind, so the same name can be declared on
    // the next line.
    EXPECT_EQ(table.find(QStringLiteral("child")), nullptr);
    ClassObj *child = table.declareClass(QStringLiteral("Child"), TypeRef(), QStringLiteral("TPACKAGE"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentClass(), pkg);
    EXPECT_EQ(child->memberScope()->parent(), pkg->memberScope());
    // Inherited methods are found through the member scope chain.
    EXPECT_EQ(table.findFunction(QStringLiteral("send"), child->memberScope()), send);
    EXPECT_EQ(child->fieldNames(), QStringList{QStringLiteral("Send")});
}

TEST_F(SymbolTableTest, KindRestrictedLookupsStopAtTheFirstAnswer)
{
    table.declareVariable(QStringLiteral("name"), type("int"), false);
    FuncObj *f = table.declareFunction(nullptr, func("f"), false, false, false);
    // Entering a function's own local scope puts the following declarations inside that function.
    table.enterScope(f->localScope());
    FuncObj *inner = table.declareFunction(nullptr, func("name"), false, false, false);
    ASSERT_EQ(inner, nullptr); // the global variable is visible
    table.enterScope();
    EXPECT_EQ(table.find(QString()), nullptr);
    EXPECT_NE(table.findVariable(QStringLiteral("NAME")), nullptr);
    // The name is found, but as a variable, so a search for a function answers null.
    EXPECT_EQ(table.findFunction(QStringLiteral("name")), nullptr);
    EXPECT_EQ(table.findFunction(QStringLiteral("f")), f);
    EXPECT_EQ(table.findClass(QStringLiteral("f")), nullptr);
    // The second argument sets where the search starts. The new child scope is empty, so the
    // search climbs through f's local scope to the global variable.
    EXPECT_EQ(table.findVariable(QStringLiteral("name"), f->localScope()->createChild()),
              table.globalScope()->findVariable(QStringLiteral("name")));
}

TEST_F(SymbolTableTest, ScopesEnterAndLeavePaired)
{
    Scope *global = table.globalScope();
    // The global scope cannot be left: the call answers null and the current scope stays as it
    // was.
    EXPECT_EQ(table.leaveScope(), nullptr);
    EXPECT_EQ(table.currentScope(), global);
    Scope *a = table.enterScope();
    EXPECT_EQ(a->parent(), global);
    Scope *b = table.enterScope();
    EXPECT_EQ(b->level(), 2);
    // Enters an existing scope again, this time from b. Leaving goes back to where each entry came
    // from and not to the scope's parent, so the way out is b, a, global and then null.
    EXPECT_EQ(table.enterScope(a), a);
    EXPECT_EQ(table.leaveScope(), b);
    EXPECT_EQ(table.leaveScope(), a);
    EXPECT_EQ(table.leaveScope(), global);
    EXPECT_EQ(table.leaveScope(), nullptr);
    EXPECT_EQ(table.currentScope(), global);
    // Left open on purpose: reset() has to return to the global scope and drop the inner one. The
    // global Scope object itself stays the same, so the pointer taken at the start still holds.
    table.enterScope();
    table.reset(true);
    EXPECT_EQ(table.currentScope(), global);
    EXPECT_EQ(table.leaveScope(), nullptr);
    EXPECT_EQ(global->lastChild(), nullptr);
}

TEST_F(SymbolTableTest, TypeRegistrationAndRenaming)
{
    TypeDesc *int32 = table.typeByName(QStringLiteral("int32"));
    TypeDesc *a1 = table.registerType(TypeDesc::array(0, 9, int32));
    // Arrays with equal bounds and element type share one descriptor.
    TypeDesc *a2 = table.registerType(TypeDesc::array(0, 9, int32));
    EXPECT_EQ(a1, a2);
    // With false an unknown type is not added, and the undefined type comes back.
    EXPECT_EQ(table.registerType(TypeDesc::array(0, 8, int32), false), table.undefinedType());
    EXPECT_EQ(table.registerType(TypeDesc(7, TypeDesc::Scalar), false), int32);
    TypeDesc cls(16, TypeDesc::Class);
    cls.addField(QStringLiteral("x"), int32);
    // Classes are never merged here: the same description registered twice gives two types, one of
    // them marked as imported by the third argument.
    TypeDesc *c1 = table.registerType(cls, true, true);
    TypeDesc *c2 = table.registerType(cls);
    EXPECT_NE(c1, c2);
    EXPECT_TRUE(c1->imported());
    EXPECT_FALSE(c2->imported());
    // Fields added through the handed-out pointer stay; later registrations
    // do not move earlier descriptors.
    EXPECT_TRUE(c2->addField(QStringLiteral("y"), a1));
    // Adds 200 different arrays, of 101 to 300 elements, to make the table grow while c2 and a1
    // are still held by pointer.
    for (int i = 0; i < 200; ++i)
        table.registerType(TypeDesc::array(0, i + 100, int32));
    EXPECT_EQ(c2->fieldType(QStringLiteral("y")), a1);
    EXPECT_EQ(a1->elementCount(), 10);

    EXPECT_TRUE(table.renameType(a1, QStringLiteral("TArr")));
    EXPECT_EQ(table.typeByName(QStringLiteral("tarr")), a1);
    EXPECT_EQ(a1->name(), QStringLiteral("tarr"));
    // Renaming a built-in changes what every use shows; old names stay.
    EXPECT_TRUE(table.renameType(int32, QStringLiteral("MyInt")));
    EXPECT_EQ(table.typeByName(QStringLiteral("dint")), int32);
    // The text shows both the built-in's own name and the one it was given.
    EXPECT_EQ(int32->toText(), QStringLiteral(" int32 \"myint\""));
    // A descriptor the table does not hold: the call still answers true, but the name is not
    // entered and the descriptor stays unnamed.
    TypeDesc outside(7, TypeDesc::Scalar);
    EXPECT_TRUE(table.renameType(&outside, QStringLiteral("nope")));
    EXPECT_EQ(table.typeByName(QStringLiteral("nope")), table.undefinedType());
    EXPECT_TRUE(outside.name().isEmpty());
    // A type renamed to a built-in name takes that name over; the built-in's
    // other names stay, and the name is listed once.
    const int names = table.typeNames().size();
    EXPECT_TRUE(table.renameType(a1, QStringLiteral("Real")));
    EXPECT_EQ(table.typeByName(QStringLiteral("REAL")), a1);
    EXPECT_EQ(table.typeByName(QStringLiteral("lreal"))->baseType(), 2);
    EXPECT_EQ(table.typeNames().size(), names);
    EXPECT_EQ(table.typeNames().count(QStringLiteral("real")), 1);
}

TEST_F(SymbolTableTest, ParameterTypesFromNames)
{
    // Parameters may bring a type name, an array size or a finished type; declareFunction() turns
    // each into a type reference.
    FuncDecl d = func("Host", "bool");
    ParamDecl byName;
    byName.name = QStringLiteral("a");
    byName.typeName = QStringLiteral("DINT");
    ParamDecl byRef = byName;
    byRef.typeName = QStringLiteral("real");
    byRef.byReference = true;
    // An element type with a size asks for an array. It is passed by reference although
    // byReference is not set.
    ParamDecl arr = byName;
    arr.typeName = QStringLiteral("word");
    arr.arraySize = 8;
    // Has a type and no type name: the type is used as given, and byReference still applies to it.
    ParamDecl given;
    given.type = TypeRef(table.typeByName(QStringLiteral("string")));
    given.byReference = true;
    // An unknown name is no error here; the parameter gets the undefined type.
    ParamDecl unknown;
    unknown.typeName = QStringLiteral("mystery");
    d.params = {byName, byRef, arr, given, unknown};
    FuncObj *f = table.declareFunction(nullptr, d, true, false, true);
    ASSERT_NE(f, nullptr);
    const QList<ParamDecl> &p = f->params();
    EXPECT_EQ(p[0].type.type(), table.typeByName(QStringLiteral("int32")));
    EXPECT_FALSE(p[0].type.isReference());
    EXPECT_EQ(p[1].type.type(), table.typeByName(QStringLiteral("float64")));
    EXPECT_TRUE(p[1].type.isReference());
    const TypeDesc *arrType = p[2].type.type();
    EXPECT_EQ(arrType->kind(), TypeDesc::Array);
    EXPECT_EQ(arrType->baseType(), 6);
    EXPECT_EQ(arrType->elementCount(), 8);
    EXPECT_EQ(arrType->elementType(), table.typeByName(QStringLiteral("uint16")));
    EXPECT_TRUE(p[2].type.isReference());
    EXPECT_TRUE(p[3].type.isReference());
    EXPECT_TRUE(p[4].type.type()->isUndefined());
    // Five parameters but four slots: the first four take one each, the references included, and
    // the undefined one adds nothing.
    EXPECT_EQ(f->paramsSize(), 4);
    // The element's code makes it another type than the script's own array.
    EXPECT_NE(table.registerType(TypeDesc::array(0, 7, table.typeByName(QStringLiteral("word")))), arrType);
    // A second host function with the same array parameter shares the type.
    FuncDecl d2 = func("Host2");
    d2.params = {arr};
    EXPECT_EQ(table.declareFunction(nullptr, d2, true, false, true)->params()[0].type.type(), arrType);

    FuncDecl tooBig = func("Big");
    ParamDecl big = arr;
    // One element over the limit: the whole function is refused with a single error, and its name
    // stays free.
    big.arraySize = int(TypeDesc::MaxArraySlots) + 1;
    tooBig.params = {big};
    EXPECT_EQ(table.declareFunction(nullptr, tooBig, true, false, true), nullptr);
    EXPECT_EQ(messages.errorCount, 1);
    EXPECT_EQ(table.find(QStringLiteral("big")), nullptr);
}

TEST_F(SymbolTableTest, SelfFieldsAndObjectClasses)
{
    TypeDesc *pt = table.registerType(TypeDesc(16, TypeDesc::Class));
    pt->addField(QStringLiteral("x"), table.typeByName(QStringLiteral("int")));
    pt->addField(QStringLiteral("y"), table.typeByName(QStringLiteral("int")));
    table.renameType(pt, QStringLiteral("Point"));
    ClassObj *point = table.declareClass(QStringLiteral("Point"), TypeRef(pt), QString());
    FuncObj *move = table.declareFunction(point, func("Move"), false, false, false);
    // A value no lookup below is expected to give, so a write to it can be told apart.
    int offset = -7;
    EXPECT_EQ(table.findSelf(), nullptr);
    EXPECT_EQ(table.findSelfField(QStringLiteral("y"), offset), nullptr);
    table.enterScope(move->localScope());
    TypeRef selfRef(pt);
    // Self is a reference to the object, and the field search looks through it into the class's
    // descriptor.
    selfRef.setReference(true);
    VarObj *self = table.declareVariable(QStringLiteral("Self"), selfRef, false);
    EXPECT_EQ(table.findSelf(), self);
    EXPECT_EQ(table.findSelfField(QStringLiteral("Y"), offset), self);
    // The offset counts slots from the start of the object: x takes slot 0, so y is at 1.
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(table.findSelfField(QStringLiteral("z"), offset), nullptr);
    // A field that is not found resets the offset to -1, so the result of the earlier search does
    // not linger.
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(table.findSelfField(QString(), offset), nullptr);
    table.enterScope();
    EXPECT_EQ(table.findSelf(), nullptr); // only the current scope counts
    table.leaveScope();
    table.leaveScope();

    table.declareVariable(QStringLiteral("p"), TypeRef(pt), false);
    table.declareVariable(QStringLiteral("n"), type("int"), false);
    // Goes from the variable to its type and from there to the class declared with that type. An
    // int variable and an unknown name both give null.
    EXPECT_EQ(table.findObjectClass(QStringLiteral("P")), point);
    EXPECT_EQ(table.findObjectClass(QStringLiteral("n")), nullptr);
    EXPECT_EQ(table.findObjectClass(QStringLiteral("none")), nullptr);
}

TEST_F(SymbolTableTest, Exports)
{
    VarObj *speed = table.declareExternal(QStringLiteral("Speed"), type("int"), false);
    speed->setComment(QStringLiteral("metres per second"));
    table.declareExternal(QStringLiteral("Mode"), type("string"), true);
    table.declareVariable(QStringLiteral("local"), type("int"), false);
    const DataTree vars = table.exportGlobalVariables();
    // Only externals are exported, under lower-case names; the frame variable is left out.
    EXPECT_EQ(vars.keys(), (QStringList{QStringLiteral("speed"), QStringLiteral("mode")}));
    EXPECT_EQ(vars.value(QStringLiteral("speed")).value(QStringLiteral("comment")).scalar().toString(),
              QStringLiteral("metres per second"));
    // The comment key is present even though Mode was never given a comment.
    EXPECT_TRUE(vars.value(QStringLiteral("mode")).contains(QStringLiteral("comment")));

    TypeDesc *int32 = table.typeByName(QStringLiteral("int"));
    TypeDesc rec(16, TypeDesc::Class);
    rec.addField(QStringLiteral("Count"), int32);
    rec.addField(QStringLiteral("values"), table.registerType(TypeDesc::array(1, 5, int32)));
    // An upper bound below the lower one makes an array with no elements.
    rec.addField(QStringLiteral("empty"), table.registerType(TypeDesc::array(3, 2, int32)));
    TypeDesc *recType = table.registerType(rec);
    table.renameType(recType, QStringLiteral("Rec"));
    // The same record marked as imported: it must not appear among the exported classes.
    TypeDesc *host = table.registerType(rec, true, true);
    table.renameType(host, QStringLiteral("HostRec"));
    const DataTree classes = table.exportClassTypes();
    EXPECT_EQ(classes.keys(), QStringList{QStringLiteral("rec")});
    const DataTree fields = classes.value(QStringLiteral("rec")).value(QStringLiteral("fields"));
    EXPECT_EQ(fields.keys(), (QStringList{"count", "values", "empty"}));
    EXPECT_EQ(fields.value(QStringLiteral("count")).value(QStringLiteral("type")).scalar().toString(),
              QStringLiteral("int32"));
    EXPECT_FALSE(fields.value(QStringLiteral("count")).contains(QStringLiteral("size")));
    // An array field is exported with its element's type and a separate size, here 5 for bounds 1
    // to 5. A scalar has no size key.
    EXPECT_EQ(fields.value(QStringLiteral("values")).value(QStringLiteral("type")).scalar().toString(),
              QStringLiteral("int32"));
    EXPECT_EQ(fields.value(QStringLiteral("values")).value(QStringLiteral("size")).scalar().toInt(), 5);
    // With no elements there is neither a type name nor a size to export.
    EXPECT_EQ(fields.value(QStringLiteral("empty")).value(QStringLiteral("type")).scalar().toString(), QString());
    EXPECT_FALSE(fields.value(QStringLiteral("empty")).contains(QStringLiteral("size")));
}

TEST_F(SymbolTableTest, DumpText)
{
    // The number in the heading is the global scope's total of frame slots; it becomes 1 below,
    // once G is declared.
    EXPECT_EQ(table.dumpText(), QStringLiteral("Symtable:0"));

    TypeDesc *pt = table.registerType(TypeDesc(16, TypeDesc::Class));
    pt->addField(QStringLiteral("x"), table.typeByName(QStringLiteral("lreal")));
    table.renameType(pt, QStringLiteral("point"));
    table.declareVariable(QStringLiteral("G"), type("int"), false);
    ClassObj *cls = table.declareClass(QStringLiteral("point"), TypeRef(pt), QString());
    table.declareFunction(cls, func("Len", "real"), false, false, false);
    FuncDecl fd = func("F");
    ParamDecl p;
    p.name = QStringLiteral("a");
    p.typeName = QStringLiteral("int");
    fd.params = {p};
    FuncObj *f = table.declareFunction(nullptr, fd, true, false, false);
    // The dump lists what the local scope holds and not the parameter list, so "a" is declared
    // here as well to give f a line of its own.
    table.enterScope(f->localScope());
    table.declareVariable(QStringLiteral("a"), type("int"), false);
    table.leaveScope();
    table.declareFunction(nullptr, func("Empty"), false, false, false);

    // Symbols come in order of declaration. A class or function is followed by the indented
    // contents of its own scope, closed by an empty line if there were any. The child scopes are
    // then listed again, so len and a appear twice. len has level 2 because the member scope is
    // level 1 and a function counts one more than its scope.
    const QStringList expected = {
        QStringLiteral("Symtable:1"),
        QStringLiteral("g v_adr:[0] size:[1] sl:0"),
        QStringLiteral("point c_adr: sl:0 size:1 type: CLS \"point\"(x:  float64 \"float64\")"),
        QStringLiteral("  len f_adr:[point@len] fwd:[0] arg:[] ret:[1] sl:2"),
        QString(),
        QStringLiteral("f f_adr:[f] fwd:[1] arg:[int: 1] ret:[0] sl:1"),
        QStringLiteral("  a v_adr:[0] size:[1] sl:1"),
        QString(),
        QStringLiteral("empty f_adr:[empty] fwd:[0] arg:[] ret:[0] sl:1"),
        // Child scopes: point's member scope (with len's empty local scope),
        // f's local scope, empty's new empty local scope.
        QStringLiteral("  len f_adr:[point@len] fwd:[0] arg:[] ret:[1] sl:2"),
        QStringLiteral("  a v_adr:[0] size:[1] sl:1"),
    };
    EXPECT_EQ(table.dumpText().split(QLatin1Char('\n')), expected);
    // Only has to run through; what it writes is not checked.
    table.dump();
}

TEST_F(SymbolTableTest, ResetForgetsDeclarationsButNotTheRequest)
{
    table.completionRequested = true;
    table.completionReady = true;
    table.completionNames = QStringList{QStringLiteral("x")};
    FuncObj *f = table.declareFunction(nullptr, func("f"), false, false, false);
    // Points at a symbol that reset() discards, so it must come back null and not dangle.
    table.lastCall = f;
    table.reset(true);
    EXPECT_TRUE(table.completionRequested);
    EXPECT_FALSE(table.completionReady);
    EXPECT_TRUE(table.completionNames.isEmpty());
    EXPECT_EQ(table.lastCall, nullptr);
    EXPECT_EQ(table.find(QStringLiteral("f")), nullptr);
    // The declaration succeeds only if the old f is really gone; a second body would be refused.
    EXPECT_NE(table.declareFunction(nullptr, func("f"), false, false, false), nullptr);
}

} // namespace

// A scope finds the latest symbol of a name, in any case, whether it is
// small enough to be searched in place or large enough for its index, and
// across the step from one to the other.
TEST(ScopeLookup, LatestOfANameAtEverySize)
{
    // The size counts every symbol in the scope: size - 1 variables and the function added last.
    // At size 1 there are no variables, and the function replaces nothing.
    for (const int size : {1, 3, 8, 9, 10, 30}) {
        SCOPED_TRACE(size);
        Scope scope;
        std::vector<NamedObj *> made;
        for (int i = 0; i + 1 < size; ++i) {
            made.push_back(VarObj::frame(QStringLiteral("Var%1").arg(i), TypeRef(), i, 1, false));
            scope.addVariable(static_cast<VarObj *>(made.back()));
        }
        // The last takes over the first one's name.
        auto *f = new FuncObj(QStringLiteral("VAR0"), QStringLiteral("var0"), TypeRef(), {}, 0);
        scope.insert(f);
        EXPECT_EQ(scope.lookup(QStringLiteral("var0")), f);
        EXPECT_EQ(scope.findFunction(QStringLiteral("Var0")), f);
        // The older variable of that name is hidden by the function, so a search for a variable
        // does not fall back to it.
        EXPECT_EQ(scope.findVariable(QStringLiteral("var0")), nullptr);
        // Starts at 1 because Var0 is the hidden one; the others must still be found as the very
        // objects that were added.
        for (int i = 1; i + 1 < size; ++i) {
            EXPECT_EQ(scope.findVariable(QStringLiteral("VAR%1").arg(i)), made[std::size_t(i)]);
            EXPECT_EQ(scope.findFunction(QStringLiteral("var%1").arg(i)), nullptr);
        }
        // No such number was used: at size 3 the variables are Var0 and Var1, so "var3" is
        // unknown. The bare "var" checks that a common beginning is not taken for a match.
        EXPECT_EQ(scope.lookup(QStringLiteral("var%1").arg(size)), nullptr);
        EXPECT_EQ(scope.lookup(QStringLiteral("var")), nullptr);
    }
}
