/*
 * Checks the tree of nodes that lets a debugger show a script variable part by part: its building
 * from a type descriptor, deep copy, comparison, leaf list, and filling from a symbol table. The
 * Types fixture registers a small family of descriptors in its own table; tests hand these to a
 * node's build, or declare variables with them and let the fill functions do the building.
 * Children are compared by their ids, which the helper reads from one level of the tree at a time.
 */
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/debugger/runtimenodefill.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A symbol table with the types the value tree cares about.
struct Types
{
    // A derived type needs the pointer registerType returns for its base, so base is registered
    // before point and point before the array of it.
    Types()
    {
        int32 = table.typeByName("int32");
        text = table.typeByName("string");
        TypeDesc base(TypeDesc::UndefinedCode, TypeDesc::Class);
        base.setName("base");
        base.addField("id", int32);
        baseClass = table.registerType(base);
        TypeDesc point(TypeDesc::UndefinedCode, TypeDesc::Class);
        point.setName("point");
        point.setParent(baseClass);
        point.addField("x", int32);
        point.addField("label", text);
        pointClass = table.registerType(point);
        // Both bounds count: 2 to 4 gives three elements, and the array from -1 to 0 below gives
        // two.
        TypeDesc points = TypeDesc::array(2, 4, pointClass);
        points.setName("points");
        pointArray = table.registerType(points);
        TypeDesc ints = TypeDesc::array(-1, 0, int32);
        ints.setName("pair");
        intArray = table.registerType(ints);
        pointer = table.registerType(TypeDesc::pointer(int32));
    }

    SymbolTable table{nullptr};
    const TypeDesc *int32, *text, *baseClass, *pointClass, *pointArray, *intArray, *pointer;
};

QStringList ids(const RuntimeNode &node)
{
    QStringList list;
    for (const RuntimeNode *child : node.children)
        list << child->id;
    return list;
}

} // namespace

TEST(RuntimeNode, BuildsArraysAndClassesParentFieldsFirst)
{
    Types t;
    RuntimeNode a;
    a.id = "a";
    a.build(t.pointArray);
    EXPECT_FALSE(a.scalar);
    EXPECT_EQ(a.typeName, "points");
    EXPECT_EQ(ids(a), QStringList({"[2]", "[3]", "[4]"}));
    const RuntimeNode &element = *a.children.at(0);
    EXPECT_EQ(ids(element), QStringList({".id", ".x", ".label"})) << "the parent's fields come first";
    const RuntimeNode &x = *element.children.at(1);
    EXPECT_TRUE(x.scalar);
    EXPECT_EQ(x.typeName, "int32");
    EXPECT_EQ(x.value.toText(true), "int32: 0");
    EXPECT_EQ(element.children.at(2)->value.toText(true), "string: ");
    // The name is joined from the root down: "a", "[2]" and ".x".
    EXPECT_EQ(a.children.at(0)->children.at(1)->fullName(), "a[2].x");
    EXPECT_EQ(x.row(), 1);
    EXPECT_EQ(a.row(), -1);

    std::vector<ScriptVariant *> leaves;
    a.collectLeaves(leaves);
    // Three elements with three scalar fields each give 9 leaves, depth first, so index 1 is
    // a[2].x; the pointer leads to the node's own value, not to a copy.
    ASSERT_EQ(leaves.size(), 9u) << "one leaf per value slot";
    EXPECT_EQ(leaves[1], &x.value);

    RuntimeNode negative;
    negative.build(t.intArray);
    EXPECT_EQ(ids(negative), QStringList({"[-1]", "[0]"}));
}

TEST(RuntimeNode, PointersAndUndefinedHaveNoValue)
{
    Types t;
    const std::vector<const TypeDesc *> types = {t.pointer, t.table.undefinedType(), nullptr};
    for (const TypeDesc *type : types) {
        RuntimeNode n;
        n.build(type);
        EXPECT_FALSE(n.scalar);
        EXPECT_TRUE(n.children.isEmpty());
        EXPECT_EQ(n.value.type(), SVT_UNDEFINED);
    }
}

TEST(RuntimeNode, EqualsComparesShapeAndCopyIsDeep)
{
    Types t;
    RuntimeNode a;
    a.id = "a";
    a.build(t.pointArray);
    RuntimeNode b;
    b.copyFrom(a);
    EXPECT_TRUE(a.equals(b));
    // Parent links must lead into the copy, or names and rows worked out from b would run through
    // a.
    EXPECT_EQ(b.children.at(1)->parent, &b);
    EXPECT_EQ(b.children.at(1)->children.at(0)->parent, b.children.at(1));
    b.children.at(0)->children.at(0)->value = ScriptVariant(true);
    b.comment = "changed";
    EXPECT_TRUE(a.equals(b)) << "values and comments take no part";
    EXPECT_EQ(a.children.at(0)->children.at(0)->value.toText(true), "int32: 0") << "the copy is deep";
    b.children.at(2)->id = "[9]";
    EXPECT_FALSE(a.equals(b));
    RuntimeNode c;
    c.copyFrom(a);
    c.children.at(0)->children.at(0)->typeName = "int16";
    EXPECT_FALSE(a.equals(c));
}

TEST(RuntimeNode, FillsExternalAndFrameVariables)
{
    Types t;
    VarObj *io = t.table.declareExternal("IO", TypeRef(t.intArray), false);
    io->setComment("inputs");
    t.table.declareExternal("Origin", TypeRef(t.pointClass), false);
    t.table.declareVariable("hidden", TypeRef(t.int32), false);
    Scope *local = t.table.enterScope();
    t.table.declareVariable("n", TypeRef(t.int32), false);
    t.table.declareVariable("p", TypeRef(t.pointer), false);
    // The scope is left before the nodes are filled, so fillFrameNodes has to work from the saved
    // pointer and not from the current scope.
    t.table.leaveScope();

    RuntimeNode top;
    fillExternalNodes(t.table, &top);
    EXPECT_EQ(ids(top), QStringList({"io", "origin"}));
    EXPECT_EQ(top.children.at(0)->comment, "inputs");
    EXPECT_EQ(top.children.at(0)->parent, &top);
    EXPECT_EQ(top.children.at(1)->children.size(), 3);

    RuntimeNode frame;
    fillFrameNodes(t.table, &frame, local);
    EXPECT_EQ(ids(frame), QStringList({"n", "p"}));
    // A null scope adds nothing and also leaves the two nodes already there.
    fillFrameNodes(t.table, &frame, nullptr);
    EXPECT_EQ(frame.children.size(), 2) << "no scope, no nodes";
}
