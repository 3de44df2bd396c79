/*
 * Checks symbols and scopes directly, with no symbol table in between: each test makes its own
 * type descriptors on the stack and places its symbols by hand. Where levels or nested scopes
 * matter, a symbol is first told its scope with setScope() and then put in it by insert() or
 * addVariable(). Symbols put in a scope are raw pointers that no test deletes, while the others
 * sit in a unique_ptr, on the stack or in a local buffer. Descriptors are passed by address, so
 * each is made before the symbols that name it.
 */
#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/scope.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

TEST(Symbols, NamesFlagsAndExternalMark)
{
    TypeDesc int32(7, TypeDesc::Scalar);
    std::unique_ptr<VarObj> speed(VarObj::frame(QStringLiteral("Speed"), TypeRef(&int32), 3, 1, true));
    EXPECT_EQ(speed->name(), QStringLiteral("speed"));
    EXPECT_EQ(speed->declaredName(), QStringLiteral("Speed"));
    EXPECT_EQ(speed->group(), 1);
    EXPECT_TRUE(speed->isConstant());
    EXPECT_EQ(speed->address(), 3);

    // An external has no place in the frame, hence address -1 and size 0. Its flags are 6 here,
    // where it is also constant, against 1 for a static and 0 for a plain frame variable.
    std::unique_ptr<VarObj> ext(VarObj::external(QStringLiteral("Ext"), TypeRef(&int32), true));
    EXPECT_EQ(ext->flags(), 6u);
    EXPECT_EQ(ext->address(), -1);
    EXPECT_EQ(ext->size(), 0);
    // The mark is not the same as being external: it starts off, the first markExternal() sets it
    // and answers true, and a second finds it set and answers false. A frame variable refuses the
    // mark and stays without it.
    EXPECT_FALSE(ext->isExternalMarked());
    EXPECT_TRUE(ext->markExternal());
    EXPECT_TRUE(ext->isExternalMarked());
    EXPECT_FALSE(ext->markExternal());
    EXPECT_FALSE(speed->markExternal());
    EXPECT_FALSE(speed->isExternalMarked());

    // The static is given address 5 but counts no frame room, and with no scope set its level is
    // 0.
    std::unique_ptr<VarObj> st(VarObj::makeStatic(QStringLiteral("s"), TypeRef(&int32), 5));
    EXPECT_EQ(st->flags(), 1u);
    EXPECT_EQ(st->size(), 0);
    EXPECT_EQ(st->scopeLevel(), 0);

    TypeRef ref(&int32);
    ref.setReference(true);
    ref.setConst(true);
    speed->setType(&int32);
    EXPECT_FALSE(speed->typeRef().isReference());
    // The descriptor was never given a name, so the type name is empty although the base type
    // still comes through as 7.
    EXPECT_EQ(speed->typeName(), QString());
    EXPECT_EQ(speed->baseType(), 7);
}

// A symbol gives back its type's reference flags in every combination, and
// setType() clears them all.
TEST(Symbols, KeepTheTypesFlags)
{
    TypeDesc int32(7, TypeDesc::Scalar);
    // Each of the three low bits stands for one flag, so 0 to 7 covers every combination; 5, for
    // example, is const and literal but not a reference.
    for (int bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        TypeRef type(&int32);
        type.setConst(bits & 1);
        type.setReference(bits & 2);
        type.setLiteral(bits & 4);
        std::unique_ptr<VarObj> v(VarObj::frame(QStringLiteral("v"), type, 0, 1, false));
        EXPECT_EQ(v->typeRef().type(), &int32);
        EXPECT_EQ(v->typeRef().isConst(), bool(bits & 1));
        EXPECT_EQ(v->typeRef().isReference(), bool(bits & 2));
        EXPECT_EQ(v->typeRef().isLiteral(), bool(bits & 4));
        // By reference a symbol takes one slot whatever its type; otherwise it takes the type's
        // own size.
        EXPECT_EQ(v->size(), bits & 2 ? 1 : int32.size());
        // The type's flags must not show up among the symbol's own.
        EXPECT_EQ(v->flags(), 0u);
        v->setType(&int32);
        EXPECT_FALSE(v->typeRef().isConst() || v->typeRef().isReference() || v->typeRef().isLiteral());
    }
}

// Comments belong to their own symbol: none by default, a later one
// replaces an earlier, and a symbol made where a commented one was (as the
// heap may well place it) starts without one.
TEST(Symbols, CommentsStayWithTheirSymbol)
{
    TypeDesc int32(7, TypeDesc::Scalar);
    std::unique_ptr<VarObj> a(VarObj::external(QStringLiteral("A"), TypeRef(&int32), false));
    std::unique_ptr<VarObj> b(VarObj::external(QStringLiteral("B"), TypeRef(&int32), false));
    EXPECT_TRUE(a->comment().isEmpty());
    a->setComment(QStringLiteral("first"));
    b->setComment(QStringLiteral("second"));
    // Set after b's comment, so the replacement has to find a's entry and not simply the latest
    // one.
    a->setComment(QStringLiteral("again"));
    EXPECT_EQ(a->comment(), QStringLiteral("again"));
    EXPECT_EQ(b->comment(), QStringLiteral("second"));
    // Destroying b must take only b's comment with it.
    b.reset();
    EXPECT_EQ(a->comment(), QStringLiteral("again"));

    // Building twice in the same bytes makes sure of the address reuse that the heap only makes
    // likely. The second round is the telling one: "third" from the first round must be gone.
    alignas(VarObj) unsigned char room[sizeof(VarObj)];
    for (int i = 0; i < 2; ++i) {
        auto *c = new (room) VarObj(QStringLiteral("C"), TypeRef(&int32), -1, 0, NamedObj::ExternalFlag);
        EXPECT_TRUE(c->comment().isEmpty()) << i;
        c->setComment(QStringLiteral("third"));
        EXPECT_EQ(c->comment(), QStringLiteral("third"));
        // The object lives in a local buffer, so its destructor is called by hand and there is no
        // delete.
        c->~VarObj();
    }
}

TEST(Symbols, ParamsSizeAndTexts)
{
    TypeDesc int32(7, TypeDesc::Scalar);
    TypeDesc float64(2, TypeDesc::Scalar);
    const TypeDesc arr = TypeDesc::array(0, 99, &int32);
    // One parameter by value and two by reference. The array has 100 elements but adds a single
    // slot as a reference, so the sizes sum to 1 + 1 + 1 = 3.
    QList<ParamDecl> params{ParamDecl(), ParamDecl(), ParamDecl()};
    params[0].name = QStringLiteral("a");
    params[0].type = TypeRef(&int32);
    params[0].typeName = QStringLiteral("int32");
    params[1].type = TypeRef(&float64);
    params[1].type.setReference(true);
    params[1].typeName = QStringLiteral("float64");
    params[2].type = TypeRef(&arr);
    params[2].type.setReference(true);
    // A name that looks like a QString::arg() placeholder: it has to come out unchanged, which
    // chained arg() calls would not ensure.
    params[2].typeName = QStringLiteral("%1");
    FuncObj f(QStringLiteral("Go"), QStringLiteral("go"), TypeRef(), params, 0);
    EXPECT_EQ(f.paramCount(), 3);
    EXPECT_EQ(f.paramsSize(), 3);
    EXPECT_EQ(f.paramsText(), QStringLiteral("int32: 1, float64: 1, %1: 1"));
    // The signature is built from the descriptors, not from typeName, so the third parameter shows
    // as an array of 100 and not as "%1".
    EXPECT_EQ(f.signatureText(), QStringLiteral("go( int32;  float64;  ARR( int32)[100]);"));
    // Not placed in a scope yet: no local scope to make.
    EXPECT_EQ(f.localScope(), nullptr);
}

TEST(Symbols, ScopeLevelsAndLocalScope)
{
    Scope global;
    auto *f = new FuncObj(QStringLiteral("f"), QStringLiteral("f"), TypeRef(), {}, 0);
    f->setScope(&global);
    global.insert(f);
    // A function's level is one above that of the scope holding it, the same as the level of the
    // variables in its local scope.
    EXPECT_EQ(f->scopeLevel(), 1);
    Scope *local = f->localScope();
    ASSERT_NE(local, nullptr);
    // The local scope is made once; later calls must return the same one, or variables already
    // added would be lost to view.
    EXPECT_EQ(f->localScope(), local);
    EXPECT_EQ(local->parent(), &global);
    EXPECT_EQ(global.lastChild(), local);
    auto *v = VarObj::frame(QStringLiteral("v"), TypeRef(), 0, 0, false);
    v->setScope(local);
    local->addVariable(v);
    EXPECT_EQ(v->scopeLevel(), 1);
    auto *g = VarObj::frame(QStringLiteral("g"), TypeRef(), 0, 0, false);
    g->setScope(&global);
    global.addVariable(g);
    EXPECT_EQ(g->scopeLevel(), 0);
}

TEST(Symbols, ClassMemberScopesAndFieldNames)
{
    Scope global;
    TypeDesc baseType(TypeDesc::UndefinedCode, TypeDesc::Class);
    TypeDesc int32(7, TypeDesc::Scalar);
    baseType.addField(QStringLiteral("Count"), &int32);
    auto *base = new ClassObj(QStringLiteral("base"), &baseType, nullptr);
    base->setScope(&global);
    global.insert(base);
    ASSERT_NE(base->memberScope(), nullptr);
    EXPECT_EQ(base->memberScope()->parent(), &global);
    // Without parent and with an empty member scope: the descriptor's fields.
    EXPECT_EQ(base->fieldNames(), QStringList{QStringLiteral("count")});

    auto *send = new FuncObj(QStringLiteral("Send"), QStringLiteral("base@send"), TypeRef(), {}, 0);
    send->setScope(base->memberScope());
    base->memberScope()->insert(send);
    auto *hidden = VarObj::frame(QStringLiteral("Hidden"), TypeRef(), 0, 0, false);
    base->memberScope()->insert(hidden);
    // Members of the scope come first, spelled as declared, then the descriptor's fields in lower
    // case.
    EXPECT_EQ(base->fieldNames(), (QStringList{QStringLiteral("Send"), QStringLiteral("Hidden"), QStringLiteral("count")}));

    TypeDesc derivedType(TypeDesc::UndefinedCode, TypeDesc::Class);
    derivedType.setParent(&baseType);
    auto *derived = new ClassObj(QStringLiteral("derived"), &derivedType, base);
    derived->setScope(&global);
    global.insert(derived);
    Scope *members = derived->memberScope();
    // The parent link follows inheritance, so a search climbs from derived to base and then to
    // global. The list of children follows placement instead, which is why both member scopes
    // count as global's.
    EXPECT_EQ(members->parent(), base->memberScope());
    EXPECT_EQ(global.children().size(), 2u); // the two member scopes
    // An empty member scope offers the parent's methods only.
    EXPECT_EQ(derived->fieldNames(), QStringList{QStringLiteral("Send")});
    // A second placement keeps the member scope.
    derived->setScope(&global);
    EXPECT_EQ(derived->memberScope(), members);
    // Global is level 0, base's member scope 1 and derived's 2.
    EXPECT_EQ(members->level(), 2);
}

TEST(Scope, InsertLookupAndLists)
{
    Scope s;
    TypeDesc int32(7, TypeDesc::Scalar);
    s.addVariable(VarObj::frame(QStringLiteral("A"), TypeRef(&int32), 0, 1, false));
    s.addVariable(VarObj::makeStatic(QStringLiteral("B"), TypeRef(&int32), 4));
    s.addVariable(VarObj::external(QStringLiteral("C"), TypeRef(&int32), false));
    auto *f = new FuncObj(QStringLiteral("F"), QStringLiteral("f"), TypeRef(), {}, 0);
    f->setGroup(2);
    s.insert(f);
    s.insert(new FuncObj(QStringLiteral("G"), QStringLiteral("g"), TypeRef(), {}, 0));
    // Only A takes frame room; the static and the external add nothing to the total.
    EXPECT_EQ(s.total(), 1);
    EXPECT_NE(s.lookup(QStringLiteral("a")), nullptr);
    EXPECT_NE(s.findVariable(QStringLiteral("A")), nullptr);
    // The name exists but belongs to a variable, so lookups for another kind answer null.
    EXPECT_EQ(s.findFunction(QStringLiteral("a")), nullptr);
    EXPECT_EQ(s.findClass(QStringLiteral("a")), nullptr);
    EXPECT_EQ(s.lookup(QStringLiteral("zz")), nullptr);
    EXPECT_EQ(s.externalVariables().size(), 1);
    EXPECT_EQ(s.externalVariables().front()->declaredName(), QStringLiteral("C"));
    EXPECT_EQ(s.frameVariables().size(), 1);
    EXPECT_EQ(s.frameVariables().front()->declaredName(), QStringLiteral("A"));
    EXPECT_EQ(s.symbolNames(), (QStringList{"A", "B", "C", "F", "G"}));
    // Group 0 does not filter: F is listed although its group is 2.
    EXPECT_EQ(s.functionNames(0), (QStringList{"F", "G"}));
    EXPECT_EQ(s.functionNames(2), QStringList{"F"});
    EXPECT_EQ(s.variableNames(1), (QStringList{"A", "B", "C"}));
    // A later symbol of the same name takes over the index.
    s.insert(new FuncObj(QStringLiteral("a"), QStringLiteral("a"), TypeRef(), {}, 0));
    EXPECT_NE(s.findFunction(QStringLiteral("A")), nullptr);
    // Gives clear() a child scope to drop as well, which lastChild() confirms below.
    s.createChild();
    s.clear();
    EXPECT_EQ(s.total(), 0);
    EXPECT_TRUE(s.symbols().empty());
    EXPECT_EQ(s.lastChild(), nullptr);
    EXPECT_EQ(s.lookup(QStringLiteral("f")), nullptr);
}

} // namespace
