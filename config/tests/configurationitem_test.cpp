/*
 * Checks tree nodes alone and in small subtrees, mostly without a tree model above them: paths,
 * moves, new ids, switches, tables, templates, parameters and destruction. Nodes are made by a
 * parent and belong to the node that lists them, so one that was taken out is the test's to
 * delete. Nodes of one kind share one description, and a change to it reaches those that already
 * exist. Many cases depend on the steps before them, since a test often goes on with the tree it
 * has just changed.
 */
#include "config/tree/configurationitem.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/params/paramsmodel.h"
#include "config/table/devicetable.h"
#include "config/tree/commontreemodel.h"
#include "config/tests/treetestsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

using treetest::field;

// The descriptions are declared before the base node, so they are destroyed after the nodes that
// point to them.
struct NodeFixture : ::testing::Test
{
    treetest::Descriptions descriptions;
    ConfigurationItem base;

    ConfigurationItem* add(ConfigurationItem* parent, int kind, const QString& id, int position = -1)
    {
        return treetest::addNode(parent, descriptions.of(kind), id, position);
    }

    static DeviceTable* table(const QStringList& columns)
    {
        return treetest::bareTable(columns);
    }
};

TEST_F(NodeFixture, IdsPathsAndLookups)
{
    ConfigurationItem* plc1 = add(&base, 1, "plc1");
    ConfigurationItem* iface = add(plc1, 3, "eth");
    ConfigurationItem* dev2 = add(iface, 4, "dev2");

    // The number is the kind at which the path stops, and that node is left out. With 0 the path
    // runs from the root and starts with a slash; with 1 it stops below plc1 and gives "eth/dev2"
    // without one.
    struct Case { ConfigurationItem* node; int stop; QString path; } paths[] = {
        {dev2, 0, "/plc1/eth/dev2"}, {dev2, 1, "eth/dev2"}, {dev2, 3, "dev2"},
        {plc1, 0, "/plc1"}, {&base, 0, ""},
    };
    for (const Case& c : paths)
        EXPECT_EQ(c.node->idPath(c.stop), c.path);
    // A table's name is the path of its node, a percent sign and the name of the table's kind,
    // here kind 3.
    EXPECT_EQ(dev2->tableName(3), "/plc1/eth/dev2%table-soft");

    // The text before the first separator is not compared, so "anything" finds the start node
    // itself. A table name behind the percent sign is ignored, and one unknown id on the way gives
    // null.
    struct Find { QString path; ConfigurationItem* found; } finds[] = {
        {"/plc1/eth/dev2", dev2}, {"/plc1/eth/dev2%table-soft", dev2}, {"/plc1", plc1},
        {"anything", &base}, {"", &base}, {"/plc1/nope", nullptr}, {"/plc2/eth", nullptr},
    };
    for (const Find& f : finds)
        EXPECT_EQ(base.findByPath(f.path), f.found) << f.path.toStdString();
    // The first part stands for the node the search starts from, so "x" is passed over although
    // plc1 has another id.
    EXPECT_EQ(plc1->findByPath("x.eth.dev2", "."), dev2);

    // The second argument tells whether the node itself may be the answer.
    EXPECT_EQ(dev2->ancestorOfKind(1, false), plc1);
    EXPECT_EQ(plc1->ancestorOfKind(1, true), plc1);
    EXPECT_EQ(plc1->ancestorOfKind(1, false), nullptr);
    // The number counts steps upwards: 0 is the node, 3 leads over eth and plc1 to the base node,
    // and 4 goes past the root and gives null.
    EXPECT_EQ(dev2->ancestor(0), dev2);
    EXPECT_EQ(dev2->ancestor(3), &base);
    EXPECT_EQ(dev2->ancestor(4), nullptr);
    EXPECT_EQ(dev2->baseNode(), &base);
    EXPECT_EQ(plc1->childById("eth"), iface);
    EXPECT_EQ(plc1->childById("x"), nullptr);

    QList<ConfigurationItem*> all;
    ConfigurationItem::collectDescendants(base.children(), all);
    EXPECT_EQ(all, (QList<ConfigurationItem*>{plc1, iface, dev2}));
    all.clear();
    // The kind limits what is collected, not where the search goes: dev2 is found below two nodes
    // of other kinds.
    ConfigurationItem::collectDescendants(base.children(), all, 4);
    EXPECT_EQ(all, (QList<ConfigurationItem*>{dev2}));
    all.clear();
    // Depth 1 means the given nodes themselves, so depth 2 gives their children and depth 0 gives
    // nothing.
    ConfigurationItem::collectAtDepth(base.children(), all, 2);
    EXPECT_EQ(all, (QList<ConfigurationItem*>{iface}));
    all.clear();
    ConfigurationItem::collectAtDepth(base.children(), all, 0);
    EXPECT_TRUE(all.isEmpty());
    QStringList ids;
    base.collectValues(ids, 4, "id");
    // An unknown field adds nothing to the list, not even an empty text.
    plc1->collectValues(ids, 1, "nofield");
    EXPECT_EQ(ids, QStringList({"dev2"}));
}

TEST_F(NodeFixture, ChildrenInsertMoveRemove)
{
    ConfigurationItem* a = add(&base, 1, "a");
    ConfigurationItem* c = add(&base, 1, "c");
    ConfigurationItem* b = add(&base, 1, "b", 1);
    EXPECT_EQ(base.children(), (QList<ConfigurationItem*>{a, b, c}));
    EXPECT_EQ(c->row(), 2);
    // A node without a parent reports row 0.
    EXPECT_EQ(base.row(), 0);
    // Inserting a listed child again is refused: it would be listed twice.
    EXPECT_FALSE(base.insertChild(b, 0, false));

    // The second number is the place the node has afterwards: a, b, c becomes b, c, a.
    base.moveChild(0, 2);
    EXPECT_EQ(base.children(), (QList<ConfigurationItem*>{b, c, a}));
    // There is no child 7, so the call changes nothing.
    base.moveChild(7, 0);
    EXPECT_EQ(base.childCount(), 3);

    // Moving a node under another parent takes it out of the first.
    EXPECT_TRUE(a->insertChild(c, -1, false));
    EXPECT_EQ(base.children(), (QList<ConfigurationItem*>{b, a}));
    EXPECT_EQ(c->parent(), a);

    // Two children are left. Position 1 with count 2 would end at 3 and is refused, while an empty
    // range just behind the last child is accepted.
    struct Range { int position, count; bool ok; } ranges[] = {{-1, 1, false}, {1, 2, false}, {2, 0, true}};
    for (const Range& r : ranges)
        EXPECT_EQ(base.removeChildren(r.position, r.count, true), r.ok);

    // With false the child is taken out but not deleted, so b has to be deleted by hand below.
    EXPECT_TRUE(base.removeChildren(0, 1, false));
    EXPECT_EQ(base.children(), (QList<ConfigurationItem*>{a}));
    EXPECT_EQ(b->parent(), nullptr);
    delete b;

    // No node goes under itself or its own subtree.
    EXPECT_FALSE(c->insertChild(c, -1, false));
    EXPECT_FALSE(c->insertChild(a, -1, false));
    EXPECT_FALSE(c->insertChild(&base, -1, false));
    // The refused moves must leave c where it was, not half taken out of its old parent.
    EXPECT_EQ(c->parent(), a);

    c->detach();
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(a->childCount(), 0);
    // Detaching a node that has no parent does nothing.
    c->detach();
    delete c;

    add(a, 4, "x");
    add(a, 4, "y");
    a->deleteChildren();
    EXPECT_EQ(a->childCount(), 0);
    // A child deleted directly leaves its parent's list.
    delete add(a, 4, "z");
    EXPECT_EQ(a->childCount(), 0);
}

TEST_F(NodeFixture, InsertExtendsValuesToTheParentsCount)
{
    base.setDescription(&descriptions.of(0));
    // Writing the title, the second column, makes the base node hold two values; that is the count
    // the new child must reach.
    base.setValue("title", "root");
    ConfigurationItem* n = base.createChild();
    EXPECT_TRUE(n->values().isEmpty());
    base.insertChild(n, -1, false);
    EXPECT_EQ(n->values().size(), 2);
    // An index past the held values reads as invalid and cannot be written; the list does not grow
    // on demand.
    EXPECT_FALSE(n->value(5).isValid());
    EXPECT_FALSE(n->setValue(5, 1));
}

TEST_F(NodeFixture, InitialiseNumbersNewIdsAfterTheSiblings)
{
    TableDescription& d = descriptions.of(4);
    d.idTemplate = "dev%1";
    d.titleTemplate = "Device %1";
    // The new number is one above the highest among the siblings, not the first gap: dev1 and dev4
    // give dev5. A text that does not fit the template, such as "pump", does not count.
    struct Case { QStringList siblings; QString id; QString title; } cases[] = {
        {{}, "dev1", "Device 1"},
        {{"dev1", "dev4"}, "dev5", "Device 5"},
        {{"pump"}, "dev1", "Device 1"},
        {{"dev1", "pump"}, "dev2", "Device 2"},
        // Numbers past 32 bits count on; one too large starts again.
        {{"dev2147483647"}, "dev2147483648", "Device 2147483648"},
        {{"dev9223372036854775807"}, "dev1", "Device 1"},
    };
    for (const Case& c : cases) {
        ConfigurationItem parent;
        for (const QString& id : c.siblings) {
            // Titles are numbered from the siblings' titles, so these get matching ones: "dev4" is
            // given "Device 4".
            ConfigurationItem* s = add(&parent, 4, id);
            s->setValue("title", id == "pump" ? "Pump" : "Device " + id.mid(3));
        }
        ConfigurationItem* n = parent.createChild();
        n->setDescription(&d);
        // The last argument true asks for a new id and title; the other tests mostly pass false
        // and keep what they set.
        parent.insertChild(n, -1, true);
        EXPECT_EQ(n->id(), c.id) << c.siblings.join(',').toStdString();
        EXPECT_EQ(n->title(), c.title);
    }
    // A template without a place for the number is used as it stands, so both siblings end up with
    // the same id. Ids are therefore not sure to be unique.
    d.idTemplate = "fixed";
    d.titleTemplate = "Fixed";
    ConfigurationItem parent;
    for (int i = 0; i < 2; ++i) {
        ConfigurationItem* n = parent.createChild();
        n->setDescription(&d);
        parent.insertChild(n, -1, true);
        EXPECT_EQ(n->id(), "fixed");
    }
}

TEST_F(NodeFixture, ValuesByNameAndImport)
{
    TableDescription& d = descriptions.of(4);
    // A column whose name starts with an underscore is passed over by the import, even though the
    // document has a value for it.
    d.appendColumn(field("_hidden"));
    ConfigurationItem* n = add(&base, 4, "n");
    DataTree doc;
    doc["title"] = DataTree("T");
    doc["_hidden"] = DataTree("no");
    doc["extra"] = DataTree(5);
    doc["ignored"] = DataTree(6);
    // With false, names that have no column are dropped, so "extra" cannot be read afterwards.
    n->importValues(doc, false);
    EXPECT_EQ(n->title(), "T");
    EXPECT_FALSE(n->value("_hidden").isValid());
    EXPECT_FALSE(n->value("extra").isValid());
    DataTree more;
    more["extra"] = DataTree(5);
    // With true, the same unknown name is taken in and can be read back.
    n->importValues(more, true);
    EXPECT_EQ(n->value("extra").toInt(), 5);
    // Writing to an unknown name returns true but stores nothing, so the result does not prove
    // that a value was kept. Writing to an index out of range returns false.
    EXPECT_TRUE(n->setValue("nofield", 1));
    EXPECT_FALSE(n->value("nofield").isValid());
}

TEST_F(NodeFixture, NodeWithoutDescriptionOrModel)
{
    ConfigurationItem* n = base.createChild();
    // A new id and title are asked for although there is no description to take templates from;
    // the id simply stays empty.
    base.insertChild(n, -1, true);
    EXPECT_EQ(n->nodeKind(), 0);
    EXPECT_FALSE(n->value("id").isValid());
    EXPECT_TRUE(n->id().isEmpty());
    EXPECT_FALSE(n->hasVariableTables());
    EXPECT_FALSE(n->hasSlaveTables());
    EXPECT_FALSE(n->isEditable(0));
    EXPECT_TRUE(n->canAddChild());
    // None of these calls has a description or a tree model to work with. They must do without,
    // and no parameter model comes into being.
    n->setEnabled(false);
    n->setModified(true);
    n->setErrors({"x"});
    n->prepareParams(DataTree());
    EXPECT_EQ(n->paramsModel(), nullptr);
    EXPECT_EQ(n->namedObject("x"), nullptr);
    EXPECT_EQ(n->ancestorOfKind(1, true), nullptr);
    EXPECT_EQ(n->model(), nullptr);
    EXPECT_FALSE(n->dump().isEmpty());
}

TEST_F(NodeFixture, EnabledCascade)
{
    ConfigurationItem* plc = add(&base, 1, "plc");
    ConfigurationItem* dev = add(plc, 4, "dev");
    ConfigurationItem* iface = add(plc, 3, "eth");
    ConfigurationItem* dev2 = add(iface, 4, "dev2");
    // Switching a controller off does not disable the device below it, while switching an
    // interface off does.
    plc->setEnabled(false);
    EXPECT_FALSE(plc->isEnabled());
    EXPECT_TRUE(dev->isEnabled());
    iface->setEnabled(false);
    EXPECT_FALSE(dev2->isEnabled());
    // plc is switched off at this point and still counts as enabled, since the argument leaves its
    // own switch out.
    EXPECT_TRUE(plc->isEnabled(true));
    // The base node's switch counts for the top level only.
    plc->setEnabled(true);
    base.setEnabled(false);
    EXPECT_FALSE(plc->isEnabled());
    EXPECT_TRUE(dev->isEnabled());
}

TEST_F(NodeFixture, VariableAndSlaveTables)
{
    TableDescription& device = descriptions.of(4);
    ConfigurationItem* dev = add(&base, 4, "dev");
    ConfigurationItem* soft = add(dev, 5, "soft");
    ConfigurationItem* varDev = add(&base, 6, "var");
    ConfigurationItem* iface = add(&base, 3, "eth");
    EXPECT_FALSE(dev->hasVariableTables());
    // Nothing is set on soft itself: it answers from the description of dev, the device above it,
    // and so follows this change.
    device.tableKinds = {3};
    EXPECT_TRUE(dev->hasVariableTables());
    EXPECT_TRUE(soft->hasVariableTables());
    EXPECT_FALSE(dev->hasSlaveTables());
    device.tableKinds = {1};
    EXPECT_TRUE(soft->hasSlaveTables());
    // varDev has variable tables by its kind alone; no table kinds were set for it.
    EXPECT_TRUE(varDev->hasVariableTables());
    EXPECT_FALSE(iface->hasVariableTables());
}

TEST_F(NodeFixture, TablesByReferenceWithTemplateFallback)
{
    ConfigurationItem* plc1 = add(&base, 1, "plc1");
    ConfigurationItem* dev2 = add(plc1, 4, "dev2");
    ConfigurationItem* tmpl = add(&base, 4, "tmpl");
    DeviceTable* soft = table({"name", "type"});
    DeviceTable* master = table({"name"});
    dev2->setTableModel(3, soft->model());
    tmpl->setTableModel(0, master->model());

    // Starts at a number that no case expects, so the checks show that it is written each time,
    // with -1 when no table is found.
    int kind = 7;
    EXPECT_EQ(base.findTable("/plc1/dev2%table-soft", &kind), soft);
    EXPECT_EQ(kind, 3);
    // A path without a table name asks for kind 0, the master table. dev2 has none of its own, so
    // this fails until a template is set.
    EXPECT_EQ(base.findTable("/plc1/dev2", &kind), nullptr);
    EXPECT_EQ(kind, -1);
    dev2->setTemplateItem(tmpl);
    EXPECT_EQ(base.findTable("/plc1/dev2", &kind), master);
    EXPECT_EQ(kind, 0);
    // With false the template is left out, and dev2 has no master table itself.
    EXPECT_EQ(dev2->table(0, false), nullptr);
    // An unknown table name gives null and does not fall back to the master table.
    EXPECT_EQ(base.findTable("/plc1/dev2%no-such-kind", &kind), nullptr);
    EXPECT_EQ(base.findDeviceTable("/plc9/dev2"), nullptr);

    // Renaming a node renames its tables.
    dev2->setValue("id", "dev3");
    EXPECT_EQ(soft->id(), "/plc1/dev3%table-soft");
    dev2->setValue("title", "Pump");
    EXPECT_EQ(soft->title(), "Pump");
    // The template's master table was reachable through dev2 but is not listed among its own
    // tables.
    EXPECT_EQ(dev2->tables().keys(), QList<int>({3}));
}

TEST_F(NodeFixture, ColumnTextsAndTypes)
{
    ConfigurationItem* dev = add(&base, 4, "dev");
    DeviceTable* master = table({"name", "type"});
    DeviceTable* soft = table({"name"});
    dev->setTableModel(0, master->model());
    dev->setTableModel(3, soft->model());
    // The text "a" comes twice with different types, which shows that lists keep repeats and that
    // a map has to choose.
    const QList<QPair<QString, QString>> rows{{"a", "INT"}, {"b", "REAL"}, {"a", "BOOL"}};
    for (const auto& r : rows) {
        DeviceTableRowPtr row = master->insertRow();
        row->setValue("name", DataTree(r.first));
        row->setResolvedTypeName(r.second);
    }
    soft->insertRow()->setValue("name", DataTree("s"));
    // Filter 1 hides the row "b". Reading with filter 0 still gives it, and soft, which has no
    // such filter, keeps its row in both cases.
    master->setFilter(1, [](DeviceTableRow& row) { return row.valueVariant("name").toString() != "b"; });

    EXPECT_EQ(dev->columnTexts({0}, "name", 0), QStringList({"a", "b", "a"}));
    EXPECT_EQ(dev->columnTexts({0}, "name", 1), QStringList({"a", "a"}));
    QStringList both = dev->columnTexts({0, 3}, "name", 0);
    // Sorted so that the check does not depend on which table is read first.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, QStringList({"a", "a", "b", "s"}));
    EXPECT_TRUE(dev->columnTexts({5}, "name", 0).isEmpty());

    const QMap<QString, QString> types = dev->typesByColumnText({0, 3}, "name", 1);
    // The later row wins: "a" is first INT, then BOOL.
    EXPECT_EQ(types.value("a"), "BOOL");
    EXPECT_FALSE(types.contains("b"));
    EXPECT_TRUE(types.contains("s"));
    // An unknown column gives an empty map, not an entry under an empty text.
    EXPECT_TRUE(dev->typesByColumnText({0}, "type2", 0).isEmpty());

    // With false the rows go but both tables stay with the node; with true the tables go as well.
    dev->clearTables(false);
    EXPECT_EQ(master->rowCount(), 0);
    EXPECT_EQ(dev->tables().size(), 2);
    dev->clearTables(true);
    EXPECT_TRUE(dev->tables().isEmpty());
}

TEST_F(NodeFixture, TemplateLinksFollowChanges)
{
    ConfigurationItem* t1 = add(&base, 4, "t1");
    ConfigurationItem* t2 = add(&base, 4, "t2");
    ConfigurationItem* user = add(&base, 4, "user");
    user->setTemplateItem(t1);
    EXPECT_EQ(t1->dependents(), QSet<ConfigurationItem*>({user}));
    // The flag serves as a marker: setting the same template again leaves it alone, and a
    // different template clears it.
    user->setTypesRefreshed(true);
    user->setTemplateItem(t1);
    EXPECT_TRUE(user->typesRefreshed());
    user->setTemplateItem(t2);
    // Types worked out from the old template no longer hold, and the node must leave the old
    // template's dependents as it joins the new one's.
    EXPECT_FALSE(user->typesRefreshed());
    EXPECT_TRUE(t1->dependents().isEmpty());
    EXPECT_EQ(t2->dependents(), QSet<ConfigurationItem*>({user}));
    // Deleting the old template must not reach the node that moved on.
    delete t1;
    EXPECT_EQ(user->templateItem(), t2);
    user->setTemplateItem(nullptr);
    EXPECT_TRUE(t2->dependents().isEmpty());
}

TEST_F(NodeFixture, DestructionInBothOrders)
{
    // Template and user point to each other, so whichever is deleted first has to clear the link
    // held by the other.
    for (bool templateFirst : {true, false}) {
        SCOPED_TRACE(templateFirst);
        ConfigurationItem* tmpl = add(&base, 4, "tmpl");
        ConfigurationItem* user = add(&base, 4, "user");
        ConfigurationItem* child = add(user, 4, "child");
        child->setTemplateItem(tmpl);
        user->setTemplateItem(tmpl);
        tmpl->setTableModel(0, table({"name"})->model());
        if (templateFirst) {
            delete tmpl;
            EXPECT_EQ(user->templateItem(), nullptr);
            EXPECT_EQ(child->templateItem(), nullptr);
            // The table came from the template alone, so the lookup must now find nothing instead
            // of reaching into the deleted node.
            EXPECT_EQ(user->table(0, true), nullptr);
            delete user;
        } else {
            delete user; // with its child
            // Deleting user also deletes child, and both have to leave the template's set.
            EXPECT_TRUE(tmpl->dependents().isEmpty());
            delete tmpl;
        }
        EXPECT_EQ(base.childCount(), 0);
    }
    // A template inside its user's subtree and the reverse.
    ConfigurationItem* outer = add(&base, 4, "outer");
    ConfigurationItem* inner = add(outer, 4, "inner");
    // Here the template is deleted in the middle of its user's destruction, and in the second pair
    // the user in the middle of its template's. Links must be cleared without touching a node that
    // is already gone.
    outer->setTemplateItem(inner);
    ConfigurationItem* outer2 = add(&base, 4, "outer2");
    ConfigurationItem* inner2 = add(outer2, 4, "inner2");
    inner2->setTemplateItem(outer2);
    base.deleteChildren();
}

TEST_F(NodeFixture, ParametersFromDocumentAndTemplate)
{
    TableDescription params;
    params.appendColumn(field("ip", "0.0.0.0"));
    params.appendColumn(field("port", 1));
    TableDescription& d = descriptions.of(4);
    d.parameterDescription = &params;
    // The interface gets the same parameters, so that the copy to the parent node can be seen
    // further down.
    descriptions.of(3).parameterDescription = &params;
    ConfigurationItem* iface = add(&base, 3, "eth");
    ConfigurationItem* tmpl = add(&base, 4, "tmpl");
    ConfigurationItem* user = add(iface, 4, "user");

    DataTree doc;
    // The value lies in a group named "net", but it is read back by its field name alone.
    doc["params"]["net"]["ip"] = DataTree("10.0.0.5");
    tmpl->prepareParams(doc);
    ParamsModel* model = tmpl->paramsModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->value("ip").toString(), "10.0.0.5");
    tmpl->prepareParams(doc);
    EXPECT_EQ(tmpl->paramsModel(), model); // loaded again into the same model

    user->paramsModel()->setValue("port", 9);
    user->copyParamsFromTemplate(true); // no template yet: nothing happens
    EXPECT_EQ(user->paramsModel()->value("port").toInt(), 9);
    user->setTemplateItem(tmpl);
    // The copy replaces local edits as well: port goes from 9 back to the template's 1. With false
    // the interface above is not touched.
    user->copyParamsFromTemplate(false);
    EXPECT_EQ(user->paramsModel()->value("ip").toString(), "10.0.0.5");
    EXPECT_EQ(user->paramsModel()->value("port").toInt(), 1);
    EXPECT_EQ(iface->paramsModel()->value("ip").toString(), "0.0.0.0");
    // With true the interface above user receives the template's values too.
    user->copyParamsFromTemplate(true);
    EXPECT_EQ(iface->paramsModel()->value("ip").toString(), "10.0.0.5");

    QSignalSpy spy(model, SIGNAL(dependentDataChanged(ConfigurationItem*)));
    model->setValue("port", 3);
    ASSERT_EQ(spy.count(), 1);
    // The parameter model names the node it belongs to; finding the controller above is left to
    // the tree model.
    EXPECT_EQ(spy[0][0].value<ConfigurationItem*>(), tmpl);
}

TEST_F(NodeFixture, SwitchingRefreshesTheSubtreesTables)
{
    ConfigurationItem* iface = add(&base, 3, "eth");
    ConfigurationItem* dev = add(iface, 4, "dev");
    dev->setValue("title", "Pump");
    DeviceTable* master = table({"name"});
    dev->setTableModel(0, master->model());
    master->insertRow()->setValue("name", DataTree("x"));
    dev->setTableModel(12, table({"name"})->model()); // parameter tables are not renamed
    // Switching the interface runs through its subtree and gives the device's table its id and
    // title again; the row in it must survive.
    iface->setEnabled(false);
    EXPECT_EQ(master->id(), "/eth/dev%table-master");
    EXPECT_EQ(master->title(), "Pump");
    EXPECT_TRUE(dev->table(12)->id().isEmpty());
    EXPECT_EQ(master->rowCount(), 1);
}

TEST_F(NodeFixture, NamedObjectsComeFromTheFactoryAndDieWithTheNode)
{
    CommonTreeModel model(nullptr);
    int made = 0;
    model.setFactory("helper", [&made](ConfigurationItem*) { ++made; return new QObject(); });
    // A name can be registered with an empty factory; asking for it gives null, just like a name
    // that was never registered.
    model.setFactory("empty", CommonTreeModel::Factory());
    ConfigurationItem* n = add(model.baseItem(), 4, "n");
    QPointer<QObject> helper = n->namedObject("helper");
    ASSERT_FALSE(helper.isNull());
    // The object is made on the first request and kept, so the second request gives the same one
    // and the counter stays at 1.
    EXPECT_EQ(n->namedObject("helper"), helper.data());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(n->namedObject("empty"), nullptr);
    EXPECT_EQ(n->namedObject("none"), nullptr);
    model.baseItem()->deleteChildren();
    // QPointer turns null when its object is destroyed, so this shows that the helper went with
    // its node.
    EXPECT_TRUE(helper.isNull());
}

} // namespace
