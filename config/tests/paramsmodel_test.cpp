/*
 * Checks ParamsModel both on its own and inside a tree of configuration nodes. The fixture puts a
 * fixed description with two groups into a bare model; the tests then feed it DataTree documents
 * and read the result back through value(), the item roles and toTree(). The description is set
 * before the parameters, because loaded keys are matched against its fields. The last test builds
 * controllers and a device by hand instead, since the options offered there come from other nodes.
 */
#include "config/params/paramsmodel.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/params/fieldmetatypes.h"
#include "config/model/devicetablerole.h"
#include "config/params/paramsmodelfilter.h"
#include "config/tree/configurationitem.h"
#include "config/tests/treetestsupport.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the group ahead of the default, the reverse of treetest::field, so a field can be given a
// group without a default.
TreeItemConfigField groupedField(const QString& id, const QString& group, const QVariant& def = QVariant(),
                          const QString& typeHint = QString())
{
    return treetest::field(id, def, group, typeHint);
}

// Title and value are the same text, so one string serves for both the shown and the stored form.
// Options are appended in the order of the titles.
void addOptions(TreeItemConfigField& f, const QStringList& titles)
{
    f.options.selectValue = true;
    for (const QString& t : titles) {
        SelectOption o;
        o.title = t;
        o.value = t;
        f.options.options.append(o);
    }
}

DataTree map(const QList<QPair<QString, QVariant>>& entries)
{
    DataTree t;
    t.setKind(2);
    for (const auto& e : entries)
        t[e.first] = DataTree(e.second);
    return t;
}

// DataTree::get delivers through its second argument; returning the value lets the lookup stand
// inside an expectation.
QVariant scalar(const DataTree& tree, const QString& key)
{
    QVariant v;
    tree.get(key, v);
    return v;
}

// A tree built by hand: base -> controllers (kind 1) -> devices (kind 4).
struct Tree
{
    // The descriptions are declared before base, so base is destroyed first, while the
    // descriptions its nodes were built from still exist.
    TableDescription controllerDescription{ConfigurationItem::ControllerKind};
    TableDescription deviceDescription{ConfigurationItem::DeviceKind};
    TableDescription controllerParams;
    TableDescription deviceParams;
    ConfigurationItem base;

    Tree()
    {
        for (TableDescription* d : {&controllerDescription, &deviceDescription}) {
            d->appendColumn(groupedField("id", "main"));
            d->appendColumn(groupedField("title", "main"));
        }
        // Just the address is stored, so a test can still append parameter columns after
        // construction; the test below does so before it adds nodes.
        controllerDescription.parameterDescription = &controllerParams;
        deviceDescription.parameterDescription = &deviceParams;
    }

    ConfigurationItem* add(ConfigurationItem* parent, TableDescription& d, const QString& id)
    {
        return treetest::addNode(parent, d, id);
    }
};

struct ParamsModelFixture : ::testing::Test
{
    TableDescription description;
    ParamsModel model;

    void SetUp() override
    {
        // The type hints decide the node types that toTree() writes later.
        description.appendColumn(groupedField("ip", "net", "0.0.0.0", "string"));
        description.appendColumn(groupedField("port", "net", 502, "int"));
        TreeItemConfigField mode = groupedField("mode", "", "fast");
        addOptions(mode, {"fast", "slow"});
        description.appendColumn(mode);
        TreeItemConfigField secret = groupedField("secret", "", "x");
        // A hidden field is still a row of the model and is still written by toTree();
        // ParamsModelFilter is what leaves it out.
        secret.hidden = true;
        description.appendColumn(secret);
        description.titles.insert("net", "Network");
        model.setDescription(&description);
        // An empty tree leaves the fields at their defaults. In this file, trees with a group
        // level go in with true as the last argument and flat ones with false; the middle argument
        // asks for old values to be kept.
        model.setParams(DataTree(), false, true);
    }
};

TEST_F(ParamsModelFixture, ModelTesterAndFilterTester)
{
    // Both testers stay attached to the end of the test, so the later load, edit and reset are
    // checked too. Fatal aborts at the first broken model rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ParamsModelFilter filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Network");
    EXPECT_EQ(model.index(1, 0).data().toString(), "");
    // The untitled group holds mode and secret: two rows here, but one in the filter, which drops
    // the hidden secret.
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 2);
    EXPECT_EQ(filter.rowCount(), 2);
    EXPECT_EQ(filter.rowCount(filter.index(0, 0)), 2);
    EXPECT_EQ(filter.rowCount(filter.index(1, 0)), 1);

    model.setParams(map({{"mode", "slow"}}), false, false);
    model.setValue("port", 600);
    // The reset concerns the whole model, hence the invalid index. It undoes the edited port (600
    // back to 502) as well as the loaded mode (slow back to fast).
    model.setData(QModelIndex(), QVariant(), DeviceTableRole::resetAllParams);
    EXPECT_EQ(model.value("port").toInt(), 502);
    EXPECT_EQ(model.value("mode").toString(), "fast");
}

TEST_F(ParamsModelFixture, LoadsKeysFromAnyGroupAndWritesTypedTrees)
{
    DataTree doc;
    doc["other"] = map({{"ip", "10.0.0.1"}, {"mode", "slow"}});
    doc["more"] = map({{"port", "503"}, {"unknown", 1}});
    // The groups "other" and "more" do not occur in the description: keys are matched by name,
    // whatever group they arrive in. The document has no secret, so that field keeps its default
    // x.
    model.setParams(doc, false, true);

    struct Row { QString key; QVariant value; } rows[] = {
        {"ip", "10.0.0.1"}, {"port", "503"}, {"mode", "slow"}, {"secret", "x"}};
    for (const Row& r : rows)
        EXPECT_EQ(model.value(r.key), r.value) << r.key.toStdString();
    EXPECT_FALSE(model.value("unknown").isValid());

    const DataTree grouped = model.toTree(true);
    // Groups come out as the description has them, so the document's own groups are gone and
    // ungrouped fields sit under the empty key.
    EXPECT_EQ(grouped.keys(), QStringList({"net", ""}));
    EXPECT_EQ(scalar(grouped.value("net"), "ip").toString(), "10.0.0.1");
    // The port was loaded as the text 503, yet the written node has the int type, because the
    // field's hint decides it.
    EXPECT_EQ(grouped.value("net").value("port").typeCode(), DataTree::typeCode("int"));
    EXPECT_EQ(grouped.value("net").value("ip").typeCode(), DataTree::typeCode("string"));

    const DataTree flat = model.toTree(false);
    // Flat output follows the order of the columns and includes the hidden field.
    EXPECT_EQ(flat.keys(), QStringList({"ip", "port", "mode", "secret"}));
    EXPECT_EQ(scalar(flat, "mode").toString(), "slow");
}

TEST_F(ParamsModelFixture, KeepOldTakesValuesByPosition)
{
    model.setParams(map({{"ip", "1.2.3.4"}, {"port", 7}}), false, false);
    // A description whose first net field has another key.
    TableDescription renamed;
    renamed.appendColumn(groupedField("address", "net", "none"));
    renamed.appendColumn(groupedField("port", "net", 1));
    model.setDescription(&renamed);
    model.setParams(map({{"port", 9}}), true, false);
    EXPECT_EQ(model.value("address").toString(), "1.2.3.4");
    EXPECT_EQ(model.value("port").toInt(), 9);

    model.setParams(DataTree(), false, false);
    EXPECT_EQ(model.value("address").toString(), "none");
}

TEST_F(ParamsModelFixture, RolesOfAParameter)
{
    TableDescription d;
    TreeItemConfigField script = groupedField("code", "main");
    // This format makes the display text a one-line summary; the edit role still gives the full
    // script.
    script.format = "st_script";
    script.description = "The program";
    d.appendColumn(script);
    TreeItemConfigField flag = groupedField("flag", "main", 0);
    SelectOption no, yes;
    no.title = "No";
    no.value = 0;
    yes.title = "Yes";
    yes.value = 1;
    yes.description = "switched on";
    flag.options.options << no << yes;
    d.appendColumn(flag);
    model.setDescription(&d);
    model.setParams(DataTree(), false, true);

    const QModelIndex code = model.indexOf("code");
    const QModelIndex flagIndex = model.indexOf("flag");
    EXPECT_EQ(code.data().toString(), "");
    EXPECT_TRUE(model.setData(code, "  x := 1;\n y := 2;", Qt::EditRole));
    // The display text is the first line, trimmed, with " ..." for the rest. Editing must not
    // start from it, or the second line and the indentation would be lost.
    EXPECT_EQ(code.data(Qt::DisplayRole).toString(), "x := 1; ...");
    EXPECT_EQ(code.data(Qt::EditRole).toString(), "  x := 1;\n y := 2;");
    EXPECT_EQ(code.siblingAtColumn(0).data().toString(), "code");
    EXPECT_EQ(code.data(DeviceTableRole::paramHelpText).toString(), "The program");

    EXPECT_EQ(flagIndex.data().toString(), "No");
    model.setValue("flag", 1);
    EXPECT_EQ(flagIndex.data().toString(), "Yes");
    // Without a description of its own the field is introduced by its id. The option "No" has no
    // description and so gets no line.
    EXPECT_EQ(flagIndex.data(DeviceTableRole::paramHelpText).toString(), "flag\r\nYes: switched on");
    EXPECT_EQ(flagIndex.data(DeviceTableRole::fieldDescription).value<TreeItemConfigField>().id, "flag");
    EXPECT_EQ(flagIndex.data(DeviceTableRole::cellOptions).value<FieldOptions>().options.size(), 2);
    EXPECT_FALSE(flagIndex.data(DeviceTableRole::paramHidden).toBool());
    // Tooltip and background belong to validation results, and nothing has been validated yet.
    EXPECT_FALSE(flagIndex.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(flagIndex.data(Qt::BackgroundRole).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Clearing goes back to the default 0, a change from 1, so one signal is due.
    EXPECT_TRUE(model.setData(flagIndex, QVariant(), DeviceTableRole::clearCell));
    EXPECT_EQ(model.value("flag").toInt(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.setData(flagIndex, 0, Qt::EditRole));
    EXPECT_EQ(changed.count(), 1); // same value: no signal
    // The name column, a group row and an unsupported role each refuse the write.
    EXPECT_FALSE(model.setData(flagIndex.siblingAtColumn(0), 1, Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), 1, Qt::EditRole));
    EXPECT_FALSE(model.setData(flagIndex, 1, Qt::UserRole));
    EXPECT_EQ(model.flags(flagIndex), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(flagIndex.siblingAtColumn(0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "value");
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
}

TEST_F(ParamsModelFixture, UseConditionAndJoinedValues)
{
    TableDescription d;
    d.appendColumn(groupedField("mode", "main", "tcp"));
    TreeItemConfigField port = groupedField("port", "main", 502);
    // The first entry is the key to look at, the others are the values that switch the port on.
    port.useCondition.set({"mode", "tcp", "udp"});
    d.appendColumn(port);
    d.appendColumn(groupedField("ip", "main", "0.0.0.0"));
    model.setDescription(&d);
    model.setParams(DataTree(), false, true);

    bool enabled = false;
    EXPECT_EQ(model.value("port", &enabled).toInt(), 502);
    EXPECT_TRUE(enabled);
    bool all = false, someEmpty = false;
    EXPECT_EQ(model.joinedValue({"ip", "port"}, &all, &someEmpty), "0.0.0.0:502");
    EXPECT_TRUE(all);
    EXPECT_TRUE(someEmpty);

    model.setValue("mode", "serial");
    EXPECT_FALSE(model.isEnabled("port"));
    EXPECT_FALSE(model.flags(model.indexOf("port")).testFlag(Qt::ItemIsEnabled));
    // The flag "all" is still true from the first call, so the false below was written by this
    // one: the port is switched off and "nothing" does not exist.
    model.joinedValue({"port", "nothing"}, &all, &someEmpty);
    EXPECT_FALSE(all);
    EXPECT_TRUE(someEmpty);
    EXPECT_FALSE(model.isEnabled("nothing"));
    model.value("nothing", &enabled);
    EXPECT_FALSE(enabled);
}

TEST(ParamsModelOptions, ControllersAndNumberSources)
{
    Tree t;
    TreeItemConfigField plc = groupedField("plc_reciever", "main");
    plc.options.autocomplete = "plcs";
    plc.options.selectValue = true;
    t.deviceParams.appendColumn(plc);
    TreeItemConfigField channels = groupedField("channels", "main", "a, b,, c");
    // The blanks and the empty item test the splitting: "a, b,, c" must give a, b and c.
    t.controllerParams.appendColumn(channels);
    TreeItemConfigField pick = groupedField("pick", "main");
    pick.numberSource = "parent.channels";
    pick.options.selectValue = true;
    t.deviceParams.appendColumn(pick);
    TreeItemConfigField pickOrNone = pick;
    pickOrNone.id = "pickOrNone";
    // The same source as pick, but with an empty choice put ahead of the list.
    pickOrNone.numberSourceMayBeEmpty = true;
    t.deviceParams.appendColumn(pickOrNone);
    TreeItemConfigField far = groupedField("far", "main");
    far.numberSource = "parent.parent.parent.channels"; // past the base node: stays there
    t.deviceParams.appendColumn(far);

    // The columns are complete before the first node is added, and plc1 is in place before dev1,
    // whose pick starts with a value from plc1's channels.
    ConfigurationItem* plc1 = t.add(&t.base, t.controllerDescription, "plc1");
    t.add(&t.base, t.controllerDescription, "plc2");
    ConfigurationItem* dev = t.add(plc1, t.deviceDescription, "dev1");
    ParamsModel* m = dev->paramsModel();
    ASSERT_NE(m, nullptr);

    const auto texts = [](const FieldOptions& o) {
        QStringList out;
        for (const SelectOption& s : o.options)
            out << s.value.toString();
        return out;
    };
    // dev1 sits under plc1, so its own controller is not offered; the empty choice comes first and
    // is therefore the starting value.
    EXPECT_EQ(texts(m->selectOptions(m->entry("plc_reciever")->field)), QStringList({"", "plc2"}));
    EXPECT_EQ(m->value("plc_reciever").toString(), "");
    // A select-value field with an empty value starts at its first option.
    EXPECT_EQ(m->value("pick").toString(), "a");
    EXPECT_EQ(texts(m->selectOptions(m->entry("pick")->field)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(texts(m->selectOptions(m->entry("pickOrNone")->field)), QStringList({"", "a", "b", "c"}));
    // The base node has no parameter model.
    EXPECT_TRUE(texts(m->selectOptions(m->entry("far")->field)).isEmpty());
}

} // namespace
