/*
 * Checks the tree model on small trees built by hand: what it answers to views, which signals an
 * edit, a switch or a removal sends, and what it owns. Nodes are inserted straight below the base
 * item, so a test that attaches a model tester resets the model with setColumnHeaders() before it
 * works with indexes. Later tests follow a change from a node to its controller and into one
 * delayed refresh of the views. The last ones cover the script hook and the destruction of a model
 * with work still pending.
 */
#include "config/tree/commontreemodel.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/params/paramsmodel.h"
#include "config/table/devicetable.h"
#include "config/tree/configurationitem.h"
#include "config/tree/descriptionprovider.h"
#include "config/tree/uniquenumberregistry.h"
#include "config/tests/treetestsupport.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using treetest::field;

// Records what it is asked and gives the same answer each time, so a test can compare the exact
// list of questions.
struct Provider : DescriptionProvider
{
    QList<QPair<int, QString>> asked;
    TableDescription* answer = nullptr;
    TableDescription* describe(int kind, const QString& type) override
    {
        asked.append({kind, type});
        return answer;
    }
};

// Two levels of description are enough here: controllers at the top and devices below them, both
// with the columns id and title.
struct TreeModelFixture : ::testing::Test
{
    TableDescription controller{ConfigurationItem::ControllerKind};
    TableDescription device{ConfigurationItem::DeviceKind};
    TableDescription deviceParams;
    // Declared last and so destroyed first: the nodes in the model point to the descriptions above
    // and must not outlive them.
    CommonTreeModel model{nullptr};

    void SetUp() override
    {
        for (TableDescription* d : {&controller, &device}) {
            d->appendColumn(field("id"));
            d->appendColumn(field("title"));
        }
        // Device nodes get a parameter model through this description, with port starting at 1;
        // the change test edits it to see a parameter edit travel up the tree.
        deviceParams.appendColumn(field("port", 1));
        device.parameterDescription = &deviceParams;
        model.setColumnHeaders({"id", "title"});
    }

    ConfigurationItem* add(ConfigurationItem* parent, TableDescription& d, const QString& id)
    {
        return treetest::addNode(parent, d, id);
    }
};

TEST_F(TreeModelFixture, ContextOfTheNodes)
{
    ConfigurationItem* base = model.baseItem();
    EXPECT_EQ(base->model(), &model);
    // The base item starts without a description; it gets one further down, when a provider is
    // set.
    EXPECT_EQ(base->description(), nullptr);
    EXPECT_EQ(model.scriptEnvironment(), nullptr);
    ConfigurationItem* plc = add(base, controller, "plc");
    ConfigurationItem* dev = add(plc, device, "dev");
    EXPECT_EQ(dev->model(), &model);
    EXPECT_EQ(dev->baseNode(), base);

    // Without a parent index the model counts the children of the base item, so dev, one level
    // deeper, is not included.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    const QModelIndex devIndex = model.indexOf(dev, 1);
    EXPECT_EQ(model.nodeOf(devIndex), dev);
    EXPECT_EQ(devIndex.column(), 1);
    // The parent index is in column 0 although devIndex is in column 1, as Qt expects: children
    // hang below the first column.
    EXPECT_EQ(model.parent(devIndex), model.indexOf(plc, 0));
    EXPECT_FALSE(model.parent(model.indexOf(plc)).isValid());
    // The base item and the invalid index stand for each other, so a lookup from the invalid index
    // gives the base item, while asking for the base item's index gives an invalid one.
    EXPECT_EQ(model.nodeOf(QModelIndex()), base);
    EXPECT_FALSE(model.indexOf(base).isValid());
    EXPECT_FALSE(model.indexOf(nullptr).isValid());
    // dev has no children, so row 0 below it is out of range.
    EXPECT_FALSE(model.index(0, 0, devIndex).isValid());

    // A subtree built apart joins the tree's context when inserted.
    ConfigurationItem loose;
    ConfigurationItem* looseChild = add(&loose, device, "sub");
    ConfigurationItem* moved = add(&loose, device, "moved");
    // looseChild goes below moved while both are still outside the tree. Only moved is inserted
    // afterwards, so the checks on looseChild show that the context is passed down and not just
    // set on the inserted node.
    ASSERT_TRUE(moved->insertChild(looseChild, -1, false));
    ASSERT_TRUE(plc->insertChild(moved, -1, false));
    EXPECT_EQ(looseChild->model(), &model);
    EXPECT_EQ(looseChild->baseNode(), base);
    // loose is a local node that deletes the children it still lists, so it must have let go of
    // both nodes by now.
    EXPECT_EQ(loose.childCount(), 0);

    Provider provider;
    provider.answer = &controller;
    // Setting the provider asks at once, and once, for the base item, with kind 0 and an empty
    // type. The nodes that already have descriptions are not asked about.
    model.setDescriptionProvider(&provider);
    EXPECT_EQ(provider.asked, (QList<QPair<int, QString>>{{0, QString()}}));
    EXPECT_EQ(base->description(), &controller);
    EXPECT_EQ(model.descriptionProvider(), &provider);

    EXPECT_FALSE(model.canPaste(plc, 4, false));
    // These two hooks have no result to check; the calls show that the plain model accepts them,
    // even with a null table.
    model.nodeScriptChanged("dev");
    model.tableModelCreated(dev, nullptr);
}

TEST_F(TreeModelFixture, ItemModelOverAHandBuiltTree)
{
    // In fatal mode the tester aborts the run when the model breaks Qt's rules, so the resets and
    // edits below are checked even where no expectation follows them.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    controller.checkable = true;
    ConfigurationItem* plc = add(model.baseItem(), controller, "plc");
    ConfigurationItem* dev = add(plc, device, "dev");
    add(plc, device, "dev2");
    model.setColumnHeaders({"id", "title", "extra"}); // a reset lets the tester see the new rows
    dev->setValue("title", "Pump");
    dev->setErrors({"first", "second"});

    const QModelIndex devIndex = model.indexOf(dev, 0);
    EXPECT_EQ(devIndex.data().toString(), "dev");
    EXPECT_EQ(devIndex.siblingAtColumn(1).data().toString(), "Pump");
    // The third header has no column in the description. The cell gives an invalid value, not an
    // empty text.
    EXPECT_FALSE(devIndex.siblingAtColumn(2).data().isValid());
    EXPECT_EQ(devIndex.data(Qt::ToolTipRole).toString(), "first\r\nsecond");
    // Errors show in the background. The foreground stays unset here and changes further down,
    // when a node is disabled.
    EXPECT_TRUE(devIndex.data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(devIndex.data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(devIndex.data(CommonTreeModel::NodeRole).value<ConfigurationItem*>(), dev);
    // Both roles also answer for the invalid index, where a view can get the base item without
    // knowing any node.
    EXPECT_EQ(model.data(QModelIndex(), CommonTreeModel::BaseNodeRole).value<ConfigurationItem*>(), model.baseItem());
    EXPECT_EQ(model.data(QModelIndex(), CommonTreeModel::NodeRole).value<ConfigurationItem*>(), model.baseItem());
    // The check box depends on the description: checkable was set for controllers and not for
    // devices.
    EXPECT_FALSE(model.flags(devIndex).testFlag(Qt::ItemIsUserCheckable));

    const QModelIndex plcIndex = model.indexOf(plc, 0);
    EXPECT_EQ(plcIndex.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(plcIndex).testFlag(Qt::ItemIsUserCheckable));
    plc->setEnabled(false);
    EXPECT_EQ(plcIndex.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(plcIndex.data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(devIndex.data(Qt::ForegroundRole).isValid()); // a controller's switch stops at itself

    // Switching the controller off does not take away the device's error texts.
    EXPECT_FALSE(devIndex.data(Qt::ToolTipRole).toString().isEmpty());
    plc->setModified(true);
    // plc has no errors to list, so its tooltip tells of the unsaved change instead.
    EXPECT_EQ(plcIndex.data(Qt::ToolTipRole).toString(), "Item is modified and need save.");
    EXPECT_TRUE(plcIndex.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "title");
    // Headers are set through setColumnHeaders(); Qt's general setter is refused.
    EXPECT_FALSE(model.setHeaderData(0, Qt::Horizontal, "x"));

    // The description is read when a cell is asked for, so this works without a reset: column 0
    // shows the template text in place of the id, and the title column becomes empty.
    controller.fixedTitle = true;
    controller.titleTemplate = "Controller";
    EXPECT_EQ(plcIndex.data().toString(), "Controller");
    EXPECT_FALSE(plcIndex.siblingAtColumn(1).data().isValid());
}

TEST_F(TreeModelFixture, EditingValuesAndSwitches)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The number has no meaning here; it must come back as the first argument of both id signals.
    model.setModelType(7);
    ConfigurationItem* plc = add(model.baseItem(), controller, "plc");
    ConfigurationItem* dev = add(plc, device, "dev");
    dev->setValue("title", QString()); // the node holds values up to this column
    model.setColumnHeaders({"id", "title"});
    QSignalSpy ids(&model, &CommonTreeModel::idChanged);
    QSignalSpy paths(&model, &CommonTreeModel::idPathChanged);
    // The signal is dependentDataChange, while the method that leads to it is
    // dependentDataChanged. With SIGNAL() a wrong name still compiles, and the spy would merely
    // count nothing.
    QSignalSpy changes(&model, SIGNAL(dependentDataChange(ConfigurationItem*)));
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);

    const QModelIndex devIndex = model.indexOf(dev, 0);
    // One edit of the id column renames the node, marks it modified and sends one signal of each
    // sort. The id signal carries "dev" and "pump", the path signal the whole paths "/plc/dev" and
    // "/plc/pump".
    ASSERT_TRUE(model.setData(devIndex, "pump"));
    EXPECT_EQ(dev->id(), "pump");
    EXPECT_TRUE(dev->isModified());
    ASSERT_EQ(ids.count(), 1);
    EXPECT_EQ(ids[0], (QList<QVariant>{7, "dev", "pump"}));
    ASSERT_EQ(paths.count(), 1);
    EXPECT_EQ(paths[0], (QList<QVariant>{7, "/plc/dev", "/plc/pump"}));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(cells.count(), 1);

    // Another column renames nothing.
    ASSERT_TRUE(model.setData(devIndex.siblingAtColumn(1), "Pump"));
    EXPECT_EQ(dev->title(), "Pump");
    EXPECT_EQ(ids.count(), 1);
    EXPECT_EQ(paths.count(), 1);

    // A column the node holds no value for is refused without signals.
    model.setColumnHeaders({"id", "title", "extra"});
    // The title edit above may have been recorded too, so the count restarts before the refused
    // edit.
    cells.clear();
    EXPECT_FALSE(model.setData(model.indexOf(dev, 2), "x"));
    EXPECT_EQ(cells.count(), 0);

    const QModelIndex plcIndex = model.indexOf(plc, 0);
    // The check box belongs to column 0. On column 1 the call reports success but leaves the
    // switch as it was.
    EXPECT_TRUE(model.setData(plcIndex.siblingAtColumn(1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(plc->ownEnabled());
    EXPECT_TRUE(model.setData(plcIndex, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(plc->ownEnabled());
    // Changes are reported for the controller; plc is one, so the signal names plc itself.
    EXPECT_EQ(changes.last()[0].value<ConfigurationItem*>(), plc);
    EXPECT_TRUE(model.setData(plcIndex, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(plc->ownEnabled());
}

TEST_F(TreeModelFixture, RemovingRowsDeletesNodes)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ConfigurationItem* plc = add(model.baseItem(), controller, "plc");
    add(plc, device, "a");
    add(plc, device, "b");
    model.setColumnHeaders({"id", "title"});
    QSignalSpy changes(&model, SIGNAL(dependentDataChange(ConfigurationItem*)));
    const QModelIndex plcIndex = model.indexOf(plc);
    // Rows 1 and 2 are asked for, but plc has just rows 0 and 1. The call is refused as a whole:
    // row 1 stays, as the count after the next removal shows.
    EXPECT_FALSE(model.removeRows(1, 2, plcIndex));
    EXPECT_TRUE(model.removeRows(0, 1, plcIndex));
    EXPECT_EQ(plc->childCount(), 1);
    EXPECT_EQ(plc->child(0)->id(), "b");
    // The refused call sent nothing, so the single signal comes from the removal that worked.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<ConfigurationItem*>(), plc);
    // Without a parent index this removes plc itself, and the remaining child b goes with it.
    EXPECT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TreeModelFixture, TableReferencesOfDeviceNodes)
{
    TableDescription variableDevice(ConfigurationItem::VariableDeviceKind);
    variableDevice.appendColumn(field("id"));
    ConfigurationItem* plc = add(model.baseItem(), controller, "plc");
    ConfigurationItem* var = add(plc, variableDevice, "var");
    ConfigurationItem* dev = add(plc, device, "dev");
    ConfigurationItem* sub = add(dev, device, "sub");
    ConfigurationItem* bare = add(plc, device, "bare");
    var->setTableModel(3, new DeviceTableModel());
    dev->setTableModel(0, new DeviceTableModel());
    dev->setTableModel(3, new DeviceTableModel());
    sub->setTableModel(0, new DeviceTableModel());
    bare->setTemplateItem(dev); // a template's tables are not the node's own

    // var was inserted first but is listed last, so the list does not follow the order of
    // insertion. sub, a device below a device, is expected twice.
    EXPECT_EQ(model.tableReferences(), QStringList({"/plc/dev%table-master", "/plc/dev%table-soft",
                                                    "/plc/dev/sub%table-master", "/plc/dev/sub%table-master",
                                                    "/plc/var%table-soft"}));
    // Without table names dev is listed once for its two tables, while sub still comes twice.
    EXPECT_EQ(model.tableReferences(nullptr, false),
              QStringList({"/plc/dev", "/plc/dev/sub", "/plc/dev/sub", "/plc/var"}));
    // The search starts below the given node: dev itself is left out, and sub now comes once.
    EXPECT_EQ(model.tableReferences(dev, false), QStringList({"/plc/dev/sub"}));
}

TEST_F(TreeModelFixture, ChangesMarkNodesAndReachTheController)
{
    ConfigurationItem* plc = add(model.baseItem(), controller, "plc");
    ConfigurationItem* plc2 = add(model.baseItem(), controller, "plc2");
    ConfigurationItem* dev = add(plc, device, "dev");
    // Both flags are set beforehand so that a cleared one shows which controller a change has
    // reached.
    plc->setTypesRefreshed(true);
    plc2->setTypesRefreshed(true);
    QSignalSpy spy(&model, SIGNAL(dependentDataChange(ConfigurationItem*)));

    // A parameter edit reaches the tree model through the node's connection.
    dev->paramsModel()->setValue("port", 5);
    // The edit marks dev as modified but is reported for plc, the controller above it. plc loses
    // its refreshed types without being marked modified, and plc2 is left alone.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<ConfigurationItem*>(), plc);
    EXPECT_TRUE(dev->isModified());
    EXPECT_FALSE(plc->isModified());
    EXPECT_FALSE(plc->typesRefreshed());
    EXPECT_TRUE(plc2->typesRefreshed());

    // Without a node the change concerns the whole tree: the signal carries null, and plc2 loses
    // its flag as well.
    model.dependentDataChanged();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].value<ConfigurationItem*>(), nullptr);
    EXPECT_FALSE(plc2->typesRefreshed());

    // While the model is resetting, a reported change is dropped, so the count stays at 2.
    model.setResetting(true);
    model.dependentDataChanged(dev);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TreeModelFixture, ManyChangesGiveOneDeferredRefresh)
{
    ConfigurationItem* a = add(model.baseItem(), controller, "a");
    ConfigurationItem* b = add(model.baseItem(), controller, "b");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    a->setModified(true);
    b->setModified(true);
    b->setErrors({"bad"});
    a->setEnabled(true);
    // No event loop has run since the changes, so the refresh can only be pending and no view has
    // been told.
    EXPECT_TRUE(model.refreshPending());
    EXPECT_EQ(changed.count(), 0);
    // The time is an upper limit: wait() returns as soon as the first signal arrives.
    ASSERT_TRUE(changed.wait(30000));
    QCoreApplication::processEvents(); // the timer is gone: nothing more comes
    ASSERT_EQ(changed.count(), 1);
    // The one signal spans the top level from the first cell to the last: two rows and two columns
    // give (0, 0) to (1, 1).
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, 1));
    EXPECT_FALSE(model.refreshPending());

    // Unchanged flags and messages ask for nothing.
    a->setModified(true);
    b->setErrors({"bad"});
    EXPECT_FALSE(model.refreshPending());
    model.setResetting(true);
    // This time the flag does change, from true to false; it is the resetting state that holds the
    // refresh back.
    a->setModified(false);
    EXPECT_FALSE(model.refreshPending());
}

// A host's model that watches the script hook.
struct ScriptWatchingModel : CommonTreeModel
{
    ScriptWatchingModel() : CommonTreeModel(nullptr) {}
    void nodeScriptChanged(const QString& nodeId) override { compiled << nodeId; }
    QStringList compiled;
};

TEST(CommonTreeModel, ScriptChangesReachTheHook)
{
    // Declared before the model so that the descriptions outlive the nodes that point to them.
    treetest::Descriptions descriptions;
    ScriptWatchingModel model;
    ConfigurationItem* n = treetest::addNode(model.baseItem(), descriptions.of(8), "globals");
    // The argument decides whether the node is marked modified; the hook is called with the node's
    // id either way, which is why "globals" is expected twice.
    n->scriptChanged(false);
    EXPECT_FALSE(n->isModified());
    n->scriptChanged(true);
    EXPECT_TRUE(n->isModified());
    EXPECT_EQ(model.compiled, QStringList({"globals", "globals"}));
    // Without a tree model nothing is called.
    ConfigurationItem loose;
    loose.scriptChanged(true);
    EXPECT_TRUE(loose.isModified());
}

TEST(CommonTreeModel, OwnsTreeAndRegistry)
{
    TableDescription d(4);
    d.appendColumn(field("id"));
    auto* model = new CommonTreeModel(nullptr);
    auto* registry = new UniqueNumberRegistry();
    // The model takes the registry over, so the test never deletes it.
    model->setRegistry(registry);
    EXPECT_EQ(model->registry(), registry);
    ConfigurationItem* n = model->baseItem()->createChild();
    n->setDescription(&d);
    // Position -1 appends, and false leaves out the numbering of a new id and title.
    model->baseItem()->insertChild(n, -1, false);
    n->setModified(true); // a refresh is pending when the model goes
    delete model;         // ASan checks that tree and registry are freed once
}

} // namespace
