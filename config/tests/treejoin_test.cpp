// Subtrees that move between trees, or are built apart and join a tree
// later: the models of their nodes serve the tree they belong to now.

#include "config/tree/commontreemodel.h"

#include "config/description/fieldoptions.h"
#include "config/description/tabledescription.h"
#include "config/description/treeitemconfigfield.h"
#include "config/document/datatree.h"
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "config/params/paramsmodel.h"
#include "config/table/devicetable.h"
#include "config/tests/treeedit_provider.h"
#include "config/tests/treeedit_support.h"
#include "config/tree/configurationitem.h"

#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <memory>

namespace {

using treeedit::FixtureProvider;
using treeedit::fixturePath;
using treeedit::parseYaml;

// A host's tree that records which table models it was told about.
class HostModel : public CommonTreeModel
{
public:
    // Pairs of node and table model in the order the tree reported them. Entries pile up over the
    // life of the tree, so a test that checks the reports of one step clears the list just before
    // it.
    QList<QPair<ConfigurationItem*, DeviceTableModel*>> created;

    HostModel() : CommonTreeModel(nullptr) {}
    void tableModelCreated(ConfigurationItem* node, DeviceTableModel* tableModel) override
    {
        created.append({node, tableModel});
    }
};

using ChangeSpy = std::unique_ptr<QSignalSpy>;

// The signal is overloaded, so qOverload picks the form with one node argument, which is then
// argument 0 of each recorded emission. The unique_ptr lets a test end a spy before the model it
// watches.
ChangeSpy spyOn(CommonTreeModel& model)
{
    return std::make_unique<QSignalSpy>(&model, qOverload<ConfigurationItem*>(&CommonTreeModel::dependentDataChange));
}

// Two trees opened from the same file, so a path found in one also exists in the other until a
// test moves something. The provider is declared before both trees and is therefore destroyed
// after them, since they work with a pointer to it.
struct TreeJoinFixture : ::testing::Test
{
    FixtureProvider provider;
    // Held by pointer so that a test can destroy this tree while the second one lives on.
    std::unique_ptr<HostModel> first = std::make_unique<HostModel>();
    HostModel second;

    void SetUp() override
    {
        ASSERT_TRUE(provider.loadFile(fixturePath("descriptions.yaml")));
        for (CommonTreeModel* m : {static_cast<CommonTreeModel*>(first.get()), static_cast<CommonTreeModel*>(&second)})
            open(*m);
    }

    // A failed assertion leaves only this method, so SetUp still opens the other tree. Googletest
    // then skips the test body because a fatal failure was recorded during SetUp.
    void open(CommonTreeModel& m)
    {
        DataTree document;
        ASSERT_TRUE(document.load(fixturePath("configuration.yaml"), QStringLiteral("yaml")));
        m.setColumnHeaders({"id", "title"});
        m.setDescriptionProvider(&provider);
        m.importBase(document);
        const DataTree children = document.value(QStringLiteral("children"));
        for (int i = 0; i < children.size(); ++i)
            m.loadNode(m.baseItem(), children.at(i));
    }

    // A path joins the node ids below the base item, with a slash before each, as in
    // /plc1/eth1/dev1.
    static ConfigurationItem* find(CommonTreeModel& m, const QString& path)
    {
        return m.baseItem()->findByPath(path);
    }

    // Renames the first row of a node's master table through its model.
    static bool editMaster(ConfigurationItem* node, const QString& name)
    {
        // Table kind 0 is the master table. The result is false when the node has no such model or
        // the model refuses the edit, so callers assert it; otherwise a refused edit would look
        // like a missing signal.
        DeviceTableModel* master = node->tableModel(0);
        return master && master->setData(master->index(0, 1), name, Qt::EditRole);
    }

    // A device document as a host would build it apart from any tree.
    ConfigurationItem* looseDevice()
    {
        // The node has neither parent nor tree here; the test hands it over with appendNode. The
        // description is set before the import so that fields, parameters and the table are read
        // with it in place.
        auto* node = new ConfigurationItem();
        node->setDescription(provider.describe(4, "modbus-tcp"));
        node->importFromVariant(parseYaml("id: dev9\n"
                                          "title: Loose meter\n"
                                          "protocol: modbus-tcp\n"
                                          "device: meter\n"
                                          "params: {main: {port: 1502, unit: 7}}\n"
                                          "table-master:\n"
                                          "  cols: [_use, name, address, comment]\n"
                                          "  rows:\n"
                                          "    - [true, flow, 10, \"\"]\n"));
        return node;
    }
};

TEST_F(TreeJoinFixture, AMovedDeviceServesItsNewTreeAfterTheOldOneIsGone)
{
    ConfigurationItem* link = find(second, "/plc2/link1");
    second.addNode("modbus-tcp", 4, link); // a device with tables beside the one that moves in
    ConfigurationItem* dev = find(*first, "/plc1/eth1/dev1");
    // The last argument turns off initialising, which is on by default. The append itself takes
    // the device out of the first tree, without a separate removal, and leaves three children
    // under eth1 there.
    second.appendNode(dev, link, false);
    EXPECT_EQ(dev->model(), &second);
    EXPECT_EQ(dev->tableModel(0)->treeModel(), &second);
    EXPECT_EQ(find(*first, "/plc1/eth1")->childCount(), 3);

    // Edits before the old tree goes reach the new one only.
    ChangeSpy before = spyOn(*first);
    ChangeSpy after = spyOn(second);
    ASSERT_TRUE(editMaster(dev, "volts"));
    EXPECT_EQ(before->size(), 0);
    ASSERT_EQ(after->size(), 1);
    // One rename gives one signal, and it carries the top-level node above the device, not the
    // device itself.
    EXPECT_EQ(after->at(0).at(0).value<ConfigurationItem*>(), find(second, "/plc2"));

    // With the first tree destroyed, the same edit is made again. A table model that still held
    // the old tree would now reach a dead object.
    before.reset();
    first.reset();
    // The first rename has already marked the device, so the flag is reset to let the check below
    // prove the second one.
    dev->setModified(false);
    ASSERT_TRUE(editMaster(dev, "amps"));
    EXPECT_EQ(after->size(), 2);
    EXPECT_TRUE(dev->isModified());

    // The cell options read the tree the device is in now.
    TreeItemConfigField source;
    source.id = "device_id";
    source.options.autocomplete = "device_master";
    QStringList titles;
    for (const SelectOption& option : dev->tableModel(0)->cellOptions(source, 0).options)
        titles << option.title;
    // The one title expected is the device's sibling under link1. The device itself is not
    // offered, nor is the dev1 that stands under /plc1 in this same tree.
    EXPECT_EQ(titles, QStringList{"/plc2/link1/rel2"});

    // So does the parameter model (its tables follow it and report too).
    dev->paramsModel()->setValue("unit", 9);
    // Two signals came from the renames, so a higher count must come from the parameter. The exact
    // number is left open because one parameter change may be reported more than once.
    EXPECT_GT(after->size(), 2);
}

TEST_F(TreeJoinFixture, ASubtreeBuiltApartIsWiredWhenItJoins)
{
    ConfigurationItem* eth = find(second, "/plc1/eth1");
    ConfigurationItem* loose = looseDevice();
    // Drops what was recorded while the tree was opened, so that the list holds only what the join
    // reports.
    second.created.clear();
    second.appendNode(loose, eth); // initialise is asked for, the node is not fresh
    EXPECT_EQ(loose->id(), "dev9");
    EXPECT_EQ(loose->paramsModel()->value("unit").toInt(), 7);

    // The tree learns of the table models it never saw made.
    QList<DeviceTableModel*> told;
    // qAsConst keeps the loop from detaching the implicitly shared list.
    for (const auto& entry : qAsConst(second.created)) {
        EXPECT_EQ(entry.first, loose);
        told << entry.second;
    }
    // Both kinds are reported, 0 before 3, although the imported text holds only a master table.
    EXPECT_EQ(told, (QList<DeviceTableModel*>{loose->tableModel(0), loose->tableModel(3)}));

    ChangeSpy changes = spyOn(second);
    loose->clearModified();
    ASSERT_TRUE(editMaster(loose, "level"));
    EXPECT_TRUE(loose->isModified());
    ASSERT_EQ(changes->size(), 1);
    EXPECT_EQ(changes->at(0).at(0).value<ConfigurationItem*>(), find(second, "/plc1"));

    loose->clearModified();
    loose->paramsModel()->setValue("port", 2502);
    EXPECT_TRUE(loose->isModified());
    // The rename above accounts for one signal, so the rest stem from the parameter.
    EXPECT_GT(changes->size(), 1);
}

TEST_F(TreeJoinFixture, MovedTablesAnswerForTheirNewPath)
{
    ConfigurationItem* dev = find(second, "/plc1/eth1/dev1");
    second.appendNode(dev, find(second, "/plc2/link1"));
    // A table id is the path of its node, a percent sign and the table's own name, so it has to
    // change whenever the path does.
    EXPECT_EQ(dev->table(0)->id(), "/plc2/link1/dev1%table-master");
    EXPECT_EQ(dev->table(3)->id(), "/plc2/link1/dev1%table-soft");
    // The lookup by the new id must lead to the same table object that the node holds.
    EXPECT_EQ(second.baseItem()->findTable("/plc2/link1/dev1%table-master"), dev->table(0));
    DeviceTableModel* master = dev->tableModel(0);
    const QVariantMap target = master->data(master->index(0, 1), DeviceTableRole::itemTarget).toMap();
    EXPECT_EQ(target.value("node").toString(), "/plc2/link1/dev1%table-master");

    // A whole subtree: every descendant's tables follow.
    ConfigurationItem* eth = find(second, "/plc1/eth1");
    ConfigurationItem* tpl = find(second, "/plc1/eth1/tpl1");
    second.appendNode(eth, find(second, "/plc2"), false);
    // Here tpl1 is not moved itself: its table id must follow from the move of its parent eth1.
    EXPECT_EQ(tpl->table(0)->id(), "/plc2/eth1/tpl1%table-master");
    // And a renamed ancestor renames them too.
    eth->setValue("id", "bus");
    EXPECT_EQ(tpl->table(0)->id(), "/plc2/bus/tpl1%table-master");
}

TEST_F(TreeJoinFixture, AppendingKeepsWhatAnExistingNodeHolds)
{
    ConfigurationItem* dev = find(second, "/plc1/eth1/dev1");
    ConfigurationItem* tpl = find(second, "/plc1/eth1/tpl1");
    ConfigurationItem* link = find(second, "/plc2/link1");
    // Both appends leave initialising on, which must not replace what the nodes already hold.
    second.appendNode(dev, link);
    second.appendNode(tpl, link);
    EXPECT_EQ(dev->id(), "dev1");
    EXPECT_EQ(dev->title(), "Meter");
    EXPECT_EQ(dev->value("device").toString(), "meter");
    EXPECT_EQ(dev->paramsModel()->value("unit").toInt(), 3);
    EXPECT_EQ(dev->table(0)->rowCount(), 3);
    // An underscore counts as a held value too and is not filled in anew.
    EXPECT_EQ(tpl->value("device").toString(), "_");
    EXPECT_EQ(tpl->id(), "tpl1");
}

TEST_F(TreeJoinFixture, AnUnknownTypeIsRefusedAndTheNodeKeptAsItWas)
{
    ConfigurationItem* dev = find(second, "/plc1/eth1/dev1");
    ConfigurationItem* eth = dev->parent();
    const TableDescription* description = dev->description();
    const ParamsModel* params = dev->paramsModel();
    const DeviceTableModel* master = dev->tableModel(0);
    // The text is taken from the parent, so it also covers the siblings and the order of the
    // children. The pointers above show in addition that nothing was rebuilt with equal content.
    const QString before = treeedit::yaml(eth->exportToTree(false, false, true));

    QString error;
    EXPECT_FALSE(second.changeNodeType(dev, "no-such-type", 4, &error));
    EXPECT_TRUE(error.contains("no-such-type")) << error.toStdString();
    EXPECT_EQ(dev->description(), description);
    EXPECT_EQ(dev->paramsModel(), params);
    EXPECT_EQ(dev->tableModel(0), master);
    EXPECT_EQ(treeedit::yaml(eth->exportToTree(false, false, true)), before);

    // A known type still goes through.
    EXPECT_TRUE(second.changeNodeType(dev, "modbus-tcp-confTpl", 4));
    EXPECT_EQ(dev->description()->name, "modbus-tcp-confTpl");
}

} // namespace
