/*
 * Drives a node's tables through a real tree: numbering and naming, a model for each described
 * kind, import from a document, fallback to a template, enabling, type refresh and destruction.
 * The tests register table descriptions for a node kind first and add nodes afterwards, because
 * initialising a node makes the tables its description holds at that moment; a description that
 * comes later takes an explicit makeTables(). The models are then read back through the node, and
 * the recording model shows which of them the tree was told about.
 */
#include "config/tests/node_support.h"

#include "config/model/paramstablemodel.h"
#include "config/script/scriptholder.h"
#include "config/table/devicetable.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

using namespace nodetest;

struct NodeTables : ::testing::Test, TreeFixture
{
};

// The new number is one above the highest among siblings of the same kind: dev1 and dev4 give
// dev5. Counting the siblings would give dev3, and filling the gap dev2.
TEST_F(NodeTables, InitialiseNumbersTheNodeAndNamesItsTables)
{
    TableDescription& dev = nodes.of(ConfigurationItem::DeviceKind);
    dev.idTemplate = "dev%1";
    dev.titleTemplate = "Device %1";
    dev.appendColumn(field("protocol", "modbus"));
    addTable(ConfigurationItem::DeviceKind, 0);
    ConfigurationItem* plc = add(base(), ConfigurationItem::ControllerKind, "plc1");
    for (const char* id : {"dev1", "dev4"}) {
        ConfigurationItem* sibling = add(plc, ConfigurationItem::DeviceKind, id);
        // mid(3) drops "dev", so "dev4" is titled "Device 4" and the titles lead to the same next
        // number as the ids.
        sibling->setValue("title", QString("Device %1").arg(QString(id).mid(3)));
    }
    add(plc, ConfigurationItem::InterfaceKind, "eth9"); // another kind does not count

    // insert() and not add(), because add() would overwrite the generated id.
    ConfigurationItem* added = insert(plc, ConfigurationItem::DeviceKind);
    EXPECT_EQ(added->id(), "dev5");
    EXPECT_EQ(added->title(), "Device 5");
    EXPECT_EQ(added->value("protocol").toString(), "modbus"); // defaults first
    const DeviceTable* master = added->table(0, false);
    ASSERT_NE(master, nullptr);
    // A table id is the node's path, "%" and the name of the table kind, so the node must have its
    // id before this name can be right.
    EXPECT_EQ(master->id(), "/plc1/dev5%table-master");
    EXPECT_EQ(master->title(), "Device 5");

    // A later rename reaches the tables made at initialisation.
    added->setValue("title", "Pump");
    EXPECT_EQ(master->title(), "Pump");
}

// Kinds 0, 3 and 7 are row tables, 11 and 12 parameter tables; the two groups differ in model
// class, in renaming and in what the tree is told.
TEST_F(NodeTables, EveryDescribedKindGetsItsModel)
{
    for (int kind : {0, 3, 7, 11, 12})
        addTable(ConfigurationItem::DeviceKind, kind);
    for (int kind : {11, 12})
        addTable(ConfigurationItem::ProtocolKind, kind);
    nodes.of(ConfigurationItem::ProtocolKind).kind = 1; // read as a template description

    ConfigurationItem* dev = add(base(), ConfigurationItem::DeviceKind, "dev");
    ConfigurationItem* proto = add(base(), ConfigurationItem::ProtocolKind, "proto");
    // The lists are compared in order, so the kinds must also come back ascending.
    EXPECT_EQ(dev->tableModels().keys(), QList<int>({0, 3, 7, 11, 12}));
    EXPECT_EQ(dev->tables().keys(), QList<int>({0, 3, 7, 11, 12}));
    for (int kind : {0, 3, 7, 11, 12}) {
        SCOPED_TRACE(kind);
        DeviceTableModel* m = dev->tableModel(kind);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(dev->table(kind), &m->table());
        EXPECT_EQ(m->ownerItem(), dev);
        EXPECT_EQ(m->tableDescription(), nodes.of(ConfigurationItem::DeviceKind).tableDescriptions.value(kind));
        EXPECT_EQ(dynamic_cast<ParamsTableModel*>(m) != nullptr, kind >= 11);
        EXPECT_FALSE(m->templateMode());
        // add() sets the id after the tables are made, so a match here means that the rename
        // reached the row table.
        if (kind <= ConfigurationItem::lastRowTableKind) { // parameter tables keep their first name
            EXPECT_EQ(m->table().id(), dev->tableName(kind));
        }
    }
    // The static casts rest on the dynamic_cast check in the loop, which found kinds 11 and 12 to
    // be ParamsTableModel.
    EXPECT_FALSE(static_cast<ParamsTableModel*>(dev->tableModel(12))->isGrouped());
    EXPECT_FALSE(static_cast<ParamsTableModel*>(dev->tableModel(11))->isGrouped());
    // A protocol's device table is grouped by interface.
    EXPECT_TRUE(static_cast<ParamsTableModel*>(proto->tableModel(12))->isGrouped());
    EXPECT_FALSE(static_cast<ParamsTableModel*>(proto->tableModel(11))->isGrouped());

    // The tree hears of row tables only.
    QList<int> told;
    // Each recorded model is turned back into its kind; a model that the node does not hold would
    // show up as -1. The protocol node has parameter tables only at this point, so it must not
    // appear at all.
    for (const auto& created : model.tablesCreated) {
        EXPECT_EQ(created.first, dev);
        told << dev->tableModels().key(created.second, -1);
    }
    EXPECT_EQ(told, QList<int>({0, 3, 7}));

    // Template mode follows the node description's read kind.
    addTable(ConfigurationItem::ProtocolKind, 0);
    // The protocol node was initialised before kind 0 was described, so its table has to be asked
    // for. The empty document brings no rows.
    proto->makeTables(DataTree());
    EXPECT_TRUE(proto->tableModel(0)->templateMode());
    EXPECT_EQ(proto->tableModel(11), proto->tableModels().value(11)); // existing models stay
}

// Kinds 1 and 2 share the document key "table-slave", while kind 3 reads "table-soft".
TEST_F(NodeTables, MakeTablesImportsByKindNameAndSharedKeys)
{
    for (int kind : {1, 2, 3})
        addTable(ConfigurationItem::DeviceKind, kind);
    ConfigurationItem* dev = add(base(), ConfigurationItem::DeviceKind, "dev");

    DataTree document;
    DataTree& slave = document["table-slave"];
    // "cols" gives the column for each position in a row, so the row {"a", "1"} sets name to a and
    // addr to 1.
    slave["cols"].setStringList({"name", "addr"});
    slave["rows"][0].setStringList({"a", "1"});
    slave["rows"][1].setStringList({"b", "2"});
    DataTree& soft = document["table-soft"];
    // A document may bring fewer columns than the table has; addr is left out here.
    soft["cols"].setStringList({"name"});
    soft["rows"][0].setStringList({"s"});
    dev->makeTables(document);

    // Both kinds named "table-slave" read the one key.
    EXPECT_EQ(columnText(dev->table(1), "name"), "a,b");
    EXPECT_EQ(columnText(dev->table(2), "addr"), "1,2");
    EXPECT_EQ(columnText(dev->table(3), "name"), "s");

    // A document without a table's key leaves its rows.
    dev->makeTables(DataTree());
    EXPECT_EQ(dev->table(1)->rowCount(), 2);
    EXPECT_EQ(dev->table(3)->rowCount(), 1);
}

// The user node's kind has no table described, so any model it answers with must come from its
// template.
TEST_F(NodeTables, TemplateFallbackForModels)
{
    addTable(ConfigurationItem::DeviceKind, 0);
    ConfigurationItem* tmpl = add(base(), ConfigurationItem::DeviceKind, "tmpl");
    ConfigurationItem* user = add(base(), ConfigurationItem::GlobalKind, "user");
    user->setTemplateItem(tmpl);
    EXPECT_EQ(user->tableModel(0), tmpl->tableModel(0));
    // Passing false turns the fallback off and shows that the node has no model of its own.
    EXPECT_EQ(user->tableModel(0, false), nullptr);
    // Starts at a value that is no table kind, so the 0 below proves that findTable() wrote it.
    int kind = -2;
    EXPECT_EQ(base()->findTable("/user", &kind), &tmpl->tableModel(0)->table());
    EXPECT_EQ(kind, 0);
}

TEST_F(NodeTables, EnabledCascadeOverModelTables)
{
    addTable(ConfigurationItem::DeviceKind, 0);
    ConfigurationItem* plc = add(base(), ConfigurationItem::ControllerKind, "plc");
    ConfigurationItem* eth = add(plc, ConfigurationItem::InterfaceKind, "eth");
    ConfigurationItem* dev = add(eth, ConfigurationItem::DeviceKind, "dev");
    dev->setValue("title", "Pump");
    addRow(dev, 0, {{"name", "x"}});
    // Adding the device recorded its model; dropping that record leaves just what the switches
    // cause.
    model.tablesCreated.clear();

    plc->setEnabled(false);
    EXPECT_TRUE(dev->isEnabled()); // a controller's switch is its own
    EXPECT_FALSE(plc->isEnabled());
    eth->setEnabled(false);
    EXPECT_FALSE(dev->isEnabled());
    // The refresh renames and keeps rows, and makes no models.
    EXPECT_EQ(dev->table(0)->id(), "/plc/eth/dev%table-master");
    EXPECT_EQ(dev->table(0)->title(), "Pump");
    EXPECT_EQ(dev->table(0)->rowCount(), 1);
    EXPECT_TRUE(model.tablesCreated.isEmpty());
    // The controller is still off here, so the interface's switch alone brings the device back.
    eth->setEnabled(true);
    EXPECT_TRUE(dev->isEnabled());
}

// QPointer turns null when its object is destroyed, so the ends of the models and the holder can
// be checked without touching freed memory.
TEST_F(NodeTables, ModelsAndHolderDieWithTheNodeOrWhenReplaced)
{
    for (int kind : {0, 3, 12})
        addTable(ConfigurationItem::DeviceKind, kind);
    nodes.of(ConfigurationItem::DeviceKind).hasScript = true;
    ConfigurationItem* dev = add(base(), ConfigurationItem::DeviceKind, "dev");
    // An empty document is enough: with hasScript set, the node is expected to have a script
    // holder afterwards.
    dev->importFromVariant(DataTree());
    QPointer<DeviceTableModel> master = dev->tableModel(0);
    QPointer<DeviceTableModel> soft = dev->tableModel(3);
    QPointer<DeviceTableModel> devices = dev->tableModel(12);
    ASSERT_NE(dev->scriptHolder(), nullptr);
    QPointer<QObject> holder = dev->scriptHolder()->object();

    // A table model put in another's place ends that model; the node owns
    // the new one and answers its table.
    auto* other = new DeviceTableModel();
    // The node takes ownership, so the test must not delete the new model. Its table also takes
    // the name that belongs to kind 3.
    dev->setTableModel(3, other);
    EXPECT_TRUE(soft.isNull());
    EXPECT_EQ(dev->tableModel(3), other);
    EXPECT_EQ(dev->table(3), &other->table());
    EXPECT_EQ(other->ownerItem(), dev);
    EXPECT_EQ(other->table().id(), dev->tableName(3));
    // Putting a model back in its own place changes nothing.
    dev->setTableModel(0, master);
    EXPECT_FALSE(master.isNull());

    // Clearing leaves the model alive, so its end below is due to the deletion of the node.
    dev->clearTables(false);
    EXPECT_FALSE(master.isNull());
    // From here on dev dangles, and only the QPointers may be read.
    base()->deleteChildren();
    EXPECT_TRUE(master.isNull());
    EXPECT_TRUE(devices.isNull());
    EXPECT_TRUE(holder.isNull());
}

TEST_F(NodeTables, RefreshTypesReachesTheRowTablesUnderTheList)
{
    TableDescription& master = addTable(ConfigurationItem::DeviceKind, 0, {"name", "type"});
    // Names the column whose text decides a row's type code.
    master.typeColumn = "type";
    ConfigurationItem* eth = add(base(), ConfigurationItem::InterfaceKind, "eth");
    ConfigurationItem* inside = add(eth, ConfigurationItem::DeviceKind, "inside");
    ConfigurationItem* outside = add(base(), ConfigurationItem::DeviceKind, "outside");
    DeviceTableRowPtr in = addRow(inside, 0, {{"name", "a"}, {"type", "int16"}});
    DeviceTableRowPtr out = addRow(outside, 0, {{"name", "b"}, {"type", "int16"}});
    // Classified rows carry a type code; -1 marks a row not classified yet.
    in->setTypeCode(-1);
    out->setTypeCode(-1);
    // The interface has no table itself; the call has to go down to the device under it. The
    // outside device hangs from the base item and keeps its -1.
    ConfigurationItem::refreshTypes({eth});
    EXPECT_EQ(in->ownTypeCode(), 0);
    EXPECT_EQ(out->ownTypeCode(), -1);
}

} // namespace
