/*
 * Tests editing, loading, validation and export of the configuration tree model against a fixture
 * station. The fixture's setup loads the type descriptions and gives them to the model; a test
 * then builds nodes with addNode or opens the station, base document first and top-level nodes
 * after it. Signal spies are attached once the starting tree stands, so that their counts cover
 * just the edits under test. The query logs of the provider and of the paste model show which type
 * names and paste targets were tried, and in what order.
 */
#include "config/tree/commontreemodel.h"

#include "config/description/fieldoptions.h"
#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/model/devicetablemodel.h"
#include "config/params/paramsmodel.h"
#include "config/script/scriptholder.h"
#include "config/table/devicetable.h"
#include "config/tests/treeedit_provider.h"
#include "config/tests/treeedit_support.h"
#include "config/tests/validation_fakecompiler.h"
#include "config/tree/configurationitem.h"
#include "config/tree/notification.h"
#include "config/typeinfo/itemtypeinfo.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using treeedit::FixtureProvider;
using treeedit::fixturePath;
using treeedit::parseYaml;
using treeedit::yaml;

// A window's model: its paste rule decides which pastes are allowed.
class PasteModel : public CommonTreeModel
{
public:
    // Accepts every paste until a test puts its own rule here.
    std::function<bool(ConfigurationItem*, int, bool)> rule = [](ConfigurationItem*, int, bool) { return true; };
    QList<QPair<QString, int>> asked; // target id, node kind

    PasteModel() : CommonTreeModel(nullptr) {}
    bool canPaste(ConfigurationItem* target, int nodeKind, bool asTemplate) override
    {
        // Logged before the rule decides, so refused targets appear in the list as well.
        asked.append({target->id(), nodeKind});
        return rule(target, nodeKind, asTemplate);
    }
};

QStringList ids(const QList<ConfigurationItem*>& nodes)
{
    QStringList result;
    for (const ConfigurationItem* n : nodes)
        result << n->id();
    return result;
}

// Flattens findings to one line each, so that a whole run compares as a string list. An empty
// subobject leaves a gap between the bars, as in "/plc1 |  | text"; level and parameter are not
// part of the line.
QStringList findingTexts(const QList<Notification>& notes)
{
    QStringList result;
    for (const Notification& n : notes)
        result << n.node() + QStringLiteral(" | ") + n.subobject() + QStringLiteral(" | ") + n.text();
    return result;
}

// The provider is declared before the model and is therefore destroyed after it; nodes in the
// model point at descriptions that the provider owns.
struct TreeEditFixture : ::testing::Test
{
    FixtureProvider provider;
    PasteModel model;

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on a model
        // without descriptions.
        ASSERT_TRUE(provider.loadFile(fixturePath("descriptions.yaml")));
        model.setColumnHeaders({"id", "title"});
        model.setDescriptionProvider(&provider);
    }

    static DataTree station()
    {
        DataTree document;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a document.
        EXPECT_TRUE(document.load(fixturePath("configuration.yaml"), QStringLiteral("yaml")));
        return document;
    }

    // The way a host opens a configuration: the base node's own document,
    // then every top-level node with its subtree.
    static void open(CommonTreeModel& m, const DataTree& document)
    {
        // The base import creates no children, so they are loaded one by one in document order,
        // which becomes their row order.
        m.importBase(document);
        const DataTree children = document.value(QStringLiteral("children"));
        for (int i = 0; i < children.size(); ++i)
            m.loadNode(m.baseItem(), children.at(i));
    }

    ConfigurationItem* find(const QString& path) { return model.baseItem()->findByPath(path); }

    // Writes the counterpart of what open reads. With true as its first argument exportBase leaves
    // the children out, so the key is created here and filled with each top-level node's own
    // export.
    static QString saved(CommonTreeModel& m)
    {
        DataTree document = m.exportBase(true, {});
        DataTree& children = document[QStringLiteral("children")];
        for (const ConfigurationItem* top : m.baseItem()->children())
            children.append(top->exportToTree(false, false, true));
        return yaml(document);
    }
};

// Runs a chain of edits under Qt's model tester, which aborts the program at the first broken row
// or index rule. The steps depend on each other: eth1 starts with four children, and the added and
// the pasted node make six, which gives the later child numbers something to hit.
TEST_F(TreeEditFixture, ItemModelStaysConsistentThroughEveryEdit)
{
    // Attached before the station is opened, so the insertions made by loading are checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    open(model, station());
    ConfigurationItem* eth = find("/plc1/eth1");
    ASSERT_TRUE(eth);
    model.addNode("modbus-tcp", 4, eth);
    ConfigurationItem* controller = nullptr;
    ASSERT_TRUE(model.pasteNode(controller, eth, find("/plc1/eth1/tpl1")->exportToTree(true, false, true)));
    model.moveNode(eth->child(0), 2);
    model.moveNode(eth->child(3), -3);
    model.changeNodeType(eth->child(1), "modbus-tcp-confTpl", 4);
    model.setData(model.indexOf(eth->child(1), 0), "renamed");
    model.removeNode(eth->child(2));
    // Takes link1 out of plc2 before plc2 is removed below, so the move between controllers is
    // checked on its own.
    model.appendNode(find("/plc2/link1"), find("/plc1"), false);
    model.removeAllChildren(eth);
    model.removeNode(find("/plc2"));
    model.importBase(parseYaml("title: Other\n"));
    // Of global, plc1 and plc2 the last was removed, which leaves two. The base import just before
    // resets the model but keeps the top-level nodes.
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(TreeEditFixture, AddingNodesAnnouncesRowsAndNumbersIds)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, qOverload<ConfigurationItem*>(&CommonTreeModel::dependentDataChange));
    ConfigurationItem* plc = model.addNode("plcA", 1, model.baseItem());
    // A null parent means the base item, so this node becomes a sibling of the first and gets the
    // next number.
    ConfigurationItem* plc2 = model.addNode("plcA", 1, nullptr);
    EXPECT_EQ(ids(model.baseItem()->children()), (QStringList{"plc1", "plc2"}));
    EXPECT_EQ(plc2->title(), "PLC 2");
    ConfigurationItem* eth = model.addNode("modbus-tcp", 3, plc);
    ConfigurationItem* dev = model.addNode("modbus-tcp", 4, eth);
    ConfigurationItem* dev2 = model.addNode("modbus-tcp", 4, eth);
    EXPECT_EQ(dev2->id(), "dev2");

    // Five nodes were added, with one signal each. The signal's arguments are parent, first row
    // and last row: the last one belongs to dev2, second child of eth, so both rows are 1. The
    // first belongs to a top-level node, whose parent index is invalid because the base item is
    // not shown as a row.
    ASSERT_EQ(inserted.size(), 5);
    EXPECT_EQ(inserted[4][0].value<QModelIndex>(), model.indexOf(eth, 0));
    EXPECT_EQ(inserted[4][1].toInt(), 1);
    EXPECT_EQ(inserted[4][2].toInt(), 1);
    EXPECT_FALSE(inserted[0][0].value<QModelIndex>().isValid());
    // Top-level nodes have no controller above them; the rest report theirs.
    ASSERT_EQ(changes.size(), 5);
    EXPECT_EQ(changes[0][0].value<ConfigurationItem*>(), nullptr);
    EXPECT_EQ(changes[3][0].value<ConfigurationItem*>(), plc);

    EXPECT_TRUE(dev->isModified());
    EXPECT_TRUE(model.data(model.indexOf(dev, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(dev->tableModel(0) && dev->tableModel(3));
    ASSERT_TRUE(dev->paramsModel());
    // Nothing has set the port, so 502 is the default from the type's description.
    EXPECT_EQ(dev->paramsModel()->value("port").toInt(), 502);
    // A table's id is built from the node's path, a percent sign and the table's name.
    EXPECT_EQ(dev->table(0)->id(), "/plc1/eth1/dev1%table-master");

    // A type the provider does not know leaves a bare node.
    ConfigurationItem* bare = model.addNode("unknown", 4, eth);
    EXPECT_EQ(bare->description(), nullptr);
    EXPECT_TRUE(bare->tables().isEmpty());
    // The unknown type still counts as a child: dev1, dev2 and the bare node.
    EXPECT_EQ(eth->childCount(), 3);
}

TEST_F(TreeEditFixture, EveryKindWithAnIconShowsOne)
{
    open(model, station());
    for (const char* path : {"/global", "/plc1", "/plc1/eth1", "/plc1/eth1/dev1", "/plc1/script1"}) {
        const QModelIndex index = model.indexOf(find(path), 0);
        const QIcon icon = model.data(index, Qt::DecorationRole).value<QIcon>();
        // An icon object can exist without an image to draw, so the check asks it for a pixmap.
        // The decoration belongs to column 0 only.
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << path;
        EXPECT_FALSE(model.data(index.siblingAtColumn(1), Qt::DecorationRole).isValid());
    }
    // The notifications list draws from the same resources.
    for (const char* name : {"Information-64", "Question-64", "Warning-64", "Important-64"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/SCADA/Resources/%1.png").arg(name)).isNull()) << name;
}

// Asks for the choices of a type cell through a field made by hand; its autocomplete name selects
// the list, and row -1 stands for no particular row. Simple types come first and the structure
// Point last. Point's entry in the extra document lists its leaves by path, with the array y
// written out as y[0] to y[2].
TEST_F(TreeEditFixture, TypeListOffersTheClassesInScope)
{
    open(model, station());
    TreeItemConfigField type;
    type.id = QStringLiteral("type");
    type.options.autocomplete = QStringLiteral("type_list");
    const FieldOptions options = find("/plc1/script1")->tableModel(3)->cellOptions(type, -1);
    ASSERT_EQ(options.options.size(), 13);
    EXPECT_EQ(options.options.first().title, "bool");
    EXPECT_EQ(options.options.last().title, "Point");
    // Asked without structured tags: the leaves keep their simple types.
    const DataTree point = options.extraDocument.value("Point");
    EXPECT_EQ(point.keys(), (QStringList{"/x", "/y[0]", "/y[1]", "/y[2]"}));
    EXPECT_EQ(point.value("/x").scalar().toString(), "float64");
}

// Follows which variables are visible while a given row of a given table is edited. In the master
// table limit 1 lets through only row 0, voltage, while limit 5 lies beyond its three rows and so
// takes in current as well. With the soft table as the edited one and limit 0, its variable power
// drops out and the master table counts whole.
TEST_F(TreeEditFixture, VariablesAboveTheEditedRow)
{
    open(model, station());
    ConfigurationItem* dev = find("/plc1/eth1/dev1");
    const DeviceTableModel* master = dev->tableModel(0);
    ASSERT_TRUE(master);
    // Rows of the edited table from the limit on are left out; the soft
    // table counts whole; the unused "spare" never counts.
    EXPECT_EQ(ItemTypeInfo(dev).collectVariables(1, master, true).keys(), (QStringList{"voltage", "power"}));
    EXPECT_EQ(ItemTypeInfo(dev).collectVariables(5, master, true).keys(),
              (QStringList{"voltage", "current", "power"}));
    EXPECT_EQ(ItemTypeInfo(dev).collectVariables(0, dev->tableModel(3), true).keys(),
              (QStringList{"voltage", "current"}));
    // Rows without a type name count only with the default type.
    EXPECT_EQ(ItemTypeInfo(dev).collectVariables(0, nullptr, false).mapSize(), 0);
}

// One document to load and the kind and type name the provider must be asked for first.
struct TypeNameCase
{
    const char* name;
    const char* document;
    int kind;
    const char* type;
};

class LoadTypeNames : public TreeEditFixture, public ::testing::WithParamInterface<TypeNameCase>
{
};

// Loads one document under an interface whose protocol is modbus-tcp and looks at the first query
// that results. The protocol is set explicitly so that a child without one has something to
// inherit.
TEST_P(LoadTypeNames, AsksTheProviderFor)
{
    ConfigurationItem* plc = model.addNode("plcA", 1, nullptr);
    ConfigurationItem* eth = model.addNode("modbus-tcp", 3, plc);
    eth->setValue("protocol", "modbus-tcp");
    // Adding the two parents has already asked the provider, and those queries must not be taken
    // for the loaded node's.
    provider.asked.clear();
    model.loadNode(eth, parseYaml(GetParam().document));
    ASSERT_FALSE(provider.asked.isEmpty());
    EXPECT_EQ(provider.asked.first(), qMakePair(GetParam().kind, QString(GetParam().type)));
}

// How a type name is chosen. Kind 1 takes it from plc and kind 8 has a fixed name, both ignoring
// protocol; otherwise the node's own protocol counts, or the parent's if it is empty or absent.
// Device "_" adds "-confTpl", so the first case gives "modbus-tcp" plus "-confTpl"; logicNode is
// exempt from that. A document without _config has kind 0.
const TypeNameCase typeNameCases[] = {
    {"TemplateFromParentProtocol", "{_config: 4, protocol: '', device: _}", 4, "modbus-tcp-confTpl"},
    {"ParentProtocol", "{_config: 4, device: meter}", 4, "modbus-tcp"},
    {"OwnProtocol", "{_config: 4, protocol: iec-link}", 4, "iec-link"},
    {"ControllerFromPlc", "{_config: 1, plc: plcA, protocol: other}", 1, "plcA"},
    {"GlobalDeclarations", "{_config: 8, protocol: other}", 8, "globalDeclarations"},
    {"LogicNodeStaysPlain", "{_config: 4, protocol: logicNode, device: _}", 4, "logicNode"},
    {"NoKind", "{protocol: x}", 0, "x"},
};
// The case name becomes part of the test name, so it must be unique and made of plain letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, LoadTypeNames, ::testing::ValuesIn(typeNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeEditFixture, LoadingReadsTheWholeSubtree)
{
    open(model, station());
    EXPECT_EQ(ids(model.baseItem()->children()), (QStringList{"global", "plc1", "plc2"}));
    ConfigurationItem* eth = find("/plc1/eth1");
    ASSERT_TRUE(eth);
    // Loading keeps ids as they are written, even a second dev1 and the ill-formed 2dev.
    // Validation reports them later; only pasting gives new numbers.
    EXPECT_EQ(ids(eth->children()), (QStringList{"dev1", "tpl1", "dev1", "2dev"}));
    ConfigurationItem* dev = eth->child(0);
    EXPECT_EQ(dev->title(), "Meter");
    EXPECT_EQ(dev->table(0)->rowCount(), 3);
    EXPECT_EQ(dev->paramsModel()->value("unit").toInt(), 3);
    EXPECT_FALSE(eth->child(2)->ownEnabled());
    EXPECT_FALSE(find("/plc2")->ownEnabled());
    EXPECT_EQ(model.baseItem()->value("version").toInt(), 3);
    EXPECT_EQ(model.baseItem()->title(), "Station");
    // The base node's document never creates its children by itself.
    CommonTreeModel other(nullptr);
    other.setDescriptionProvider(&provider);
    other.importBase(station());
    EXPECT_EQ(other.baseItem()->childCount(), 0);
}

// Opens the station for the paste tests. The nodes are looked up once and kept as pointers, so
// they remain usable after a test changes an id and with it the path.
struct PasteFixture : TreeEditFixture
{
    ConfigurationItem* plc = nullptr;
    ConfigurationItem* eth = nullptr;
    ConfigurationItem* link = nullptr;

    void SetUp() override
    {
        TreeEditFixture::SetUp();
        open(model, station());
        plc = find("/plc1");
        eth = find("/plc1/eth1");
        link = find("/plc2/link1");
        // Leaves the log empty, so that a test sees only the targets its own pastes ask about.
        model.asked.clear();
    }

    // The document a copy would carry. It still holds the source's id, which is what pasteNode
    // starts numbering from. The path must lead to an existing node.
    DataTree copied(const char* path) { return find(path)->exportToTree(true, false, true); }
};

// Pasting dev1 among dev1, dev7, dev1 and 2dev gives dev8: the highest number behind the same stem
// plus one, not the first free one, and 2dev does not count. The id and path signals report the
// step from the copied id to the new one, so listeners can follow the rename.
TEST_F(PasteFixture, NumberedIdFollowsTheHighestSibling)
{
    // Renames tpl1 before the spies exist, so that this change is not counted with the paste's
    // signals.
    eth->child(1)->setValue("id", "dev7");
    QSignalSpy idChanges(&model, &CommonTreeModel::idChanged);
    QSignalSpy pathChanges(&model, &CommonTreeModel::idPathChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ConfigurationItem* controller = nullptr;
    ASSERT_TRUE(model.pasteNode(controller, eth, copied("/plc1/eth1/dev1")));
    // pasteNode hands back the controller above the target, here plc1.
    EXPECT_EQ(controller, plc);
    ASSERT_EQ(eth->childCount(), 5);
    ConfigurationItem* pasted = eth->child(4);
    EXPECT_EQ(pasted->id(), "dev8");
    EXPECT_EQ(inserted.size(), 1);
    ASSERT_EQ(idChanges.size(), 1);
    EXPECT_EQ(idChanges[0][1].toString(), "dev1");
    EXPECT_EQ(idChanges[0][2].toString(), "dev8");
    ASSERT_EQ(pathChanges.size(), 1);
    EXPECT_EQ(pathChanges[0][1].toString(), "/plc1/eth1/dev1");
    EXPECT_EQ(pathChanges[0][2].toString(), "/plc1/eth1/dev8");
    // The copy carries the data and names its tables after its new id.
    EXPECT_EQ(pasted->table(0)->rowCount(), 3);
    EXPECT_EQ(pasted->table(0)->id(), "/plc1/eth1/dev8%table-master");
    EXPECT_EQ(pasted->paramsModel()->value("unit").toInt(), 3);
    EXPECT_EQ(model.asked.first(), qMakePair(QString("eth1"), 4));
}

// The sibling's number is the largest signed 64-bit value, so adding one would overflow. That
// sibling is passed over, and the highest number left is the 1 of dev1, which gives dev2.
TEST_F(PasteFixture, SiblingNumberTooLargeToCountOnIsNotCounted)
{
    eth->child(1)->setValue("id", "dev9223372036854775807");
    ConfigurationItem* controller = nullptr;
    ASSERT_TRUE(model.pasteNode(controller, eth, copied("/plc1/eth1/dev1")));
    EXPECT_EQ(eth->children().last()->id(), "dev2");
}

// For this node the id in the document is ignored: protocol iec104 supplies the stem iec, numbered
// 1 and then 2. The title is taken over unchanged.
TEST_F(PasteFixture, ProtocolNodeTakesItsIdFromTheProtocol)
{
    ConfigurationItem* controller = nullptr;
    const DataTree protocol = parseYaml("{_config: 2, protocol: iec104, id: whatever, title: Telecontrol}");
    ASSERT_TRUE(model.pasteNode(controller, plc, protocol));
    EXPECT_EQ(plc->children().last()->id(), "iec1");
    ASSERT_TRUE(model.pasteNode(controller, plc, protocol));
    EXPECT_EQ(plc->children().last()->id(), "iec2");
    EXPECT_EQ(plc->children().last()->title(), "Telecontrol");
    EXPECT_EQ(controller, plc);
}

// Goes through the grounds for refusing a paste and checks that none of them adds a row or sets
// the controller.
TEST_F(PasteFixture, RefusedPastesChangeNothing)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ConfigurationItem* controller = nullptr;
    // An unnumbered id the target already holds.
    DataTree named = copied("/plc1/eth1/tpl1");
    // An id without a trailing number cannot be counted on, so a clash refuses the paste instead
    // of renaming the copy.
    named["id"] = DataTree("main");
    eth->child(1)->setValue("id", "main");
    EXPECT_FALSE(model.pasteNode(controller, eth, named));
    // Another protocol family than the target's.
    link->setValue("protocol", "iec-link");
    EXPECT_FALSE(model.pasteNode(controller, link, copied("/plc1/eth1/dev1")));
    // Nothing at all, and a target the rule refuses together with its parent.
    EXPECT_FALSE(model.pasteNode(controller, eth, DataTree()));
    model.rule = [](ConfigurationItem*, int, bool) { return false; };
    EXPECT_FALSE(model.pasteNode(controller, eth, copied("/plc1/eth1/dev1")));
    // The log tells the refusals apart. The id clash and the foreign protocol each ask one target
    // and stop without trying its parent, and the empty document asks nobody. Only a refusal by
    // the rule moves on, from eth1 to plc1, and it goes no further up.
    EXPECT_EQ(model.asked, (QList<QPair<QString, int>>{{"eth1", 4}, {"link1", 4}, {"eth1", 4}, {"plc1", 4}}));
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(controller, nullptr);

    // The tree model itself allows no paste at all.
    CommonTreeModel plain(nullptr);
    plain.setDescriptionProvider(&provider);
    ConfigurationItem* top = plain.addNode("plcA", 1, nullptr);
    EXPECT_FALSE(plain.pasteNode(controller, top, copied("/plc1/eth1/dev1")));
}

TEST_F(PasteFixture, RefusedTargetHandsThePasteToItsParent)
{
    // Devices go under interfaces only; the template flag reaches the rule.
    QList<bool> templates;
    // Accepts interfaces only, so dev1 is refused and its parent eth1 takes the paste. Both calls
    // must see the template flag, hence two true entries. The copy becomes tpl2 because tpl1 is
    // already there.
    model.rule = [&templates](ConfigurationItem* target, int, bool asTemplate) {
        templates << asTemplate;
        return target->nodeKind() == ConfigurationItem::InterfaceKind;
    };
    ConfigurationItem* controller = nullptr;
    ASSERT_TRUE(model.pasteNode(controller, eth->child(0), copied("/plc1/eth1/tpl1")));
    EXPECT_EQ(eth->childCount(), 5);
    EXPECT_EQ(eth->children().last()->id(), "tpl2");
    EXPECT_EQ(templates, (QList<bool>{true, true}));
}

TEST_F(PasteFixture, LogNamesThePastedNodeOnly)
{
    // Static because a Qt message handler is a plain function pointer: the lambda may not capture,
    // yet it can reach a static variable. Cleared next, since the list outlives a single run of
    // the test.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    ConfigurationItem* controller = nullptr;
    const bool pasted = model.pasteNode(controller, eth, copied("/plc1/eth1/dev1"));
    // The old handler goes back before the first assertion. ASSERT_TRUE leaves the function on
    // failure and would otherwise keep the handler installed for the tests that follow.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(pasted);
    const QString log = lines.join('\n');
    EXPECT_TRUE(log.contains("data pasted:")) << log.toStdString();
    EXPECT_TRUE(log.contains("dev1"));
    // Parameters and table contents stay out of the log.
    EXPECT_FALSE(log.contains("voltage"));
    EXPECT_FALSE(log.contains("502"));
}

// A type change keeps the node, its id, its values and its children, but builds new table models
// from the new description and carries the rows over. Whatever the new description has no place
// for, here the soft table, disappears from the node and from its export.
TEST_F(TreeEditFixture, ChangingTheTypeKeepsWhatTheNewDescriptionHolds)
{
    open(model, station());
    ConfigurationItem* dev = find("/plc1/eth1/dev1");
    // Kept only to compare addresses; the model behind it may be gone after the type change.
    const DeviceTableModel* oldMaster = dev->tableModel(0);
    model.changeNodeType(dev, "modbus-tcp-confTpl", 4);
    EXPECT_EQ(dev->description()->name, "modbus-tcp-confTpl");
    EXPECT_EQ(dev->id(), "dev1");
    EXPECT_EQ(dev->value("device").toString(), "meter");
    ASSERT_TRUE(dev->tableModel(0));
    EXPECT_NE(dev->tableModel(0), oldMaster);
    EXPECT_EQ(dev->table(0)->rowCount(), 3);
    EXPECT_EQ(dev->table(0)->rowAt(0)->valueVariant("comment").toString(), "phase A");
    // The new description has no soft table: it is gone, and so is its key.
    EXPECT_FALSE(dev->table(3));
    EXPECT_FALSE(dev->exportToTree(false, true, false).contains("table-soft"));
    // Children stay where they are.
    ConfigurationItem* eth = find("/plc1/eth1");
    model.changeNodeType(eth, "iec-link", 3);
    EXPECT_EQ(eth->childCount(), 4);
    EXPECT_EQ(eth->title(), "Field bus");
}

// Values follow their field's id, not its column. The text "modbus-tcp" from column 2 must turn up
// under protocol in its new place and must not be read as a speed, which therefore starts at its
// default of 9600.
TEST_F(TreeEditFixture, RetypedFieldsStartFromTheirDefaults)
{
    open(model, station());
    ConfigurationItem* dev = find("/plc1/eth1/dev1");
    model.changeNodeType(dev, "retyped", 4);
    // Column 2 held the protocol; under the new layout it is the speed.
    EXPECT_EQ(dev->value("speed").toInt(), 9600);
    EXPECT_EQ(dev->value("protocol").toString(), "modbus-tcp");
    // The new type has no parameters: the old type's are not kept.
    EXPECT_EQ(dev->exportToTree(false, true, false).keys(), (QStringList{"id", "title", "speed", "protocol", "enabled"}));
}

TEST_F(TreeEditFixture, RetypedNodeShowsTheNewTypesParameters)
{
    // Adds the type serial to the descriptions already loaded; the station's own types stay
    // available. Its port default is 1, so the 502 found after the change can only have come from
    // the old type.
    ASSERT_TRUE(provider.load(parseYaml("types:\n"
                                        "  - kind: 4\n"
                                        "    type: serial\n"
                                        "    id: \"ser%1\"\n"
                                        "    title: \"Serial %1\"\n"
                                        "    fields:\n"
                                        "      - {id: id}\n"
                                        "      - {id: title}\n"
                                        "      - {id: protocol}\n"
                                        "      - {id: device}\n"
                                        "    params:\n"
                                        "      - {id: port, type: int, default: 1}\n"
                                        "      - {id: baud, type: int, default: 9600}\n")));
    open(model, station());
    ConfigurationItem* dev = find("/plc1/eth1/dev1");
    model.changeNodeType(dev, "serial", 4);
    const ParamsModel* params = dev->paramsModel();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->description(), dev->description()->parameterDescription);
    EXPECT_EQ(params->value("port").toInt(), 502); // a key both types have keeps its value
    EXPECT_EQ(params->value("baud").toInt(), 9600);
    EXPECT_FALSE(params->entry("unit"));
    const DataTree saved = dev->exportToTree(false, true, false).value("params");
    // The parameters are exported one level down, under a single key. The test takes whichever key
    // is there and checks that the inner map holds exactly the new type's fields.
    ASSERT_EQ(saved.keys().size(), 1);
    EXPECT_EQ(saved.value(saved.keys().first()).keys(), (QStringList{"port", "baud"}));

    // A type without parameters keeps none.
    model.changeNodeType(dev, "modbus-tcp-confTpl", 4);
    EXPECT_FALSE(dev->paramsModel());
    EXPECT_FALSE(dev->exportToTree(false, true, false).contains("params"));
}

// Follows a script through two type changes: kept where the new type has a script too, dropped
// where it has none.
TEST_F(TreeEditFixture, RetypedNodeKeepsAScriptOnlyWhereTheNewTypeHasOne)
{
    // describe returns the stored description itself, so the flag reaches every node of that type.
    // It has to be set before the station is opened, because nodes get their script holder from
    // the description then.
    provider.describe(4, "modbus-tcp")->hasScript = true;
    provider.describe(4, "retyped")->hasScript = true;
    open(model, station());
    ConfigurationItem* dev = find("/plc1/eth1/dev1");
    ASSERT_TRUE(dev->scriptHolder());
    dev->scriptHolder()->setText("x := 1;");

    model.changeNodeType(dev, "retyped", 4);
    ASSERT_TRUE(dev->scriptHolder());
    EXPECT_EQ(dev->scriptHolder()->text(), "x := 1;");

    // QPointer turns null when its object is destroyed. No event loop runs between the change and
    // the check, so the holder has to be deleted within changeNodeType, not merely scheduled for
    // deletion.
    QPointer<QObject> holder = dev->scriptHolder()->object();
    model.changeNodeType(dev, "modbus-tcp-confTpl", 4);
    EXPECT_FALSE(dev->scriptHolder());
    EXPECT_TRUE(holder.isNull()); // an editor watching it closes its view
    EXPECT_FALSE(dev->exportToTree(false, true, false).contains("script"));
}

struct IdCase
{
    const char* name;
    QString id;
    bool valid;
};

class IdPattern : public TreeEditFixture, public ::testing::WithParamInterface<IdCase>
{
};

// Sets the id on a lone controller, so the id rule is the only thing that can fail: validateTree
// returns false exactly when the node gets the message.
TEST_P(IdPattern, DecidesTheIdFinding)
{
    ConfigurationItem* plc = model.addNode("plcA", 1, nullptr);
    plc->setValue("id", GetParam().id);
    QList<Notification> notes;
    EXPECT_EQ(model.validateTree(notes), GetParam().valid);
    EXPECT_EQ(plc->errors(), GetParam().valid ? QStringList() : QStringList{"Id must contains a-zA-Z0-9_"});
}

// The limits of the pattern. A "p" with 254 more characters makes 255 and passes, while one more
// fails. The first character may not be a digit, an empty id fails, and a hyphen is allowed
// inside.
const IdCase idCases[] = {
    {"Plain", "plc_1-a", true},
    {"Longest", "p" + QString(254, 'x'), true},
    {"TooLong", "p" + QString(255, 'x'), false},
    {"LeadingDigit", "1plc", false},
    {"Empty", "", false},
    {"Blank", "plc 1", false},
    {"Dot", "plc.1", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, IdPattern, ::testing::ValuesIn(idCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks how far a finding reaches. Ids have to be unique among siblings, not in the whole tree,
// and messages from one run are replaced by the next.
TEST_F(TreeEditFixture, ValidationScopesAndKeptMessages)
{
    ConfigurationItem* plc1 = model.addNode("plcA", 1, nullptr);
    ConfigurationItem* plc2 = model.addNode("plcA", 1, nullptr);
    ConfigurationItem* eth1 = model.addNode("modbus-tcp", 3, plc1);
    ConfigurationItem* eth2 = model.addNode("modbus-tcp", 3, plc2);
    ConfigurationItem* soft = model.addNode("soft", 5, plc1);
    // An empty id would fail the pattern if this node were checked, so the untouched message
    // "kept" proves that it was skipped.
    soft->setValue("id", "");
    soft->setErrors({"kept"});
    QList<Notification> notes;
    // Same ids under different parents are fine; a soft controller is
    // never checked and keeps what it had.
    EXPECT_EQ(eth1->id(), eth2->id());
    EXPECT_TRUE(model.validateTree(notes));
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(soft->errors(), QStringList{"kept"});
    EXPECT_TRUE(plc1->typesRefreshed() && plc2->typesRefreshed());

    // A change below a controller asks for a new type refresh there only.
    model.dependentDataChanged(eth1);
    EXPECT_FALSE(plc1->typesRefreshed());
    EXPECT_TRUE(plc2->typesRefreshed());

    eth2->setValue("id", "eth9");
    model.addNode("modbus-tcp", 3, plc2)->setValue("id", "eth9");
    EXPECT_FALSE(model.validateTree(notes));
    // Both holders of eth9 are reported, not just the later one, so one clash makes two findings.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].node(), "/plc2/eth9");
    EXPECT_EQ(notes[0].text(), "Id already used.");
    EXPECT_EQ(notes[0].level(), Notification::Important);
    EXPECT_TRUE(notes[0].subobject().isEmpty() && notes[0].param().isEmpty());
    EXPECT_EQ(eth2->errorText(), "Id already used.");
    // Fixing the id clears the node's messages on the next run.
    eth2->setValue("id", "eth2");
    notes.clear();
    EXPECT_TRUE(model.validateTree(notes));
    EXPECT_TRUE(eth2->errors().isEmpty());
}

// Links between controllers check their ports against the receiving
// controller's address on the link's channel.
TEST_F(TreeEditFixture, ControllerAddressesByChannel)
{
    ConfigurationItem* plc = model.addNode("plcA", 1, nullptr);
    plc->paramsModel()->setValue("ip", "10.0.0.1");
    plc->paramsModel()->setValue("ip_alternative", "0.0.0.0");
    plc->paramsModel()->setValue("reservedIP", "10.0.1.1");
    ConfigurationItem* global = model.addNode("globalDeclarations", 8, nullptr);
    QList<ConfigurationItem*> links;
    for (int i = 0; i < 2; ++i) {
        links << model.addNode("link", 9, global);
        links[i]->paramsModel()->setValue("plc_sender", "other");
        // Matches the id that addNode gave the first controller; the receiver is found by this
        // name.
        links[i]->paramsModel()->setValue("plc_reciever", "plc1");
    }
    struct Case
    {
        int channel;
        bool clash;
    };
    // Channel 1 is "0.0.0.0": no address, so no port to share.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}}) {
        // qAsConst keeps the range loop from detaching, and so copying, the Qt list.
        for (ConfigurationItem* link : qAsConst(links))
            link->paramsModel()->setValue("channel_net", c.channel);
        QList<Notification> notes;
        EXPECT_EQ(model.validateTree(notes), !c.clash) << c.channel;
        // The clash is charged to the later link alone; the first one to use the port stays
        // without errors.
        EXPECT_EQ(links[1]->errors().contains("Params data is invalid."), c.clash) << c.channel;
        EXPECT_TRUE(links[0]->errors().isEmpty()) << c.channel;
    }
}

// Checks the rows announced for a move against Qt's convention, in which the destination is
// counted before the row is taken out. Moving row 0 down by one therefore reports destination 2,
// and moving row 3 up by three reports 0.
TEST_F(TreeEditFixture, MovesAnnounceTheirRowsAndStopAtTheEnds)
{
    open(model, station());
    ConfigurationItem* eth = find("/plc1/eth1");
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    ConfigurationItem* first = eth->child(0);
    model.moveNode(first, 1);
    EXPECT_EQ(ids(eth->children()), (QStringList{"tpl1", "dev1", "dev1", "2dev"}));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][1].toInt(), 0);
    EXPECT_EQ(moved[0][4].toInt(), 2);
    model.moveNode(eth->child(3), -3);
    EXPECT_EQ(ids(eth->children()), (QStringList{"2dev", "tpl1", "dev1", "dev1"}));
    EXPECT_EQ(moved[1][4].toInt(), 0);

    // Four moves that must do nothing: down from the last row, up from the first, by zero, and by
    // more than the rows left. The last is dropped as a whole and not shortened to reach the end.
    for (const auto& ignored : {qMakePair(3, 1), qMakePair(0, -1), qMakePair(1, 0), qMakePair(1, 5)})
        model.moveNode(eth->child(ignored.first), ignored.second);
    // The base item has no siblings to move among.
    model.moveNode(model.baseItem(), 1);
    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(ids(eth->children()), (QStringList{"2dev", "tpl1", "dev1", "dev1"}));
}

TEST_F(TreeEditFixture, RemovalsAnnounceTheirRows)
{
    open(model, station());
    ConfigurationItem* eth = find("/plc1/eth1");
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, qOverload<ConfigurationItem*>(&CommonTreeModel::dependentDataChange));

    ConfigurationItem* kept = eth->child(1);
    // With false the node is only detached, and the caller becomes its owner, which is why the
    // test deletes it below.
    model.removeNode(kept, false);
    EXPECT_EQ(kept->parent(), nullptr);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].value<QModelIndex>(), model.indexOf(eth, 0));
    EXPECT_EQ(removed[0][1].toInt(), 1);
    model.removeNode(kept); // no longer a child anywhere: nothing
    EXPECT_EQ(removed.size(), 1);
    delete kept;

    model.removeAllChildren(eth);
    EXPECT_EQ(eth->childCount(), 0);
    // The three remaining children go in one signal covering rows 0 to 2. Clearing an already
    // empty node announces nothing.
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[1][1].toInt(), 0);
    EXPECT_EQ(removed[1][2].toInt(), 2);
    model.removeAllChildren(eth);
    EXPECT_EQ(removed.size(), 2);
    // One report for the detached node and one for the cleared children; the attempts that changed
    // nothing add none. The first report carries no controller, although eth1 lies below plc1.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].value<ConfigurationItem*>(), nullptr);
}

// Moving a node to another parent shows up as one removal and one insertion. plc1 already had two
// children, so link1 arrives at row 2, and with false as the last argument it keeps its id.
TEST_F(TreeEditFixture, AppendingMovesANodeWithItsRows)
{
    open(model, station());
    ConfigurationItem* plc1 = find("/plc1");
    ConfigurationItem* link = find("/plc2/link1");
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.appendNode(link, plc1, false);
    EXPECT_EQ(link->parent(), plc1);
    EXPECT_EQ(find("/plc2")->childCount(), 0);
    EXPECT_EQ(removed.size(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    // Never under its own subtree.
    model.appendNode(plc1, link->child(0), false);
    EXPECT_EQ(plc1->parent(), model.baseItem());
    EXPECT_EQ(inserted.size(), 1);

    ConfigurationItem* loose = new ConfigurationItem();
    // A node made by hand has no description yet; appendNode gets one with a kind, which it needs
    // to find siblings of the same kind.
    loose->setDescription(provider.describe(3, "modbus-tcp"));
    model.appendNode(loose, plc1, true);
    // The number continues from link1, so the sibling's stem wins over the eth that this type
    // gives its first node.
    EXPECT_EQ(loose->id(), "link2"); // numbered after the last sibling of its kind
    EXPECT_EQ(loose->model(), &model);
    EXPECT_EQ(inserted.size(), 2);
}

// Importing the base document is a single model reset, without row signals or change reports. On
// export the first argument set to true drops the children, and the second lists keys to leave
// out.
TEST_F(TreeEditFixture, BaseDocumentInAndOut)
{
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, qOverload<ConfigurationItem*>(&CommonTreeModel::dependentDataChange));
    EXPECT_TRUE(model.importBase(station()));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_FALSE(model.isResetting());
    open(model, station());

    const DataTree whole = model.exportBase(false, {});
    EXPECT_EQ(whole.keys(), (QStringList{"id", "title", "version", "children"}));
    EXPECT_EQ(whole.value("children").size(), 3);
    // Children exported this way carry no kind and could not be loaded with the right type, which
    // is why saved exports them one by one.
    EXPECT_FALSE(whole.value("children").at(0).contains("_config"));
    const DataTree bare = model.exportBase(false, {"children", "params"});
    EXPECT_EQ(bare.keys(), (QStringList{"id", "title", "version"}));
    EXPECT_EQ(model.exportBase(true, {}).keys(), (QStringList{"id", "title", "version"}));
}

// The station through validation, export and a second opening.
TEST_F(TreeEditFixture, StationRoundTripKeepsDocumentAndFindings)
{
    // Has to stay in scope until the end, as both validations run while it exists.
    FakeCompilerFactory compiler;
    open(model, station());
    QList<Notification> findings;
    EXPECT_FALSE(model.validateTree(findings));
    const QStringList texts = findingTexts(findings);
    const QString table = QStringLiteral("/plc1/eth1/dev1%table-master");
    const QString badTable = QStringLiteral("/plc1/eth1/2dev%table-master");
    // Findings come in tree order, and within a node the table rows come before the summary for
    // their table. A row is named by its table's id, a hash sign and its key. The second dev1 is
    // disabled, yet its id still counts as a clash and is reported.
    EXPECT_EQ(texts, (QStringList{
                         "/plc1/eth1/dev1 |  | Id already used.",
                         table + " | " + table + "#spare | Row referenced, but not used",
                         "/plc1/eth1/dev1 |  | Table data is invalid.",
                         "/plc1/eth1/dev1 |  | Template modbus-tcp/meter not found.",
                         "/plc1/eth1/dev1 |  | Id already used.",
                         "/plc1/eth1/2dev |  | Id must contains a-zA-Z0-9_",
                         badTable + " | " + badTable + "#bad/name | Invalid format.",
                         "/plc1/eth1/2dev |  | Table data is invalid.",
                     }))
        << texts.join('\n').toStdString();
    ConfigurationItem* dev = find("/plc1/eth1/dev1");
    EXPECT_TRUE(dev->errors().contains("Template modbus-tcp/meter not found."));
    EXPECT_EQ(model.data(model.indexOf(dev, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 108, 112));
    // Errors stay on the node that has them: the controller above has none, and it counts as
    // refreshed even though the validation failed.
    EXPECT_TRUE(find("/plc1")->errors().isEmpty());
    EXPECT_TRUE(find("/plc1")->typesRefreshed());

    // Saved as a host saves: the base node's own document, then every
    // top-level node with its kind so that it can be loaded again.
    const QString text = saved(model);
    EXPECT_TRUE(text.contains("_config: 4"));
    DataTree reread;
    ASSERT_TRUE(reread.parse(text.toUtf8(), QStringLiteral("yaml")));

    PasteModel second;
    second.setColumnHeaders({"id", "title"});
    second.setDescriptionProvider(&provider);
    open(second, reread);
    // Saving the reopened tree must give the same text, character for character, so nothing is
    // lost, added or reordered by a load and a save.
    EXPECT_EQ(saved(second), text);
    EXPECT_TRUE(second.exportBase(false, {}) == model.exportBase(false, {}));
    QList<Notification> again;
    EXPECT_FALSE(second.validateTree(again));
    // Equal findings show that the faulty ids, rows and references survive the trip too, without
    // being repaired or renumbered on loading.
    EXPECT_EQ(findingTexts(again), texts);
}

} // namespace
