/*
 * Runs the parameter validation of single nodes in a small tree of two controllers and their
 * devices. The helper validate() builds a context around the fixture's notifications and address
 * registries, so what one call records is seen by the next. For that reason the order of calls
 * matters in the address tests: the first device claims an address and the later one is reported.
 * Failures are checked in three places, namely the return value, the flags of the parameter entry
 * and the notifications. The uniqueness rules, by contrast, compare nodes of the tree directly.
 */
#include "config/params/paramsmodel.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/tree/configurationitem.h"
#include "config/tests/treetestsupport.h"

#include <QBrush>
#include <gtest/gtest.h>

namespace {

using treetest::field;

// The rule holds keys of parameters, not addresses: validation reads the values from the fields
// named here.
IpValidationRule ipRule(const QString& address, const QString& port, bool master)
{
    IpValidationRule r;
    r.addressField = address;
    r.portField = port;
    r.master = master;
    return r;
}

// base -> controllers plc1, plc2 (kind 1) -> devices (kind 4), each device
// with parameters ip, port, name, mode and the channel keys.
struct ValidationFixture : ::testing::Test
{
    // Declared before base, so the nodes are destroyed while their descriptions still exist.
    TableDescription controllerDescription{ConfigurationItem::ControllerKind};
    TableDescription deviceDescription{ConfigurationItem::DeviceKind};
    TableDescription deviceParams;
    ConfigurationItem base;
    ConfigurationItem* plc1 = nullptr;
    ConfigurationItem* plc2 = nullptr;
    // Collects over several calls of validate(); a test that counts entries for separate cases has
    // to clear it in between.
    QList<Notification> notifications;
    // One registry for each scope: the id of the controller above the device, or, for links
    // between controllers, the receiver's name as written in the parameter.
    QMap<QString, AddressRegistry> registries;

    void SetUp() override
    {
        for (TableDescription* d : {&controllerDescription, &deviceDescription}) {
            d->appendColumn(field("id"));
            d->appendColumn(field("title"));
        }
        deviceDescription.parameterDescription = &deviceParams;
        // The channel keys are read in order: the receiver before its port.
        deviceParams.appendColumn(field("ip", "0.0.0.0"));
        TreeItemConfigField name = field("name", "");
        // A letter followed by 1 to 254 letters, digits or underscores, so a name has between 2
        // and 255 characters.
        name.nameFilter = "^[a-zA-Z][a-zA-Z0-9_]{1,254}$";
        deviceParams.appendColumn(name);
        TreeItemConfigField mode = field("mode", "fast");
        // Restricts the parameter to its option list, which the format test uses with the value
        // "medium".
        mode.options.selectValue = true;
        for (const char* t : {"fast", "slow"}) {
            SelectOption o;
            o.title = QString(t);
            o.value = QString(t);
            mode.options.options.append(o);
        }
        deviceParams.appendColumn(mode);
        deviceParams.appendColumn(field("channel_net", 0));
        deviceParams.appendColumn(field("plc_sender", ""));
        deviceParams.appendColumn(field("plc_reciever", ""));
        deviceParams.appendColumn(field("port", 0));
        deviceParams.appendColumn(field("unit", 0));
        TreeItemConfigField strict = field("strict_ip", "0.0.0.0");
        // Same default as the ip field, but not optional, so its empty address takes part in
        // comparisons.
        strict.optional = false;
        deviceParams.appendColumn(strict);
        plc1 = add(&base, controllerDescription, "plc1");
        plc2 = add(&base, controllerDescription, "plc2");
    }

    ConfigurationItem* add(ConfigurationItem* parent, TableDescription& d, const QString& id)
    {
        return treetest::addNode(parent, d, id);
    }

    // Values are set after the node exists, in the sorted order of the map's keys. Parameters that
    // are not named keep their defaults.
    ConfigurationItem* device(ConfigurationItem* parent, const QString& id,
                              const QMap<QString, QVariant>& values)
    {
        ConfigurationItem* n = add(parent, deviceDescription, id);
        for (auto it = values.begin(); it != values.end(); ++it)
            n->paramsModel()->setValue(it.key(), it.value());
        return n;
    }

    bool validate(ConfigurationItem* node, const QMap<QString, QStringList>& addresses = {})
    {
        ParamsValidationContext c;
        c.notifications = &notifications;
        c.registries = &registries;
        const ConfigurationItem* owner = node->ancestorOfKind(ConfigurationItem::ControllerKind, true);
        // Devices under the same controller share a scope; a node without a controller gets the
        // empty one.
        c.scope = owner ? owner->id() : QString();
        c.controllerAddresses = addresses;
        return node->paramsModel()->validate(c);
    }

    // The key must exist, as the pointer is dereferenced unchecked. A fresh call after each
    // validation reads the current flags.
    const ParamEntry& entry(ConfigurationItem* node, const QString& key)
    {
        return *node->paramsModel()->entry(key);
    }
};

TEST_F(ValidationFixture, DuplicateAddressAndPortInOneScope)
{
    // Appended after the controllers but before the devices of the test are created.
    deviceParams.ipValidationRules << ipRule("ip", "port", false);
    struct Case {
        const char* name;
        QString firstIp; int firstPort;
        QString secondIp; int secondPort;
        bool secondScopeIsOther;
        bool reported;
    } cases[] = {
        {"same pair", "10.0.0.1", 502, "10.0.0.1", 502, false, true},
        {"other port", "10.0.0.1", 502, "10.0.0.1", 503, false, false},
        {"other address", "10.0.0.1", 502, "10.0.0.2", 502, false, false},
        {"other scope", "10.0.0.1", 502, "10.0.0.1", 502, true, false},
        {"any address first", "0.0.0.0", 502, "10.0.0.9", 502, false, true},
        {"any address second", "10.0.0.9", 502, "0.0.0.0", 502, false, true},
        {"port zero", "10.0.0.1", 0, "10.0.0.1", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifications.clear();
        // Otherwise the pairs claimed in the previous case would be reported again in this one.
        registries.clear();
        ConfigurationItem* a = device(plc1, "a", {{"ip", c.firstIp}, {"port", c.firstPort}});
        ConfigurationItem* b = device(c.secondScopeIsOther ? plc2 : plc1, "b",
                                      {{"ip", c.secondIp}, {"port", c.secondPort}});
        // The first device finds an empty registry and claims its pair; a conflict is always
        // charged to the second.
        EXPECT_TRUE(validate(a));
        EXPECT_EQ(validate(b), !c.reported);
        EXPECT_EQ(entry(b, "ip").used, c.reported);
        ASSERT_EQ(notifications.size(), c.reported ? 1 : 0);
        if (c.reported) {
            // The text points to the device that claimed the pair first, while the notification
            // itself belongs to the second one.
            EXPECT_EQ(notifications[0].text(), "Value already used in /plc1/a%params");
            EXPECT_EQ(notifications[0].node(), b->idPath(0) + "%params");
            EXPECT_EQ(notifications[0].param(), "ip");
            EXPECT_EQ(notifications[0].level(), 3);
            const QModelIndex i = b->paramsModel()->indexOf("ip");
            EXPECT_EQ(i.data(Qt::ToolTipRole).toString(), "Value already used.");
            EXPECT_EQ(i.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 220, 220));
        }
        // Makes the ids a and b free again, so the expected paths hold for the next case.
        delete a;
        delete b;
    }
}

TEST_F(ValidationFixture, MasterRuleSkipsAnyAddress)
{
    deviceParams.ipValidationRules << ipRule("ip", "port", true);
    ConfigurationItem* a = device(plc1, "a", {{"ip", "0.0.0.0"}, {"port", 502}});
    ConfigurationItem* b = device(plc1, "b", {{"ip", "10.0.0.1"}, {"port", 502}});
    ConfigurationItem* c = device(plc1, "c", {{"ip", "10.0.0.1"}, {"port", 502}});
    EXPECT_TRUE(validate(a));
    EXPECT_TRUE(validate(b));
    EXPECT_FALSE(validate(c));
    EXPECT_TRUE(registries["plc1"].byPort[0].isEmpty());
    EXPECT_EQ(registries["plc1"].byPort[1][502].keys(), QStringList({"10.0.0.1"}));
    // A later validation clears the flag once the conflict is gone.
    c->paramsModel()->setValue("port", 503);
    registries.clear();
    // Port 503 is free, so the same entry that was flagged before comes out clear.
    EXPECT_TRUE(validate(c));
    EXPECT_FALSE(entry(c, "ip").used);
}

TEST_F(ValidationFixture, UniquenessAmongNodesAtTheSameDepth)
{
    ValidationRule rule;
    rule.level = 2; // below the base node: devices of every controller
    // A group matches when all of its fields are equal, so ip and unit count together. The empty
    // group has nothing to compare and must not report anything.
    rule.fieldGroups << QStringList({"ip", "unit"}) << QStringList();
    deviceParams.validationRules << rule;

    ConfigurationItem* a = device(plc1, "a", {{"ip", "10.0.0.1"}, {"unit", 1}});
    ConfigurationItem* b = device(plc2, "b", {{"ip", "10.0.0.1"}, {"unit", 1}});
    ConfigurationItem* c = device(plc2, "c", {{"ip", "10.0.0.1"}, {"unit", 2}});
    // a was not validated before, yet b fails: the rule looks at the values in the tree and does
    // not depend on earlier calls.
    EXPECT_FALSE(validate(b));
    EXPECT_TRUE(entry(b, "ip").used);
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications[0].text(), "Value already used");
    // The conflict is reported on the first field of the group.
    EXPECT_EQ(notifications[0].param(), "ip");
    // The ip is the same as in the other two, but unit 2 makes the combination unique.
    EXPECT_TRUE(validate(c));

    // One level up only the siblings under the same controller count.
    deviceParams.validationRules[0].level = 1;
    // a is under plc1 and no longer counts. The remaining sibling c has unit 2, so b passes and
    // its flag is taken back.
    EXPECT_TRUE(validate(b));
    EXPECT_FALSE(entry(b, "ip").used);
    // Now c has the same ip and unit as b under the same controller.
    c->paramsModel()->setValue("unit", 1);
    EXPECT_FALSE(validate(b));
    // The device a just has to be present in the tree.
    Q_UNUSED(a);
}

TEST_F(ValidationFixture, OptionalFieldsWithEmptyValuesAreNotCompared)
{
    ValidationRule rule;
    rule.level = 1;
    rule.fieldGroups << QStringList({"ip"});
    deviceParams.validationRules << rule;
    device(plc1, "a", {{"ip", "0.0.0.0"}});
    ConfigurationItem* b = device(plc1, "b", {{"ip", "0.0.0.0"}});
    EXPECT_TRUE(validate(b));
    // A field that is not optional compares empty values too.
    deviceParams.validationRules[0].fieldGroups = {QStringList({"strict_ip"})};
    EXPECT_FALSE(validate(b));
    EXPECT_TRUE(entry(b, "strict_ip").used);
}

TEST_F(ValidationFixture, FormatChecks)
{
    // An empty name passes although the pattern needs two characters, because the filter is not
    // applied to empty text. "1pump" fails on its first character, "pu mp" on the blank, and
    // "medium" is not among the options.
    struct Case { const char* key; QVariant value; bool invalid; } cases[] = {
        {"mode", "slow", false},
        {"mode", "medium", true},
        {"name", "", false},
        {"name", "pump_1", false},
        {"name", "1pump", true},
        {"name", "pu mp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toString().toStdString());
        notifications.clear();
        ConfigurationItem* n = device(plc1, "n", {{c.key, c.value}});
        EXPECT_EQ(validate(n), !c.invalid);
        EXPECT_EQ(entry(n, c.key).invalid, c.invalid);
        ASSERT_EQ(notifications.size(), c.invalid ? 1 : 0);
        if (c.invalid) {
            EXPECT_EQ(notifications[0].text(), "Value has invalid format");
            EXPECT_EQ(n->paramsModel()->indexOf(c.key).data(Qt::ToolTipRole).toString(),
                      "Value has invalid format.");
        }
        // The next case creates a node with the same id under plc1.
        delete n;
    }
}

TEST_F(ValidationFixture, NumberSourceValuesMustBeOffered)
{
    TreeItemConfigField list = field("list", "x,y");
    deviceParams.appendColumn(list);
    TreeItemConfigField pick = field("pick", "x");
    // Without a "parent." prefix the source is a field of the same node: "x,y" offers x and y.
    pick.numberSource = "list";
    deviceParams.appendColumn(pick);
    ConfigurationItem* n = device(plc1, "n", {});
    EXPECT_TRUE(validate(n));
    // The default x was on offer; z is not, which counts as a format error and not as a duplicate.
    n->paramsModel()->setValue("pick", "z");
    EXPECT_FALSE(validate(n));
    EXPECT_TRUE(entry(n, "pick").invalid);
}

TEST_F(ValidationFixture, SenderAndReceiver)
{
    const QMap<QString, QStringList> addresses{{"plc2", {"10.0.0.2", "10.1.0.2"}}};
    // A receiver equal to the sender is flagged but not a failure.
    ConfigurationItem* self = device(plc1, "self", {{"plc_sender", "plc1"}, {"plc_reciever", "plc1"}});
    // The flag shows in the tooltip, but the call succeeds and no notification is written.
    EXPECT_TRUE(validate(self, addresses));
    EXPECT_TRUE(entry(self, "plc_reciever").used);
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_EQ(self->paramsModel()->indexOf("plc_reciever").data(Qt::ToolTipRole).toString(),
              "Value already used.");

    // Two links on channel 1 to the same receiver port collide in the
    // receiver's scope.
    ConfigurationItem* a = device(plc1, "a", {{"channel_net", 1}, {"plc_sender", "plc1"},
                                              {"plc_reciever", "PLC2"}, {"port", 600}});
    ConfigurationItem* b = device(plc1, "b", {{"channel_net", 1}, {"plc_sender", "plc1"},
                                              {"plc_reciever", "PLC2"}, {"port", 600}});
    ConfigurationItem* c = device(plc1, "c", {{"channel_net", 0}, {"plc_sender", "plc1"},
                                              {"plc_reciever", "PLC2"}, {"port", 600}});
    EXPECT_TRUE(validate(a, addresses));
    EXPECT_FALSE(validate(b, addresses));
    // The port carries the flag, not the receiver, as the receiver itself may be used by several
    // links.
    EXPECT_TRUE(entry(b, "port").used);
    EXPECT_FALSE(entry(b, "plc_reciever").used);
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications[0].text(), "Value already used in /plc1/a%params");
    EXPECT_EQ(notifications[0].param(), "port");
    // The registry is kept under the receiver's name as the device has it, in capitals, and not
    // under the sender's scope plc1.
    EXPECT_TRUE(registries["PLC2"].check("10.1.0.2", 600, false).taken);
    EXPECT_TRUE(validate(c, addresses)); // channel 0: the other address
    // An unknown receiver has no address: the port is not checked.
    ConfigurationItem* d = device(plc1, "d", {{"channel_net", 1}, {"plc_reciever", "plc9"}, {"port", 600}});
    // The same channel and port as a, but without an address there is no pair to look up, so the
    // link passes.
    EXPECT_TRUE(validate(d, addresses));
}

} // namespace
