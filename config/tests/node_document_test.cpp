/*
 * Checks how configuration nodes are written to and read from DataTree documents. The fixture
 * describes a device kind with columns, parameters, a script and three tables, and an interface
 * kind with parameters only. Tests fill nodes, export them with exportToTree, import documents
 * with importFromVariant and compare keys, values and side effects. Nodes point to the shared
 * descriptions in the fixture, so a test that changes a description also affects nodes it has
 * already added.
 */
#include "config/tests/node_support.h"

#include "config/params/paramsmodel.h"
#include "config/script/scriptholder.h"
#include "config/table/devicetable.h"

#include <gtest/gtest.h>

namespace {

using namespace nodetest;

// Gives the document as text, so that a comparison also covers the order of keys.
QString yaml(const DataTree& tree)
{
    QString text;
    tree.emitText(text, false, 0);
    return text;
}

struct NodeDocuments : ::testing::Test, TreeFixture
{
    // Shared by the device and interface kinds, so a column added here appears in the parameters
    // of both.
    TableDescription params;

    NodeDocuments()
    {
        params.appendColumn(field("ip", "0.0.0.0"));
        params.appendColumn(field("port", 1));
        TableDescription& dev = nodes.of(ConfigurationItem::DeviceKind);
        dev.appendColumn(field("protocol"));
        dev.appendColumn(field("device"));
        dev.parameterDescription = &params;
        dev.hasScript = true;
        // Table kinds 0, 3 and 7 are the ones exported as "table-master", "table-soft" and
        // "script-binding" in KeysAndTheirOrder.
        addTable(ConfigurationItem::DeviceKind, 0);
        addTable(ConfigurationItem::DeviceKind, 3);
        addTable(ConfigurationItem::DeviceKind, 7);
        nodes.of(ConfigurationItem::InterfaceKind).parameterDescription = &params;
    }

    // Reads a list of node documents under parent the way the tree model
    // loads a configuration: the kind chooses the description.
    void load(ConfigurationItem* parent, const DataTree& documents)
    {
        // Depends on "_config" at each level, which exportToTree writes only when its third
        // argument is true. The description is set before the import, since it decides which
        // fields a document can fill. A leaf's document has no "children", which ends the
        // recursion.
        for (const DataTree& document : documents.list()) {
            ConfigurationItem* n = parent->createChild();
            n->setDescription(&nodes.of(document.value("_config").scalar().toInt()));
            parent->insertChild(n, -1, false);
            n->importFromVariant(document);
            load(n, document.value("children"));
        }
    }

    DataTree exportAll(ConfigurationItem* parent)
    {
        DataTree list;
        // Set explicitly so that a parent without children still gives a list.
        list.setKind(DataTree::List);
        for (ConfigurationItem* c : parent->children())
            list.append(c->exportToTree(false, false, true));
        return list;
    }
};

// Exports a tree, loads it into a second model and exports that again. The nodes carry table rows,
// parameters, a script and a cleared enabled switch, so each of these has to survive the trip.
TEST_F(NodeDocuments, ExportedTreesReadBackEqual)
{
    ConfigurationItem* plc = add(base(), ConfigurationItem::ControllerKind, "plc1");
    ConfigurationItem* eth = add(plc, ConfigurationItem::InterfaceKind, "eth");
    ConfigurationItem* dev = add(eth, ConfigurationItem::DeviceKind, "dev1");
    add(base(), ConfigurationItem::GlobalKind, "global");
    dev->setValue("title", "Pump");
    dev->setValue("protocol", "modbus");
    dev->importFromVariant(DataTree()); // the holder comes with the first import
    addRow(dev, 0, {{"name", "level"}, {"addr", "40001"}});
    addRow(dev, 0, {{"name", "flow"}, {"addr", "40002"}});
    addRow(dev, 3, {{"name", "soft1"}});
    dev->paramsModel()->setValue("port", 502);
    eth->paramsModel()->setValue("ip", "10.0.0.7");
    dev->scriptHolder()->setText("x := 1;");
    dev->setEnabled(false);

    const DataTree first = exportAll(base());
    // A fresh model on the same environment, so whatever it holds can only have come from the
    // document.
    RecordingTreeModel again(&environment);
    load(again.baseItem(), first);
    const DataTree second = exportAll(again.baseItem());
    EXPECT_EQ(second, first);
    EXPECT_EQ(yaml(second), yaml(first)); // the same keys in the same order

    // Looks at the loaded nodes themselves: two equal exports would not reveal a value that both
    // of them left out.
    ConfigurationItem* copy = again.baseItem()->findByPath("/plc1/eth/dev1");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(columnText(copy->table(0), "addr"), "40001,40002");
    EXPECT_EQ(copy->paramsModel()->value("port").toInt(), 502);
    EXPECT_FALSE(copy->ownEnabled());
    ASSERT_NE(copy->scriptHolder(), nullptr);
    EXPECT_EQ(copy->scriptHolder()->text(), "x := 1;");
    // The type was never set above; "st" is what a script has by default.
    EXPECT_EQ(copy->scriptHolder()->type(), "st");
}

// Pins the exact key lists, so a new or moved key in the export must be changed here too.
TEST_F(NodeDocuments, KeysAndTheirOrder)
{
    ConfigurationItem* eth = add(base(), ConfigurationItem::InterfaceKind, "eth");
    ConfigurationItem* dev = add(eth, ConfigurationItem::DeviceKind, "dev1");
    // Creates the script holder; the "script" key expected below depends on it.
    dev->importFromVariant(DataTree());
    addRow(dev, 0, {{"name", "a"}});
    eth->paramsModel()->setValue("port", 7);

    const DataTree withKind = dev->exportToTree(false, false, true);
    // "protocol", "device" and "params" are expected although nothing was set on this device:
    // described columns are written even without a value.
    EXPECT_EQ(withKind.keys(), QStringList({"id", "title", "protocol", "device", "params", "table-master",
                                            "table-soft", "script-binding", "_config", "enabled", "script"}));
    EXPECT_EQ(withKind.value("_config").scalar().toInt(), ConfigurationItem::DeviceKind);
    EXPECT_TRUE(withKind.value("enabled").scalar().toBool()); // written also when true
    EXPECT_EQ(withKind.value("script").keys(), QStringList({"text", "type", "interrogationMS", "libraries"}));

    const DataTree parent = eth->exportToTree(false, false, false);
    // With the third argument false there is no "_config". The children stand between the node's
    // own fields and its parameters.
    EXPECT_EQ(parent.keys(), QStringList({"id", "title", "children", "params", "enabled"}));
    EXPECT_EQ(parent.value("children").size(), 1);
    // The second argument leaves the children out.
    EXPECT_FALSE(eth->exportToTree(false, true, false).contains("children"));

    // Kinds that do not carry their switch; a node without children.
    for (int kind : {ConfigurationItem::ProtocolKind, ConfigurationItem::SoftControllerKind,
                     ConfigurationItem::GlobalKind}) {
        ConfigurationItem* n = add(base(), kind, "n");
        EXPECT_EQ(n->exportToTree(false, false, false).keys(), QStringList({"id", "title"})) << kind;
    }
    for (int kind : {ConfigurationItem::ControllerKind, ConfigurationItem::VariableDeviceKind}) {
        ConfigurationItem* n = add(base(), kind, "n");
        EXPECT_TRUE(n->exportToTree(false, false, false).contains("enabled")) << kind;
    }
}

TEST_F(NodeDocuments, EmptyParameterTreesAreNotWritten)
{
    TableDescription none; // parameters without fields export an empty map
    nodes.of(ConfigurationItem::GlobalKind).parameterDescription = &none;
    ConfigurationItem* g = add(base(), ConfigurationItem::GlobalKind, "g");
    // Makes sure a parameter model exists, so that the missing key below is due to its empty map
    // and not to a missing model.
    ASSERT_NE(g->paramsModel(), nullptr);
    EXPECT_FALSE(g->exportToTree(false, false, false).contains("params"));
}

TEST_F(NodeDocuments, ALaterKindReplacesTheSharedKeyOnExport)
{
    // Kinds 5 and 6 both export under "table-messages". Kind 6 is written later, so its row "six"
    // replaces "five" and only one key remains.
    addTable(ConfigurationItem::GlobalKind, 5, {"name"});
    addTable(ConfigurationItem::GlobalKind, 6, {"name"});
    ConfigurationItem* g = add(base(), ConfigurationItem::GlobalKind, "g");
    addRow(g, 5, {{"name", "five"}});
    addRow(g, 6, {{"name", "six"}});
    const DataTree document = g->exportToTree(false, false, false);
    EXPECT_EQ(document.keys().count("table-messages"), 1);
    EXPECT_EQ(document.value("table-messages").value("rows").at(0).at(0).scalar().toString(), "six");

    // Read back, both kinds take the one value.
    ConfigurationItem* copy = add(base(), ConfigurationItem::GlobalKind, "copy");
    copy->importFromVariant(document);
    EXPECT_EQ(columnText(copy->table(5), "name"), "six");
    EXPECT_EQ(columnText(copy->table(6), "name"), "six");
}

// The document names only a title, a device and two keys that must have no effect. Id, protocol,
// table rows, script and the enabled switch are absent from it and must keep their earlier values.
TEST_F(NodeDocuments, ImportLeavesWhatTheDocumentDoesNotName)
{
    ConfigurationItem* dev = add(base(), ConfigurationItem::DeviceKind, "dev1");
    dev->setValue("protocol", "modbus");
    dev->importFromVariant(DataTree());
    addRow(dev, 0, {{"name", "a"}});
    dev->scriptHolder()->setText("keep;");
    dev->setEnabled(false);

    DataTree document;
    document["title"] = DataTree("New");
    document["_device"] = DataTree("hidden"); // "_" keys never set a field...
    document["device"] = DataTree("rtu");
    nodes.of(ConfigurationItem::DeviceKind).appendColumn(field("_device")); // ...even a described one
    // Matches no described column; the import has to pass over it and still take the other keys.
    document["unknown"] = DataTree("x");
    dev->importFromVariant(document);

    EXPECT_EQ(dev->id(), "dev1");
    EXPECT_EQ(dev->title(), "New");
    EXPECT_EQ(dev->value("protocol").toString(), "modbus");
    EXPECT_EQ(dev->value("device").toString(), "rtu");
    EXPECT_FALSE(dev->value("_device").isValid());
    EXPECT_EQ(dev->table(0)->rowCount(), 1);
    EXPECT_EQ(dev->scriptHolder()->text(), "keep;");
    EXPECT_FALSE(dev->ownEnabled());
}

// Reading and writing differ here: a protocol node accepts "enabled" from a document but does not
// write it, so the switch is lost when such a node is exported and loaded again.
TEST_F(NodeDocuments, EnabledIsReadIntoEveryKind)
{
    ConfigurationItem* proto = add(base(), ConfigurationItem::ProtocolKind, "p");
    DataTree document;
    document["enabled"] = DataTree(false);
    // Rules out a refresh left over from adding the node, so the last check speaks for the import
    // alone.
    ASSERT_FALSE(model.refreshPending());
    proto->importFromVariant(document);
    EXPECT_FALSE(proto->ownEnabled());
    EXPECT_FALSE(proto->exportToTree(false, false, false).contains("enabled"));
    EXPECT_FALSE(model.refreshPending()); // taken as it is, without a view refresh
}

// Adds script sources to one document step by step and imports it each time. "own;" gives way to
// the custom script from the parameters, and that to the device script.
TEST_F(NodeDocuments, ScriptsFromParametersAndDeviceScripts)
{
    environment.deviceScripts["pump"] = "pump();";
    ConfigurationItem* dev = add(base(), ConfigurationItem::DeviceKind, "dev1");
    // Set before the first import, which creates the holder and hands it the settings of the
    // description.
    nodes.of(ConfigurationItem::DeviceKind).scriptSettings["forbidExternal"] = DataTree(true);

    DataTree document;
    document["script"]["text"] = DataTree("own;");
    document["script"]["type"] = DataTree("pascal");
    document["script"]["interrogationMS"] = DataTree(100);
    dev->importFromVariant(document);
    ScriptHolder* holder = dev->scriptHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->text(), "own;");
    EXPECT_EQ(holder->type(), "pascal"); // the document's type replaces "st"
    EXPECT_EQ(holder->interrogationMS(), 100);
    EXPECT_TRUE(holder->settings().value("forbidExternal").scalar().toBool());

    // "own;", "pascal" and 100 are still in the document. The custom script replaces the text and
    // also puts type and interval back to "st" and 0.
    document["params"]["script"]["device_custom_script"] = DataTree("custom;");
    dev->importFromVariant(document);
    EXPECT_EQ(dev->scriptHolder(), holder); // made once
    EXPECT_EQ(holder->text(), "custom;");
    EXPECT_EQ(holder->type(), "st");
    EXPECT_EQ(holder->interrogationMS(), 0);

    // The device script is loaded last and wins.
    document["params"]["script"]["device_script"] = DataTree("pump");
    // The value "pump" is a name looked up in environment.deviceScripts, not script text.
    dev->importFromVariant(document);
    EXPECT_EQ(holder->text(), "pump();");

    // A node without a script gets no holder from such a document.
    ConfigurationItem* eth = add(base(), ConfigurationItem::InterfaceKind, "eth");
    // The fixture sets hasScript for devices only, so all three script sources are ignored here.
    eth->importFromVariant(document);
    EXPECT_EQ(eth->scriptHolder(), nullptr);
}

TEST_F(NodeDocuments, InitSetsIdTitleAndProtocol)
{
    ConfigurationItem* dev = add(base(), ConfigurationItem::DeviceKind, "x");
    dev->init("dev7", "Seven", "iec104");
    EXPECT_EQ(dev->id(), "dev7");
    EXPECT_EQ(dev->title(), "Seven");
    EXPECT_EQ(dev->value("protocol").toString(), "iec104");
    // The table's id is the node's path, a '%' and the table's key. It must follow the change from
    // "x" to "dev7".
    EXPECT_EQ(dev->table(0)->id(), "/dev7%table-master");
    // No import has run in this test, so init must have created the holder itself.
    EXPECT_NE(dev->scriptHolder(), nullptr);
}

} // namespace
