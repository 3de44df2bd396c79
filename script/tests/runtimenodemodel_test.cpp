/*
 * Tests the Qt item model that shows a RuntimeNode tree in the columns id, type and value. Trees
 * are filled from a symbol table and passed to setRoot; values then enter through edits, a struct
 * of named arrays or a flat array, and leave through collectStruct. Once bound to a script
 * machine, the model and the machine work on the same values, so the last tests run a program on a
 * debugger's thread and check that the model stays away from those values until the run has ended.
 */
#include "core/tests/eventually.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/tests/debuggerparts.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/debugger/runtimenodefill.h"
#include "script/vm/debugger/runtimenodemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The tree of two externals: x (int32) and a (array 2..4 of a class with an
// inherited field), plus an untyped pointer p.
struct Tree
{
    // The order of the declarations fixes the rows the tests use: x is row 0, a row 1 and p row 2.
    // Depth first this gives seven leaves: x, then id and name for each of a[2], a[3] and a[4]; p
    // adds none.
    Tree()
    {
        const TypeDesc *int32 = table.typeByName("int32");
        TypeDesc base(TypeDesc::UndefinedCode, TypeDesc::Class);
        base.setName("base");
        base.addField("id", int32);
        const TypeDesc *baseClass = table.registerType(base);
        TypeDesc item(TypeDesc::UndefinedCode, TypeDesc::Class);
        item.setName("item");
        item.setParent(baseClass);
        item.addField("name", table.typeByName("string"));
        const TypeDesc *itemClass = table.registerType(item);
        table.declareExternal("x", TypeRef(int32), false);
        table.declareExternal("a", TypeRef(table.registerType(TypeDesc::array(2, 4, itemClass))), false);
        table.declareExternal("p", TypeRef(table.registerType(TypeDesc::pointer(int32))), false);
        fillExternalNodes(table, &root);
    }

    SymbolTable table{nullptr};
    RuntimeNode root;
};

QString text(const QAbstractItemModel &m, const QModelIndex &i, int role = Qt::DisplayRole)
{
    return m.data(i, role).toString();
}

} // namespace

TEST(RuntimeNodeModel, PassesTheModelTester)
{
    Tree tree;
    RuntimeNodeModel model;
    // The tester is attached before the first setRoot, so it also watches the resets, edits and
    // updates below; in Fatal mode a broken model rule ends the test program at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRoot(tree.root);
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex a = model.index(1, 0);
    model.setData(model.index(0, 2), "12");
    model.setData(model.index(1, 2, model.index(0, 0, a)), "n");
    ScriptVariant values;
    model.collectStruct(values);
    model.updateFromStruct(values);
    model.updateFromArray(intArray({1, 2, 3}));
    RuntimeNode other;
    model.setRoot(other);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RuntimeNodeModel, ShowsIdsTypesValuesAndFullNames)
{
    Tree tree;
    RuntimeNodeModel model;
    model.setRoot(tree.root);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Id");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Value");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model.columnCount(), 3);

    const QModelIndex a = model.index(1, 0);
    EXPECT_EQ(model.rowCount(a), 3);
    EXPECT_EQ(model.rowCount(model.index(1, 2)), 0) << "children hang off column 0";
    EXPECT_FALSE(model.index(0, 0, model.index(1, 1)).isValid());
    const QModelIndex element = model.index(0, 0, a);
    EXPECT_EQ(text(model, element), "[2]");
    EXPECT_EQ(model.parent(element), a);
    EXPECT_FALSE(model.parent(a).isValid());
    const QModelIndex name = model.index(1, 2, element);
    EXPECT_EQ(text(model, model.index(0, 0, element)), ".id");
    EXPECT_EQ(text(model, name, RuntimeNodeModel::FullNameRole), "a[2].name");
    EXPECT_EQ(text(model, model.index(1, 1, element)), "string");
    EXPECT_TRUE(model.flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, 0, element)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, 2)) & Qt::ItemIsEditable) << "an array holds no value";

    const QModelIndex p = model.index(2, 2);
    EXPECT_EQ(text(model, p), "");
    EXPECT_FALSE(model.flags(p) & Qt::ItemIsEditable);
    EXPECT_EQ(model.rowCount(model.index(2, 0)), 0);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
}

TEST(RuntimeNodeModel, EditsKeepTheValueType)
{
    Tree tree;
    RuntimeNodeModel model;
    model.setRoot(tree.root);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex x = model.index(0, 2);
    // The edit is made with the display role, and the value must remain an int32 instead of
    // turning into the text that was typed.
    EXPECT_TRUE(model.setData(x, "0x10", Qt::DisplayRole));
    EXPECT_EQ(model.nodeOf(x)->value.type(), SVT_INT32);
    EXPECT_EQ(changed.count(), 1);
    // setData reports success for the id column although it changes nothing, and it sends no
    // signal: the count stays at 1.
    EXPECT_TRUE(model.setData(model.index(0, 0), "renamed"));
    EXPECT_EQ(text(model, model.index(0, 0)), "x") << "only the value column changes";
    EXPECT_EQ(changed.count(), 1);
    const QModelIndex name = model.index(1, 2, model.index(0, 0, model.index(1, 0)));
    EXPECT_TRUE(model.setData(name, "tank 7"));
    EXPECT_EQ(model.nodeOf(name)->value.toText(true), "string: tank 7");
}

TEST(RuntimeNodeModel, SameShapeKeepsValuesAndView)
{
    Tree tree;
    RuntimeNodeModel model;
    model.setRoot(tree.root);
    model.setData(model.index(0, 2), "5");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    Tree again;
    again.root.children.at(0)->comment = "other comment";
    again.root.children.at(0)->value = vmInt(99);
    model.setRoot(again.root);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(text(model, model.index(0, 2)), "5");
    // One differing type name makes it another shape, so the model resets and now takes over the
    // new tree's values, 99 in place of 5.
    again.root.children.at(0)->typeName = "int16";
    model.setRoot(again.root);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(text(model, model.index(0, 2)), "99");
}

TEST(RuntimeNodeModel, StructAndArrayExchange)
{
    Tree tree;
    RuntimeNodeModel model;
    model.setRoot(tree.root);
    ScriptVariant in;
    // Each external is passed as an array of its leaves in depth-first order, even a single scalar
    // like x.
    in.member("x").appendElement(vmValue<std::int16_t>(-3, SVT_INT16));
    ScriptVariant &a = in.member("a");
    // Five values for the six leaves of a: 0, "t1", 2, "t3", 4. Two go to each element, so a[4].id
    // gets the 4 and a[4].name is left without one.
    for (int i = 0; i < 5; ++i)
        a.appendElement(i % 2 ? vmText("t" + std::to_string(i)) : vmInt(i));
    in.member("unknown").appendElement(vmInt(1));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.updateFromStruct(in);
    EXPECT_EQ(changed.count(), 1) << "one refresh of the whole top level";
    EXPECT_EQ(model.nodeOf(model.index(0, 2))->value.toText(true), "int16: -3") << "type and value copied";
    const QModelIndex a4 = model.index(2, 0, model.index(1, 0));
    EXPECT_EQ(text(model, model.index(0, 2, a4)), "4");
    EXPECT_EQ(model.nodeOf(model.index(1, 2, a4))->value.type(), SVT_UNDEFINED) << "a short array";

    ScriptVariant out;
    out.member("keep").appendElement(vmInt(7));
    model.collectStruct(out);
    EXPECT_EQ(out.findMember("x").toText(), "[ -3 ]");
    EXPECT_EQ(out.findMember("a").arraySize(), 6u);
    EXPECT_EQ(out.findMember("p").arraySize(), 0u) << "a pointer has no leaf";
    EXPECT_EQ(out.findMember("keep").toText(), "[ 7 ]") << "other members stay";
    const std::string before = out.toText();
    model.updateFromStruct(out);
    ScriptVariant again;
    model.collectStruct(again);
    // before is const, so substr makes a copy that replace can change; the 13 characters cut out
    // are exactly "keep: [ 7 ], ", the member that belongs to no node.
    EXPECT_EQ(again.toText(), before.substr(0, before.size()).replace(before.find("keep: [ 7 ], "), 13, ""));

    // A flat array runs on across the externals: 1 goes to x, 2 to a[2].id and 3 to a[2].name, and
    // the leaves from a[3].id onwards get nothing.
    model.updateFromArray(intArray({1, 2, 3}));
    EXPECT_EQ(text(model, model.index(0, 2)), "1");
    const QModelIndex a2 = model.index(0, 0, model.index(1, 0));
    EXPECT_EQ(text(model, model.index(0, 2, a2)), "2");
    EXPECT_EQ(text(model, model.index(1, 2, a2)), "3");
    EXPECT_EQ(model.nodeOf(model.index(0, 2, model.index(1, 0, model.index(1, 0))))->value.type(), SVT_UNDEFINED)
        << "a short stack leaves the last leaves undefined";
}

TEST(RuntimeNodeModel, BoundLeavesAreTheMachinesExternals)
{
    ScriptMachine machine;
    std::ostringstream out;
    machine.outputStream = &out;
    incrementProgram(machine);
    SymbolTable table(nullptr);
    table.declareExternal("x", TypeRef(table.typeByName("int32")), false);
    table.declareExternal("unused", TypeRef(table.typeByName("int32")), false);
    RuntimeNode root;
    fillExternalNodes(table, &root);
    RuntimeNodeModel model;
    model.setRoot(root);
    model.setData(model.index(0, 2), "41");
    model.bindToMachine(machine);
    ASSERT_TRUE(machine.link());
    machine.run();
    EXPECT_EQ(out.str(), "42 ");
    // No update call is needed here, because the machine wrote its result into the very value the
    // model shows.
    EXPECT_EQ(text(model, model.index(0, 2)), "42");
    ScriptVariant map;
    model.collectStruct(map);
    // Writing the collected 42 back must go into the bound value itself; otherwise the second run
    // would not count on from it to 43.
    model.updateFromStruct(map);
    machine.run();
    EXPECT_EQ(out.str(), "42 43 ") << "update and collect keep the binding valid";
}

namespace {

// A local debugger running a machine bound to the model, as the editor has it.
struct BoundRun
{
    explicit BoundRun(void (*program)(ScriptMachine &))
    {
        program(machine);
        SymbolTable table(nullptr);
        table.declareExternal("x", TypeRef(table.typeByName("int32")), false);
        // Tree and table end with this constructor, so the model has to keep its own copy of the
        // nodes.
        RuntimeNode root;
        fillExternalNodes(table, &root);
        model.setRoot(root);
        model.setRunLock(debugger.programLock("local"));
        model.bindToMachine(machine);
        debugger.setResultCallback(replies.collect());
        // The counter gives each fixture a channel of its own, such as model-run-0 and then
        // model-run-1, so that two fixtures do not listen under one name.
        static std::atomic<int> next{0};
        const std::string channel = "model-run-" + std::to_string(next++);
        EXPECT_TRUE(debugger.listen(channel));
        debugger.registerProgram(machine, "local");
        debugger.connect("local", channel);
    }
    // Lets a program still waiting at the gate go on when a test ends early, so that no run stays
    // blocked while the members are destroyed.
    ~BoundRun() { gate.release(); }

    Gate gate;
    ScriptMachine machine;
    RuntimeNodeModel model;
    Replies replies;
    // Declared last and so destroyed first, while the machine and the replies its runs use still
    // exist.
    ScriptDebugger debugger;
};

} // namespace

// The view never reads a value while the run on the debugger's thread owns
// it: it shows the text it showed last and refuses edits until the run ends.
TEST(RuntimeNodeModel, ARunningMachineOwnsTheBoundValues)
{
    BoundRun r([](ScriptMachine &) {});
    // The program is added here and not in the lambda, because pause needs the gate of the
    // finished fixture. It stores 99 in x before it calls pause, so while the gate holds, the
    // bound value has changed but the view must still show 0.
    r.machine.addVariable("x", 1, 3);
    r.machine.addFunction("pause");
    r.machine.bindFunction("pause", [&](const ScriptSlots &, const ScriptSlots &) { r.gate.wait(); });
    put(r.machine, REFEX, {vmInt(0)});
    put(r.machine, PUSH, {vmInt(99), vmInt(1)});
    put(r.machine, MOVS, {vmInt(1), vmInt(1)});
    put(r.machine, CALLX, {vmInt(0), vmInt(0), vmInt(0)});
    // x was added after the constructor's binding, so the model must be bound again.
    r.model.bindToMachine(r.machine);
    const QModelIndex x = r.model.index(0, 2);
    // This read matters: it yields the text the model goes on showing during the run.
    EXPECT_EQ(text(r.model, x), "0");

    ScriptVariant externals;
    r.model.collectStruct(externals);
    ASSERT_TRUE(eventually([&] { return r.debugger.clientRun(externals, intArray({}), intArray({})); }, 20000));
    ASSERT_TRUE(r.gate.waitEntered());
    EXPECT_EQ(text(r.model, x), "0") << "the text shown before the run";
    EXPECT_FALSE(r.model.setData(x, "5")) << "no edit while the run owns the value";
    r.gate.release();
    ASSERT_TRUE(r.replies.waitFor(1));
    EXPECT_EQ(text(r.model, x), "99");
    EXPECT_TRUE(r.model.setData(x, "5"));
    EXPECT_EQ(text(r.model, x), "5");
}

// Painting while the machine counts in the bound value: a data race unless
// the model keeps out of the run's way (ThreadSanitizer reports it).
TEST(RuntimeNodeModel, PaintingDuringARunDoesNotRace)
{
    BoundRun r([](ScriptMachine &m) { loopProgram(m, 20000); });
    const QModelIndex x = r.model.index(0, 2);
    ScriptVariant externals;
    r.model.collectStruct(externals);
    ASSERT_TRUE(eventually([&] { return r.debugger.clientRun(externals, intArray({}), intArray({})); }, 20000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r.replies.count() == 0 && std::chrono::steady_clock::now() < deadline) {
        text(r.model, x);
        // The result is ignored, as the edit is refused or accepted depending on whether the run
        // holds the value at that moment.
        r.model.setData(x, "0");
    }
    ASSERT_TRUE(r.replies.waitFor(1));
    EXPECT_EQ(r.replies.at(0).errors, "");
    r.model.updateFromStruct(r.replies.at(0).externals);
    EXPECT_EQ(r.model.nodeOf(x)->value.type(), SVT_INT32);
}
