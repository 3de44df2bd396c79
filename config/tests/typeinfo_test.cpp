/*
 * Checks how ItemTypeInfo turns the tables of configuration nodes into type information: class
 * trees, their flat form, variables and channel types, each a DataTree. A test builds nodes by
 * hand, attaches tables by kind number, fills them row by row and then asks an ItemTypeInfo made
 * for one node. Keys are compared as lists, so their order is checked along with their names.
 * Order matters because linearTree expands a field only if its class stands earlier in the tree.
 * The fixtures keep the nodes under one base item without a tree model; the test of host types
 * uses a real model instead, since the host is reached through it.
 */
#include "config/typeinfo/itemtypeinfo.h"

#include "config/params/paramsmodel.h"
#include "config/script/scriptenvironment.h"
#include "config/tree/commontreemodel.h"
#include "config/table/devicetable.h"
#include "config/tests/treeedit_support.h"
#include "config/tree/configurationitem.h"

#include <gtest/gtest.h>

namespace {

using treeedit::addRow;
using treeedit::giveTable;

// The descriptions are declared before the base item and so outlive the nodes below it, which hold
// pointers to them.
struct TypeInfoFixture : ::testing::Test
{
    treetest::Descriptions descriptions;
    ConfigurationItem base;

    // Nodes of one kind share a single description, created at the first request for that kind.
    // The new node goes after its siblings.
    ConfigurationItem* node(ConfigurationItem* parent, int kind, const QString& id)
    {
        return treetest::addNode(parent, descriptions.of(kind), id);
    }

    // Kind 8 is the types table. One table holds several classes: a row with a class_name opens a
    // class, and the rows with a field_name below it add fields to that class until the next
    // class_name.
    DeviceTable* typesTable(ConfigurationItem* owner)
    {
        return giveTable(owner, 8, {"class_name", "comment", "use_struct", "field_name", "field_type", "array_size"});
    }
};

TEST_F(TypeInfoFixture, ClassTreeFromTypesTable)
{
    ConfigurationItem* script = node(&base, ConfigurationItem::VariableDeviceKind, "script");
    DeviceTable* types = typesTable(script);
    addRow(*types, {{"field_name", "orphan"}, {"field_type", "int8"}}); // before any class: ignored
    // The blanks around the name are trimmed, so the class is found under Point below.
    addRow(*types, {{"class_name", " Point "}, {"comment", "a point"}});
    // The use_struct mark has an effect only when structured names are asked for, as in the second
    // call below.
    addRow(*types, {{"field_name", "x"}, {"field_type", "float64"}, {"use_struct", true}, {"comment", "cx"}});
    addRow(*types, {{"field_name", "y"}, {"field_type", "float64"}, {"array_size", 2}});
    addRow(*types, {{"field_name", ""}, {"field_type", "int8"}}); // no field name: skipped
    addRow(*types, {{"class_name", "Line"}});
    addRow(*types, {{"field_name", "from"}, {"field_type", "Point"}, {"use_struct", true}});

    // The classes are added to the tree passed in, not returned, so calls for several nodes can
    // gather their classes in one tree.
    DataTree plain;
    ItemTypeInfo(script).getTableClassesList2(plain, false);
    EXPECT_EQ(plain.keys(), (QStringList{"Point", "Line"}));
    EXPECT_EQ(plain.value("Point").value("comment").scalar().toString(), "a point");
    EXPECT_EQ(plain.value("Point").value("fields").keys(), (QStringList{"x", "y"}));
    EXPECT_EQ(plain.value("Point").value("fields").value("x").value("type").scalar().toString(), "float64");
    EXPECT_EQ(plain.value("Point").value("fields").value("x").value("comment").scalar().toString(), "cx");
    EXPECT_EQ(plain.value("Point").value("fields").value("y").value("size").scalar().toInt(), 2);
    EXPECT_EQ(plain.value("Line").value("fields").value("from").value("type").scalar().toString(), "Point");

    DataTree structured;
    ItemTypeInfo(script).getTableClassesList2(structured, true);
    // With structured names on, x is marked and float64 becomes TTag_float64, while y has no mark
    // and stays float64.
    EXPECT_EQ(structured.value("Point").value("fields").value("x").value("type").scalar().toString(),
              "TTag_float64");
    EXPECT_EQ(structured.value("Point").value("fields").value("y").value("type").scalar().toString(), "float64");
    // A class-typed field keeps its type whatever use_struct says.
    EXPECT_EQ(structured.value("Line").value("fields").value("from").value("type").scalar().toString(), "Point");

    // A node without a types table adds nothing; a repeated class keeps its fields.
    ConfigurationItem* other = node(&base, ConfigurationItem::VariableDeviceKind, "other");
    ItemTypeInfo(other).getTableClassesList2(plain, false);
    EXPECT_EQ(plain.keys(), (QStringList{"Point", "Line"}));
    DeviceTable* again = typesTable(other);
    addRow(*again, {{"class_name", "Point"}, {"comment", "again"}});
    ItemTypeInfo(other).getTableClassesList2(plain, false);
    // The later row replaces the comment "a point" with "again". It brings no fields of its own,
    // and that does not empty the ones gathered before.
    EXPECT_EQ(plain.value("Point").value("comment").scalar().toString(), "again");
    EXPECT_EQ(plain.value("Point").value("fields").keys(), (QStringList{"x", "y"}));
}

TEST(TypeInfoLinear, ArraysNestingAndOrder)
{
    const DataTree classes = treeedit::parseYaml(
        "Point:\n"
        "  fields:\n"
        "    x: {type: float64}\n"
        "    y: {type: float64}\n"
        "Shape:\n"
        "  fields:\n"
        "    corner: {type: Point}\n"
        "    tags: {type: int8, size: 3}\n"
        "    pts: {type: Point, size: 2}\n"
        "    later: {type: Tail}\n"
        "    self: {type: Shape}\n"
        "Tail:\n"
        "  fields:\n"
        "    v: {type: bool}\n"
        "Empty: {comment: none}\n");
    // The function is static and needs no node: it works on the class tree alone.
    const DataTree linear = ItemTypeInfo::linearTree(classes);
    EXPECT_EQ(linear.keys(), (QStringList{"Point", "Shape", "Tail", "Empty"}));
    EXPECT_EQ(linear.value("Point").keys(), (QStringList{"/x", "/y"}));
    // Each leaf is named by its path from the class, with an array index placed before the member
    // name. Here corner gives 2 leaves, tags 3, pts 2 elements of 2 leaves each, and later and
    // self one each, 11 in all. Since only classes further up are expanded, a class that contains
    // itself cannot lead to endless nesting.
    EXPECT_EQ(linear.value("Shape").keys(),
              (QStringList{"/corner/x", "/corner/y", "/tags[0]", "/tags[1]", "/tags[2]", "/pts[0]/x", "/pts[0]/y",
                           "/pts[1]/x", "/pts[1]/y", "/later", "/self"}));
    EXPECT_EQ(linear.value("Shape").value("/pts[1]/y").scalar().toString(), "float64");
    EXPECT_EQ(linear.value("Shape").value("/tags[2]").scalar().toString(), "int8");
    // A class that comes later, or the class itself, stays one leaf named by its class.
    EXPECT_EQ(linear.value("Shape").value("/later").scalar().toString(), "Tail");
    EXPECT_EQ(linear.value("Shape").value("/self").scalar().toString(), "Shape");
    // A class without fields keeps its key and gets an empty map.
    EXPECT_EQ(linear.value("Empty").mapSize(), 0);
}

TEST(TypeInfoLinear, HugeArraysAreCut)
{
    // Field a alone asks for 2000000000 leaves, and b repeats the leaves of Big 1000 times. The
    // second class shows that the limit also holds when a nested class is multiplied, not just for
    // one long array.
    const DataTree classes = treeedit::parseYaml(
        "Big:\n"
        "  fields:\n"
        "    a: {type: int8, size: 2000000000}\n"
        "Bigger:\n"
        "  fields:\n"
        "    b: {type: Big, size: 1000}\n");
    const DataTree linear = ItemTypeInfo::linearTree(classes);
    EXPECT_EQ(linear.value("Big").mapSize(), ItemTypeInfo::MaxLeavesPerClass);
    // Big is already full at the limit, so its first copy uses up all that Bigger may hold.
    EXPECT_EQ(linear.value("Bigger").mapSize(), ItemTypeInfo::MaxLeavesPerClass);
}

TEST_F(TypeInfoFixture, ScopeAndCacheOfTheLinearTree)
{
    // The tree has global and plc side by side, with outer below plc and inner below outer. Each
    // of global, outer and inner declares one class, so the keys tell which nodes were read.
    ConfigurationItem* global = node(&base, ConfigurationItem::GlobalKind, "global");
    addRow(*typesTable(global), {{"class_name", "G"}});
    ConfigurationItem* plc = node(&base, ConfigurationItem::ControllerKind, "plc");
    ConfigurationItem* outer = node(plc, ConfigurationItem::VariableDeviceKind, "outer");
    ConfigurationItem* inner = node(outer, ConfigurationItem::VariableDeviceKind, "inner");
    DeviceTable* outerTypes = typesTable(outer);
    addRow(*outerTypes, {{"class_name", "Outer"}});
    addRow(*outerTypes, {{"field_name", "v"}, {"field_type", "int16"}, {"use_struct", true}});
    addRow(*typesTable(inner), {{"class_name", "Inner"}});

    // The outermost script node of a chain and the global declarations count.
    EXPECT_EQ(ItemTypeInfo(inner).collectClasses(false, false).keys(), (QStringList{"Outer", "G"}));
    // The second argument asks for host types too. There is no tree model here to supply them, so
    // the keys are the same as above.
    EXPECT_EQ(ItemTypeInfo(outer).collectClasses(false, true).keys(), (QStringList{"Outer", "G"}));
    // The controller has no script node above it, and the classes of the script nodes below it are
    // not collected.
    EXPECT_EQ(ItemTypeInfo(plc).collectClasses(false, true).keys(), (QStringList{"G"}));

    const DataTree linear = ItemTypeInfo(inner).getTableClassesTreeLinear(true);
    // Field v is marked use_struct and structured names are asked for, so int16 becomes
    // TTag_int16.
    EXPECT_EQ(linear.value("Outer").value("/v").scalar().toString(), "TTag_int16");
    // The cache answers by the class tree's text: a later change of the
    // table gives a new text and so a fresh result.
    EXPECT_EQ(ItemTypeInfo(outer).getTableClassesTreeLinear(true), linear);
    // Row 0 is the class row, so row 1 is the field v.
    outerTypes->rowAt(1)->setValue("field_type", DataTree("uint8"));
    // Structured names are off in this call, which is why the type reads uint8 without the TTag_
    // prefix.
    EXPECT_EQ(ItemTypeInfo(outer).getTableClassesTreeLinear(false).value("Outer").value("/v").scalar().toString(),
              "uint8");
}

TEST_F(TypeInfoFixture, VariablesOfTheVariableTables)
{
    ConfigurationItem* dev = node(&base, ConfigurationItem::DeviceKind, "dev");
    DeviceTable* master = giveTable(dev, 0, {"_use", "name"});
    DeviceTable* slave = giveTable(dev, 2, {"name"});
    DeviceTable* soft = giveTable(dev, 3, {"_use", "name"});
    // The type is a property of the row and not a cell, so it is set after the row has been added.
    auto typed = [](DeviceTableRowPtr row, const char* type) { row->setTypeName(type); };
    typed(addRow(*master, {{"_use", true}, {"name", "a"}}), "int32");
    typed(addRow(*master, {{"_use", false}, {"name", "off"}}), "int32");
    addRow(*master, {{"_use", true}, {"name", "untyped"}});
    typed(addRow(*slave, {{"name", "a"}}), "bool"); // read first: the master's "a" replaces it
    typed(addRow(*slave, {{"name", "s"}}), "uint8");
    typed(addRow(*soft, {{"_use", true}, {"name", "t"}}), "string");

    // The last argument decides about rows without a type name: false leaves them out, true gives
    // them float64. A row with _use off is dropped either way. The slave table has no _use column,
    // and its rows count all the same.
    const DataTree vars = ItemTypeInfo(dev).collectVariables(0, nullptr, false);
    EXPECT_EQ(vars.keys(), (QStringList{"a", "s", "t"}));
    EXPECT_EQ(vars.value("a").scalar().toString(), "int32");
    const DataTree withDefault = ItemTypeInfo(dev).collectVariables(0, nullptr, true);
    // The slave table gives a and s first. The master table then replaces the type of a, which
    // keeps its place, and adds untyped; the soft table comes last with t.
    EXPECT_EQ(withDefault.keys(), (QStringList{"a", "s", "untyped", "t"}));
    EXPECT_EQ(withDefault.value("untyped").scalar().toString(), "float64");
    // The base item has no tables, and those of its child dev are not read on its behalf.
    EXPECT_EQ(ItemTypeInfo(&base).collectVariables(0, nullptr, true).mapSize(), 0);
}

TEST_F(TypeInfoFixture, SoftAndMessageVariables)
{
    ConfigurationItem* dev = node(&base, ConfigurationItem::DeviceKind, "dev");
    EXPECT_EQ(ItemTypeInfo(dev).softVariables().mapSize(), 0);
    DataTree none;
    // A node without the table gives an empty map and not an error. The argument has to be a named
    // object because the method may add classes to it.
    EXPECT_EQ(ItemTypeInfo(dev).messageVariables(none).mapSize(), 0);

    DeviceTable* soft = giveTable(dev, 3, {"name", "type_selector", "use_struct"});
    addRow(*soft, {{"name", "p"}, {"type_selector", "float32"}, {"use_struct", true}});
    // Point is a class and not a basic type, so it gets no TTag_ prefix in spite of use_struct.
    addRow(*soft, {{"name", "q"}, {"type_selector", "Point"}, {"use_struct", true}});
    // Once a row carries its type names, they win over the selector, so r ends up as int8.
    DeviceTableRowPtr resolved = addRow(*soft, {{"name", "r"}, {"type_selector", "ignored"}});
    resolved->setTypeName("int8");
    resolved->setResolvedTypeName("int8");
    const DataTree softVars = ItemTypeInfo(dev).softVariables();
    EXPECT_EQ(softVars.keys(), (QStringList{"p", "q", "r"}));
    EXPECT_EQ(softVars.value("p").value("type").scalar().toString(), "TTag_float32");
    EXPECT_EQ(softVars.value("p").value("id").scalar().toString(), "p");
    EXPECT_EQ(softVars.value("q").value("type").scalar().toString(), "Point");
    EXPECT_EQ(softVars.value("r").value("type").scalar().toString(), "int8");
    EXPECT_EQ(softVars.value("r").value("rowIds").kind(), DataTree::List);

    DeviceTable* messages = giveTable(dev, 5, {"_use", "name", "context_type", "size"});
    // An empty context type stands for UNDEFINED, both in the variable and in the name of its
    // class.
    addRow(*messages, {{"_use", true}, {"name", "m1"}, {"size", 4}});
    addRow(*messages, {{"_use", true}, {"name", "m2"}, {"context_type", "Alarm"}});
    addRow(*messages, {{"_use", false}, {"name", "m3"}, {"context_type", "Skipped"}});
    // This row shares the context type Alarm with m2, so one class serves both.
    addRow(*messages, {{"_use", true}, {"name", "m4"}, {"context_type", "Alarm"}});
    DataTree classes = treeedit::parseYaml("TMessage_Alarm: {parent: Mine}\n");
    // The call returns the variables and also adds to classes a TMessage_ class for each context
    // type in use that has none yet. Row m3 is switched off, so it gives neither a variable nor a
    // class for Skipped.
    const DataTree mv = ItemTypeInfo(dev).messageVariables(classes);
    EXPECT_EQ(mv.keys(), (QStringList{"m1", "m2", "m4"}));
    EXPECT_EQ(mv.value("m1").value("type").scalar().toString(), "TMessage_UNDEFINED");
    EXPECT_EQ(mv.value("m1").value("context_type").scalar().toString(), "UNDEFINED");
    EXPECT_EQ(mv.value("m1").value("size").scalar().toInt(), 4);
    EXPECT_EQ(classes.keys(), (QStringList{"TMessage_Alarm", "TMessage_UNDEFINED"}));
    // An existing class is left as it is.
    EXPECT_EQ(classes.value("TMessage_Alarm").value("parent").scalar().toString(), "Mine");
    EXPECT_EQ(classes.value("TMessage_UNDEFINED").value("parent").scalar().toString(), "TMessage");
    // A class made this way has a field named context whose type is the context type itself.
    EXPECT_EQ(classes.value("TMessage_UNDEFINED").value("fields").value("context").scalar().toString(),
              "UNDEFINED");
}

// A script environment reduced to the types it offers: a test fills them in before it asks for
// classes, and the other methods return fixed or empty answers.
struct HostTypes : ScriptEnvironment
{
    DataTree types;
    ScriptCompilerSeam* compiler() override { return nullptr; }
    bool prepareCompiler(ScriptCompilerSeam*, ConfigurationItem*, QStringList) override { return true; }
    DataTree hostTypes() override { return types; }
    QString deviceScriptText(QString) override { return QString(); }
    QList<ScriptTextInterface*> libraryScripts(QStringList) override { return {}; }
};

TEST_F(TypeInfoFixture, HostTypesJoinTheClassesOfATreeModel)
{
    HostTypes host;
    host.types = treeedit::parseYaml("Host:\n  fields:\n    a: {type: int8}\nG:\n  comment: from host\n");
    // The model is given the address of the host, which is declared first and so is destroyed
    // after it.
    CommonTreeModel model(&host);
    ConfigurationItem* global = node(model.baseItem(), ConfigurationItem::GlobalKind, "global");
    DeviceTable* types = typesTable(global);
    addRow(*types, {{"class_name", "G"}, {"comment", "own"}});
    addRow(*types, {{"field_name", "v"}, {"field_type", "bool"}});
    ConfigurationItem* script = node(model.baseItem(), ConfigurationItem::VariableDeviceKind, "script");

    // Without host types the tree holds only G as the global node declares it.
    EXPECT_EQ(ItemTypeInfo(script).collectClasses(false, false).keys(), (QStringList{"G"}));
    const DataTree withHost = ItemTypeInfo(script).collectClasses(false, true);
    EXPECT_EQ(withHost.keys(), (QStringList{"G", "Host"}));
    // Entries merge key by key: the host's comment, the node's fields.
    EXPECT_EQ(withHost.value("G").value("comment").scalar().toString(), "from host");
    // Both sides know G. The host has no fields for it, so the node's field v stays even though
    // the host's comment replaces "own".
    EXPECT_EQ(withHost.value("G").value("fields").keys(), (QStringList{"v"}));
    // The flat form takes in the host types without being asked to.
    EXPECT_EQ(ItemTypeInfo(script).getTableClassesTreeLinear(false).value("Host").value("/a").scalar().toString(),
              "int8");
}

// Adds a controller with one device, and channels as ProtocolVariantKind nodes below a global
// node. The global node appears with the first channel, so a test that makes no channel has a tree
// without one.
struct ChannelFixture : TypeInfoFixture
{
    TableDescription channelParams;
    ConfigurationItem* global = nullptr;
    ConfigurationItem* plc = nullptr;
    ConfigurationItem* dev = nullptr;

    void SetUp() override
    {
        for (const char* key : {"plc_sender", "plc_reciever", "plc_sender_r", "plc_reciever_r"})
            channelParams.appendColumn(treetest::field(key, QString()));
        // The default 0 means that the two ends with the suffix _r are ignored unless a channel
        // sets another value.
        channelParams.appendColumn(treetest::field("reserv_type", 0));
        // This must be in place before the first channel is built, because addNode prepares a
        // node's parameters from its description right away.
        descriptions.of(ConfigurationItem::ProtocolVariantKind).parameterDescription = &channelParams;
        plc = node(&base, ConfigurationItem::ControllerKind, "plc");
        dev = node(plc, ConfigurationItem::DeviceKind, "dev");
    }

    ConfigurationItem* channel(const QString& id, const QVariantMap& params)
    {
        if (!global)
            global = node(&base, ConfigurationItem::GlobalKind, "global");
        ConfigurationItem* c = node(global, ConfigurationItem::ProtocolVariantKind, id);
        for (auto it = params.begin(); it != params.end(); ++it)
            c->paramsModel()->setValue(it.key(), it.value());
        return c;
    }
};

TEST_F(ChannelFixture, WithoutGlobalOnlyTheContainer)
{
    const DataTree types = ItemTypeInfo(dev).channelTypes("Links");
    EXPECT_EQ(types.keys(), (QStringList{"Links"}));
    EXPECT_EQ(types.value("Links").keys(), (QStringList{"fields"}));
    // The container type is present even without channels, with an empty field map.
    EXPECT_EQ(types.value("Links").value("fields").mapSize(), 0);
}

TEST_F(ChannelFixture, ChannelsOfTheController)
{
    // A channel belongs to a controller when one of its ends names the controller's id, here plc.
    // In this one plc sends, in b it receives.
    ConfigurationItem* a = channel("a", {{"plc_sender", "plc"}, {"plc_reciever", "other"}});
    DeviceTable* packages = giveTable(a, 9, {"name", "type_selector"});
    addRow(*packages, {{"name", "p1"}, {"type_selector", "int8"}});
    addRow(*packages, {{"name", "p1"}, {"type_selector", "int16"}}); // repeats: replaces
    addRow(*packages, {{"name", "p2"}, {"type_selector", "Point"}});
    channel("b", {{"plc_sender", "other"}, {"plc_reciever", "plc"}}); // no packages table
    channel("c", {{"plc_sender", "x"}, {"plc_sender_r", "plc"}, {"reserv_type", 0}}); // reserve ignored
    // The match is again on a reserve end, as in c, but reserv_type is 1 and so it counts.
    channel("d", {{"plc_sender", "x"}, {"plc_reciever_r", "plc"}, {"reserv_type", 1}});
    // Another kind of node below global must not give a type.
    node(global, ConfigurationItem::DeviceKind, "notAChannel");

    const DataTree types = ItemTypeInfo(dev).channelTypes("Links");
    // For each channel the package types come first, then the type of the channel, and the
    // container closes the list. Each type thus stands before the one that uses it, which is the
    // order linearTree needs to expand them.
    EXPECT_EQ(types.keys(), (QStringList{"__typeChannel_a_p1", "__typeChannel_a_p2", "__typeChannel_a",
                                         "__typeChannel_b", "__typeChannel_d", "Links"}));
    // The two rows named p1 give one type, which holds int16 from the later row in its field named
    // by an underscore.
    EXPECT_EQ(types.value("__typeChannel_a_p1").value("fields").value("_").scalar().toString(), "int16");
    EXPECT_EQ(types.value("__typeChannel_a_p1").value("parent").scalar().toString(), "TPackage");
    EXPECT_EQ(types.value("__typeChannel_a").value("fields").value("p2").scalar().toString(),
              "__typeChannel_a_p2");
    // A channel without a packages table still gets its type, just with no fields.
    EXPECT_EQ(types.value("__typeChannel_b").value("fields").mapSize(), 0);
    // The container has one field per channel, named by the channel's id; c is missing because its
    // reserve end was ignored.
    EXPECT_EQ(types.value("Links").value("fields").keys(), (QStringList{"a", "b", "d"}));
    EXPECT_EQ(types.value("Links").value("fields").value("d").scalar().toString(), "__typeChannel_d");

    // A node outside any controller sees no channels.
    EXPECT_EQ(ItemTypeInfo(global).channelTypes("Links").keys(), (QStringList{"Links"}));
}

} // namespace
