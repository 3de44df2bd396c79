/*
 * Checks what validating a node reports: notifications with a place and a text, short messages,
 * and a result that is true when nothing was found. The fixture builds a controller with one
 * device and gives the device and a plain child kind the same table description, so that one
 * address rule covers both. Tests fill rows, switch nodes or attach templates, then call
 * validate(). Notes and messages are members handed to it, so a test that validates again and
 * compares them clears them first.
 */
#include "config/tests/node_support.h"

#include "config/table/devicetable.h"
#include "config/tests/validation_fakecompiler.h"
#include "config/tree/notification.h"

#include <gtest/gtest.h>

namespace {

using namespace nodetest;

// Node kinds and table kinds are separate numberings; the table kind 7 used further down has
// nothing to do with this one.
constexpr int ChildKind = 7; // a kind without special treatment

// "node|text" per notification.
QStringList noteTexts(const QList<Notification>& notes)
{
    // For a finding inside a table, node() holds the table's id, as in
    // "/plc/dev%table-master|Value already used".
    QStringList texts;
    for (const Notification& n : notes)
        texts << n.node() + QLatin1Char('|') + n.text();
    return texts;
}

struct NodeValidation : ::testing::Test, TreeFixture
{
    FakeCompilerFactory scanner; // expressions name the rows they use
    // Points into the fixture's std::list, whose elements stay where they are when a test adds
    // further tables.
    TableDescription* master = nullptr;
    ConfigurationItem* plc = nullptr;
    ConfigurationItem* dev = nullptr;
    QList<Notification> notes;
    QStringList messages;

    // Descriptions are completed before the nodes are added, since initialising a node makes its
    // tables from them.
    NodeValidation()
    {
        TableDescription& d = nodes.of(ConfigurationItem::DeviceKind);
        d.appendColumn(field("protocol"));
        d.appendColumn(field("device"));
        // Addresses must be unique across the device and its children.
        master = &addTable(ConfigurationItem::DeviceKind, 0, {"name", "addr", "_use"});
        AddressRule unique;
        unique.fields = QStringList{"addr"};
        unique.checkParents = true;
        master->addressRules = {unique};
        // The child kind shares the description itself, so its rows fall under the same address
        // rule.
        nodes.of(ChildKind).tableDescriptions.insert(0, master);
        plc = add(base(), ConfigurationItem::ControllerKind, "plc");
        dev = add(plc, ConfigurationItem::DeviceKind, "dev");
    }

    bool validate() { return dev->validate(notes, {}, {}, messages); }
};

// The child's row a takes address 1, so the device's row b clashes while c with 2 does not. The
// finding is placed at the device's table, and a summary at the device follows it.
TEST_F(NodeValidation, AddressesAreCheckedAcrossTheDeviceAndItsChildren)
{
    ConfigurationItem* part = add(dev, ChildKind, "part");
    addRow(part, 0, {{"name", "a"}, {"addr", "1"}, {"_use", "true"}});
    addRow(dev, 0, {{"name", "b"}, {"addr", "1"}, {"_use", "true"}});
    addRow(dev, 0, {{"name", "c"}, {"addr", "2"}, {"_use", "true"}});

    EXPECT_FALSE(validate());
    // The children go first; the device meets the address its child took.
    EXPECT_EQ(noteTexts(notes), QStringList({"/plc/dev%table-master|Value already used",
                                             "/plc/dev|Table data is invalid."}));
    // The row's own finding stays in the notes; messages get the summary alone.
    EXPECT_EQ(messages, QStringList({"Table data is invalid."}));
    EXPECT_EQ(notes.last().level(), Notification::Important);

    // Without the clash nothing is found.
    dev->table(0)->rowAt(0)->setValue("addr", DataTree("3"));
    notes.clear();
    messages.clear();
    EXPECT_TRUE(validate());
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    // Another node kind does not take its children along.
    ConfigurationItem* eth = add(plc, ConfigurationItem::InterfaceKind, "eth");
    nodes.of(ConfigurationItem::InterfaceKind).tableDescriptions.insert(0, master);
    // The interface was added before its kind had a table described, so the table is made here.
    eth->makeTables(DataTree());
    ConfigurationItem* sub = add(eth, ChildKind, "sub");
    addRow(sub, 0, {{"name", "a"}, {"addr", "1"}, {"_use", "true"}});
    addRow(eth, 0, {{"name", "b"}, {"addr", "1"}, {"_use", "true"}});
    // Parent and child both hold address 1, yet the interface passes, because its child's
    // addresses are not gathered with its own.
    EXPECT_TRUE(eth->validate(notes, {}, {}, messages));
}

TEST_F(NodeValidation, ADisabledNodeIsValidWhateverItHolds)
{
    ConfigurationItem* part = add(dev, ChildKind, "part");
    addRow(part, 0, {{"name", "a"}, {"addr", "1"}});
    addRow(dev, 0, {{"name", "b"}, {"addr", "1"}});
    // A device name without a template attached, which would be reported if the node were enabled.
    dev->setValue("device", "rtu");
    dev->setEnabled(false);
    EXPECT_TRUE(validate());
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    // A controller's own switch counts for the controller alone.
    dev->setEnabled(true);
    plc->setEnabled(false);
    // The contents are unchanged, so the earlier success came from the device's own switch and not
    // from the data.
    EXPECT_FALSE(validate());
}

// The template's script names valve_cmd and the node's soft table names pump_speed; both rows have
// "_use" false, which makes two findings. The row idle is unused too, but nothing refers to it.
// The addresses 1, 2 and 3 differ, so no clash mixes in.
TEST_F(NodeValidation, NamesUsedByScriptsAndSoftTablesMustBeInUse)
{
    TableDescription& soft = addTable(ConfigurationItem::DeviceKind, 3, {"name", "expression"});
    soft.modelKind = 3;
    addTable(ConfigurationItem::ProtocolKind, 7, {"name", "expression"});
    ConfigurationItem* tmpl = add(base(), ConfigurationItem::ProtocolKind, "tmpl");
    ConfigurationItem* user = add(plc, ConfigurationItem::DeviceKind, "user");
    // Makes the template's script count as one that uses the rows of this node.
    user->setTemplateItem(tmpl);
    addRow(tmpl, 7, {{"name", "s"}, {"expression", "valve_cmd"}});
    addRow(user, 3, {{"name", "calc"}, {"expression", "pump_speed * 2"}});
    addRow(user, 0, {{"name", "pump_speed"}, {"addr", "1"}, {"_use", "false"}});
    addRow(user, 0, {{"name", "valve_cmd"}, {"addr", "2"}, {"_use", "false"}});
    addRow(user, 0, {{"name", "idle"}, {"addr", "3"}, {"_use", "false"}});

    EXPECT_FALSE(user->validate(notes, {}, {}, messages));
    QStringList subobjects;
    for (const Notification& n : notes)
        if (n.text() == "Row referenced, but not used")
            subobjects << n.subobject();
    EXPECT_EQ(subobjects.size(), 2);
    // The summary appears once, however many rows were found.
    EXPECT_EQ(noteTexts(notes).count("/plc/user|Table data is invalid."), 1);
}

// A missing template is reported when the device is named, the name is not "_", no template is
// attached and the node has tables. Each case after the first breaks one of these conditions.
TEST_F(NodeValidation, MissingTemplatesOfDevices)
{
    dev->setValue("protocol", "modbus");
    struct Case { QString device; bool withTemplate; bool withTable; bool found; } cases[] = {
        {"rtu", false, true, true},
        {"", false, true, false},
        {"_", false, true, false},
        {"rtu", true, true, false},
        {"rtu", false, false, false},
    };
    ConfigurationItem* tmpl = add(base(), ConfigurationItem::ProtocolKind, "tmpl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString() + (c.withTemplate ? " template" : "") + (c.withTable ? " table" : ""));
        dev->setValue("device", c.device);
        dev->setTemplateItem(c.withTemplate ? tmpl : nullptr);
        // Nothing makes the tables again, so the case without a table has to stay last.
        if (!c.withTable)
            dev->deleteTables();
        notes.clear();
        messages.clear();
        EXPECT_EQ(validate(), !c.found);
        if (c.found) {
            // The text joins the protocol and device values: "modbus" and "rtu" give "modbus/rtu".
            EXPECT_EQ(messages, QStringList({"Template modbus/rtu not found."}));
            EXPECT_EQ(noteTexts(notes), QStringList({"/plc/dev|Template modbus/rtu not found."}));
        } else {
            EXPECT_TRUE(messages.isEmpty());
        }
    }
}

} // namespace
