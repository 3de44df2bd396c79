// Cell option lists by their source, row types, and the checks that need
// the owning node's other tables.

#include "validation_support.h"

#include "config/description/parametertypes.h"
#include "config/model/devicetablerole.h"
#include "config/params/fieldmetatypes.h"
#include "config/tree/commontreemodel.h"

#include <gtest/gtest.h>

using namespace validationtest;

namespace {

// Keeps the order of the options, so a comparison with a string list checks their order as well as
// their texts.
QStringList titles(const FieldOptions& options)
{
    QStringList result;
    for (const SelectOption& o : options.options)
        result << o.title;
    return result;
}

// Only the option source is set. The column id plays no part in it, so a test can put any source
// under the column name it needs.
TreeItemConfigField sourced(const QString& id, const QString& source)
{
    TreeItemConfigField f = field(id);
    f.options.autocomplete = source;
    return f;
}

// The type column of a table whose types come from the type list.
void addTypeListColumn(TableDescription& description)
{
    TreeItemConfigField type = sourced("type", "type_list");
    // The type column is marked twice, by this switch on the field's options and by its name in
    // the description. The row type tests set both.
    type.options.typeColumn = true;
    description.appendColumn(type);
    description.typeColumn = "type";
}

// A table of a node, with the given columns and rows of texts.
DeviceTable* nodeTable(const QStringList& columns, const QList<QStringList>& rows)
{
    DeviceTable* table = treetest::bareTable(columns);
    table->setKeyColumns({"name"});
    for (const QStringList& cells : rows) {
        DeviceTableRowPtr row = table->insertRow(-1);
        // Runs over the given cells, not over the columns, so a short row such as {"VPoint"} in a
        // table of six columns fills the first and leaves the other five unset. A row must not
        // hold more cells than the table has columns.
        for (int c = 0; c < cells.size(); ++c)
            row->setValue(c, DataTree(cells[c]));
    }
    return table;
}

// A controller with two devices and the global node: dev1 holds master,
// slave and soft tags, dev2 none.
class OwnerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Node names make up the device ids that rows use later: dev1 below plc is reached as
        // "/plc/dev1".
        plc = treetest::addNode(&base, descriptions.of(1), "plc");
        dev1 = treetest::addNode(plc, descriptions.of(4), "dev1");
        dev2 = treetest::addNode(plc, descriptions.of(4), "dev2");
        global = treetest::addNode(&base, descriptions.of(8), "global");

        // m_off is the one master tag switched off. It tells the two tag sources apart: master_ids
        // still lists it, tags_master leaves it out.
        DeviceTable* master = nodeTable({"name", "_use"}, {{"m_in", "true"}, {"m_out", "true"}, {"m_off", "false"}});
        // Access codes and types as the type refresh of the tag tables leaves them.
        const QList<QPair<int, QString>> types{{1, "int16"}, {2, "float32"}, {1, "int16"}};
        // No type refresh runs on these tables, so code and type name are set by hand, row by row
        // in the order of the names above: m_in gets 1 and int16, m_out 2 and float32, m_off 1 and
        // int16.
        for (int r = 0; r < types.size(); ++r) {
            master->rowAt(r)->setTypeCode(types[r].first);
            master->rowAt(r)->setResolvedTypeName(types[r].second);
        }
        dev1->setTableModel(0, master->model());
        // This table has no _use column at all, and its tag still has to be offered: a missing
        // switch does not count as switched off.
        DeviceTable* slave = nodeTable({"name"}, {{"s_in"}});
        slave->rowAt(0)->setTypeCode(1);
        slave->rowAt(0)->setResolvedTypeName("bool");
        dev1->setTableModel(2, slave->model());
        // Soft tags count whatever their use switch says.
        DeviceTable* soft = nodeTable({"name", "_use"}, {{"v_calc", "false"}});
        soft->rowAt(0)->setTypeCode(1);
        soft->rowAt(0)->setResolvedTypeName("int16");
        dev1->setTableModel(3, soft->model());

        // The two names differ in case on purpose of the message test, which writes them as
        // "units" and "STATES" and expects both to be found.
        global->setTableModel(10, nodeTable({"dict_id"}, {{"Units"}, {"states"}})->model());
        // One user-defined type for the whole tree.
        global->setTableModel(8, nodeTable({"class_name", "comment", "use_struct", "field_name", "field_type", "array_size"},
                                           {{"VPoint"}, {"", "", "", "x", "float64"}, {"", "", "", "y", "int16", "2"}})
                                     ->model());
    }

    treetest::Descriptions descriptions;
    ConfigurationItem base;
    ConfigurationItem* plc = nullptr;
    ConfigurationItem* dev1 = nullptr;
    ConfigurationItem* dev2 = nullptr;
    ConfigurationItem* global = nullptr;
};

TEST(CellOptions, FieldsWithoutSourceOfferTheirOwnOptions)
{
    ModelFixture fx;
    TreeItemConfigField mode = field("mode");
    // The second argument is the stored value: a cell holding "1" shows "on". The list offered is
    // the same whatever the row holds.
    mode.options.options = {option("off", 0), option("on", 1)};
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(mode);
    fx.bind();
    fx.addRow({{"name", "a"}, {"mode", "1"}});
    EXPECT_EQ(titles(fx.model->cellOptions(mode, 0)), QStringList({"off", "on"}));
    // The same through the role the editors ask.
    const FieldOptions viaRole = fx.model->index(0, 1).data(DeviceTableRole::cellOptions).value<FieldOptions>();
    EXPECT_EQ(titles(viaRole), QStringList({"off", "on"}));
    // Sources that need an owner leave the options alone without one.
    TreeItemConfigField masters = sourced("master_id", "master_ids");
    // fx.bind() above gave no owner, so there are no tags to list. The field's own option must
    // come back untouched, not be replaced by an empty list.
    masters.options.options = {option("kept", 0)};
    EXPECT_EQ(titles(fx.model->cellOptions(masters, -1)), QStringList({"kept"}));
}

TEST(CellOptions, TypeListOffersTheParameterTypesWithTheirTypes)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    fx.bind();
    // Row -1 asks for the options without any row, as the type list does not depend on one. With
    // no owner there are no user types, so just the built-in ones appear.
    const FieldOptions options = fx.model->cellOptions(sourced("type", "type_list"), -1);
    EXPECT_EQ(titles(options), parameterTypeNames());
    // The built-in types take positions 0 to 11. The tests with an owner rely on this count, since
    // the first user type then lands on 12.
    ASSERT_EQ(options.options.size(), 12);
    EXPECT_EQ(options.typeOf(11), "string");
    // The stored value of an entry equals its position, here checked for entry 3. That is why rows
    // in the later tests can give their type as "9" or "12".
    EXPECT_EQ(options.options.at(3).value.toInt(), 3);
    EXPECT_EQ(options.titleIndex.value("float32"), 9);
}

TEST_F(OwnerFixture, MasterIdsListTheOwnersTagNames)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(sourced("master_id", "master_ids"));
    fx.bind(dev1);
    QStringList offered = titles(fx.model->cellOptions(fx.description.column(1), -1));
    ASSERT_FALSE(offered.isEmpty());
    // The list opens with an empty entry, so that a reference can be cleared. It is taken off
    // before sorting, which leaves the five tag names alone.
    EXPECT_EQ(offered.takeFirst(), "");
    // Sorted here because the test fixes which names are offered, not the order in which the
    // owner's tables supply them.
    std::sort(offered.begin(), offered.end());
    // Names come from the master, slave and soft tables together, and the _use switch is ignored:
    // m_off and v_calc are both listed.
    EXPECT_EQ(offered, QStringList({"m_in", "m_off", "m_out", "s_in", "v_calc"}));
}

TEST_F(OwnerFixture, TagsMasterListsTheBoundDevicesTagsByAccessAndType)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(field("device_id"));
    fx.description.appendColumn(field("type_selector"));
    fx.description.appendColumn(field("rw_mode"));
    fx.description.appendColumn(sourced("tag_id", "tags_master"));
    // The owner is dev2, which has no tags of its own. Whatever is offered beyond the two fixed
    // entries must therefore come from the device that the row names.
    fx.bind(dev2);
    fx.addRow({{"name", "all"}, {"device_id", "/plc/dev1"}});
    fx.addRow({{"name", "read"}, {"device_id", "/plc/dev1"}, {"rw_mode", "1"}});
    fx.addRow({{"name", "readint"}, {"device_id", "/plc/dev1"}, {"rw_mode", "1"}, {"type_selector", "int16"}});
    fx.addRow({{"name", "nodevice"}, {"device_id", "/plc/dev9"}});
    fx.addRow({{"name", "nomode"}, {"device_id", "/plc/dev1"}, {"rw_mode", "any"}, {"type_selector", "float32"}});

    const TreeItemConfigField& tag = fx.description.column(4);
    // Without a row there is no device to look up, so the empty entry and _RESERVED are all that
    // remain. These two lead every list below as well.
    EXPECT_EQ(titles(fx.model->cellOptions(tag, -1)), QStringList({"", "_RESERVED"}));
    // Row 0 sets neither access nor type, so all tags in use pass: m_off drops out through its
    // false _use, s_in has no such switch, and v_calc is a soft tag, for which the switch does not
    // count.
    EXPECT_EQ(titles(fx.model->cellOptions(tag, 0)), QStringList({"", "_RESERVED", "m_in", "m_out", "s_in", "v_calc"}));
    // Access mode 1 keeps the tags with type code 1 and drops m_out, whose code is 2.
    EXPECT_EQ(titles(fx.model->cellOptions(tag, 1)), QStringList({"", "_RESERVED", "m_in", "s_in", "v_calc"}));
    // The type is an additional condition on top of the access mode: s_in has code 1 but is a
    // bool, so int16 leaves m_in and v_calc.
    EXPECT_EQ(titles(fx.model->cellOptions(tag, 2)), QStringList({"", "_RESERVED", "m_in", "v_calc"}));
    // An unknown device is no error here. It gives the same short list as no row at all.
    EXPECT_EQ(titles(fx.model->cellOptions(tag, 3)), QStringList({"", "_RESERVED"}));
    // "any" is not a number and so does not restrict access: m_out with code 2 is offered, and
    // float32 alone shuts out the others.
    EXPECT_EQ(titles(fx.model->cellOptions(tag, 4)), QStringList({"", "_RESERVED", "m_out"}));
}

TEST(CellOptions, DeviceMasterListsTheControllersDevicesWithTagTables)
{
    treetest::Descriptions descriptions;
    CommonTreeModel tree(nullptr);
    ConfigurationItem* plc = treetest::addNode(tree.baseItem(), descriptions.of(1), "plc");
    ConfigurationItem* other = treetest::addNode(tree.baseItem(), descriptions.of(1), "other");
    ConfigurationItem* dev1 = treetest::addNode(plc, descriptions.of(4), "dev1");
    ConfigurationItem* dev2 = treetest::addNode(plc, descriptions.of(4), "dev2");
    ConfigurationItem* bare = treetest::addNode(plc, descriptions.of(4), "bare");
    ConfigurationItem* far = treetest::addNode(other, descriptions.of(4), "far");
    // The tables are empty: a device counts because it has a tag table, not because there are tags
    // in it.
    for (ConfigurationItem* node : {dev1, far})
        node->setTableModel(0, nodeTable({"name"}, {})->model());
    // dev2 has a soft table and no master table, which is enough to be listed.
    dev2->setTableModel(3, nodeTable({"name"}, {})->model());

    // Two views of one controller: dev1 must not be offered itself, while bare, having no tag
    // table, sees both others. Neither sees far, which hangs below another controller, and bare
    // itself is never listed.
    for (ConfigurationItem* owner : {dev1, bare}) {
        ModelFixture fx;
        fx.description.appendColumn(field("name"));
        fx.description.appendColumn(sourced("device", "device_master"));
        fx.bind(owner);
        const QStringList expected = owner == dev1 ? QStringList({"/plc/dev2"}) : QStringList({"/plc/dev1", "/plc/dev2"});
        EXPECT_EQ(titles(fx.model->cellOptions(fx.description.column(1), -1)), expected);
    }

    // Without a controller above it the whole tree counts.
    ConfigurationItem* loose = treetest::addNode(tree.baseItem(), descriptions.of(4), "loose");
    ModelFixture fx;
    fx.description.appendColumn(sourced("device", "device_master"));
    fx.bind(loose);
    // Devices come in tree order, those of plc before those of other. The nodes bare and loose are
    // left out for want of a tag table.
    EXPECT_EQ(titles(fx.model->cellOptions(fx.description.column(0), -1)),
              QStringList({"/plc/dev1", "/plc/dev2", "/other/far"}));
}

TEST_F(OwnerFixture, TypeListAddsTheUserTypesInScope)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    fx.bind(dev1);
    const FieldOptions options = fx.model->cellOptions(sourced("type", "type_list"), -1);
    // User types follow the built-in ones, so adding one does not shift the stored values of the
    // types before it.
    EXPECT_EQ(titles(options), parameterTypeNames() + QStringList({"VPoint"}));
    EXPECT_EQ(options.typeOf(12), "VPoint");
    EXPECT_EQ(options.extraDocument.keys(), QStringList({"VPoint"}));
    // The members of VPoint as paths: x is a single value, while y has an array size of 2 and
    // becomes one entry for each element, counted from 0.
    EXPECT_EQ(options.extraDocument.value("VPoint").keys(), QStringList({"/x", "/y[0]", "/y[1]"}));
}

TEST_F(OwnerFixture, RowsOfUserTypesExpandIntoTheirMembers)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    addTypeListColumn(fx.description);
    fx.bind(dev1);
    // 12 is the position of VPoint right behind the twelve built-in types, and 9 is float32.
    DeviceTableRowPtr point = fx.addRow({{"name", "p"}, {"type", "12"}});
    DeviceTableRowPtr number = fx.addRow({{"name", "n"}, {"type", "9"}});
    // An empty row pointer asks for a refresh of the whole table, which is why both rows can be
    // checked after one call.
    fx.model->refreshTypes(DeviceTableRowPtr());
    EXPECT_EQ(point->typeName(), "VPoint");
    EXPECT_EQ(point->expansion().keys(), QStringList({"/x", "/y[0]", "/y[1]"}));
    // Each array element carries the type of its field, so y[1] is int16 just as y is declared.
    EXPECT_EQ(point->typeOf("/y[1]"), "int16");
    EXPECT_EQ(number->resolvedTypeName(), "float32");
    // A simple type has no members, so the row gets a type name but an empty expansion.
    EXPECT_TRUE(number->expansion().isEmpty());
}

TEST_F(OwnerFixture, MessagesMayNameTheMembersOfTheirContextType)
{
    ModelFixture fx;
    // Kind 5 marks the table as one of messages. The placeholder tests set it together with
    // checkMessageFormat on the text column.
    fx.description.modelKind = 5;
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(field("context"));
    fx.description.appendColumn(field("context_type"));
    addTypeListColumn(fx.description);
    TreeItemConfigField text = field("text");
    text.checkMessageFormat = true;
    fx.description.appendColumn(text);
    fx.bind(dev1);
    // Three things pass in one text: the member name is matched without regard to case (X for x),
    // an array element may be followed by a dictionary, and {device} needs no member.
    fx.addRow({{"name", "a"}, {"context_type", "VPoint"}, {"text", "{context.X} {context.y[1]:states} {device}"}});
    fx.addRow({{"name", "b"}, {"context_type", "VPoint"}, {"text", "{context.z}"}});
    // The master's type (a simple one) wins over the row's own context type.
    fx.addRow({{"name", "c"}, {"context", "m_in"}, {"context_type", "VPoint"}, {"text", "{context.x}"}});
    // A type with members is named through its members; a simple one whole.
    fx.addRow({{"name", "d"}, {"context_type", "VPoint"}, {"text", "{Context}"}});
    fx.addRow({{"name", "e"}, {"context", "m_in"}, {"text", "{context}"}});

    QList<QSet<QString>> keys;
    QList<Notification> notes;
    // The table maps are passed empty, so the member names and the type of m_in can come only from
    // the tables of the owner and the global node.
    EXPECT_FALSE(fx.model->reValidate(keys, notes, "node", {}, {}, {}));
    // One report for each bad row, in row order, with the placeholder in lower case: row d wrote
    // {Context}. The part after the last bar is empty, as these reports name no column.
    EXPECT_EQ(noteTexts(notes), QStringList({"b|Invalid variable: context.z|", "c|Invalid variable: context.x|",
                                             "d|Invalid variable: context|"}));
    EXPECT_EQ(fx.flags(0, "text"), 0);
    EXPECT_EQ(fx.flags(1, "text"), 2);
    EXPECT_EQ(fx.flags(3, "text"), 2);
    // Row e has no context type of its own. It takes int16 from m_in, a simple type, and may
    // therefore use the whole {context}.
    EXPECT_EQ(fx.flags(4, "text"), 0);
}

TEST_F(OwnerFixture, MasterIdsMustNameAUsedTag)
{
    ModelFixture fx;
    fx.description.appendColumn(field("_use"));
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(sourced("master_id", "master_ids"));
    fx.bind(dev1);
    fx.addRow({{"_use", "true"}, {"name", "a"}, {"master_id", "m_in"}});
    fx.addRow({{"_use", "true"}, {"name", "b"}, {"master_id", "gone"}});
    // The same dangling reference as in row b, but the row is switched off, so its reference is
    // not checked.
    fx.addRow({{"_use", "false"}, {"name", "c"}, {"master_id", "gone"}});
    // An empty reference is not a finding: naming a master is optional.
    fx.addRow({{"_use", "true"}, {"name", "d"}});

    QList<QSet<QString>> keys;
    QList<Notification> notes;
    EXPECT_FALSE(fx.model->reValidate(keys, notes, "node", {}, {}, {}));
    // Unlike the message findings, this report carries the id of the column at fault.
    EXPECT_EQ(noteTexts(notes), QStringList({"b|Unexistent value|master_id"}));
    EXPECT_EQ(fx.flags(1, "master_id"), 2);
    EXPECT_EQ(fx.flags(2, "master_id"), 0);
}

TEST_F(OwnerFixture, MessagesMayUseTheGlobalDictionaries)
{
    ModelFixture fx;
    fx.description.modelKind = 5;
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(field("context"));
    TreeItemConfigField text = field("text");
    text.checkMessageFormat = true;
    fx.description.appendColumn(text);
    fx.bind(dev1);
    // Both dictionaries exist, written "Units" and "states" in the global table: names are
    // compared without regard to case.
    fx.addRow({{"name", "a"}, {"context", "m_in"}, {"text", "{context:units} {device:STATES}"}});
    fx.addRow({{"name", "b"}, {"context", "m_in"}, {"text", "{context:colours}"}});

    QList<QSet<QString>> keys;
    QList<Notification> notes;
    EXPECT_FALSE(fx.model->reValidate(keys, notes, "node", {}, {}, {}));
    // The variable context itself is valid in row b, so the unknown dictionary is the single
    // finding.
    EXPECT_EQ(noteTexts(notes), QStringList({"b|Invalid dictionary: colours|"}));
}

TEST(RowTypes, TypeAccessAndForcedTypeOfEveryRow)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    TreeItemConfigField type = field("type");
    // The fourth argument is the type name an option stands for. Rows store the option's value, so
    // "1" means Real and resolves to float32.
    type.options.options = {option("Int", 0, -1, "int16"), option("Real", 1, -1, "float32")};
    type.options.typeColumn = true;
    fx.description.appendColumn(type);
    TreeItemConfigField access = field("rw");
    // Here the last argument is the access code, which the refresh copies to the row: a cell "1"
    // picks RW and gives code 2, "0" picks R and gives 1. The option without a code gives 0.
    access.options.options = {option("R", 0, -1, QString(), 1), option("RW", 1, -1, QString(), 2),
                              option("none", 2)};
    access.options.accessColumn = true;
    fx.description.appendColumn(access);
    TreeItemConfigField forced = field("force_type");
    forced.options.selectValue = true;
    fx.description.appendColumn(forced);
    fx.description.typeColumn = "type";
    fx.description.accessColumn = "rw";
    fx.bind();

    DeviceTableRowPtr a = fx.addRow({{"name", "a"}, {"type", "1"}, {"rw", "1"}});
    DeviceTableRowPtr b = fx.addRow({{"name", "b"}, {"type", "0"}, {"rw", "2"}, {"force_type", "uint8"}});
    // "-" in the force_type column stands for no forced type, so the type column decides.
    DeviceTableRowPtr c = fx.addRow({{"name", "c"}, {"type", "0"}, {"rw", "0"}, {"force_type", "-"}});

    // A row with a template takes the template's members and type.
    DeviceTable templates;
    templates.setColumns({"name"});
    DeviceTableRowPtr source = templates.insertRow(-1);
    DataTree members;
    members["/x"] = DataTree("bool");
    source->setExpansion(members);
    source->setTypeCode(2);
    DeviceTableRowPtr d = fx.addRow({{"name", "d"}, {"type", "1"}});
    // The row starts with a code of its own so that the checks below can tell it from the
    // template's: ownTypeCode ends at -1, while typeCode reads 2 from the template.
    d->setTypeCode(1);
    d->setTemplateRow(source);

    fx.model->refreshTypes(DeviceTableRowPtr());
    EXPECT_EQ(a->typeName(), "float32");
    EXPECT_EQ(a->resolvedTypeName(), "float32");
    EXPECT_EQ(a->ownTypeCode(), 2);
    EXPECT_EQ(b->typeName(), "int16");
    // A forced type changes the resolved name only. typeName keeps int16, the type the column
    // chose.
    EXPECT_EQ(b->resolvedTypeName(), "uint8");
    EXPECT_EQ(b->ownTypeCode(), 0);
    EXPECT_EQ(c->resolvedTypeName(), "int16");
    EXPECT_EQ(c->ownTypeCode(), 1);
    // The type column of this row says Real, yet no type name is taken from it: with a template
    // set, the row's own type cells do not count.
    EXPECT_EQ(d->typeName(), "");
    EXPECT_EQ(d->ownTypeCode(), -1);
    EXPECT_EQ(d->typeCode(), 2);
    EXPECT_EQ(d->expansion(), members);

    // Editing the type column refreshes that row's type.
    ASSERT_TRUE(fx.model->setData(fx.model->index(1, 1), 1));
    EXPECT_EQ(b->typeName(), "float32");
    EXPECT_EQ(b->resolvedTypeName(), "uint8");
}

TEST(RowTypes, MessageRowsExpandIntoTheirElements)
{
    ModelFixture fx;
    fx.description.modelKind = 5;
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(field("size"));
    fx.bind();
    DeviceTableRowPtr three = fx.addRow({{"name", "a"}, {"size", "3"}});
    DeviceTableRowPtr none = fx.addRow({{"name", "b"}, {"size", "0"}});
    fx.model->refreshTypes(DeviceTableRowPtr());
    // A size of 3 gives the elements 0 to 2.
    EXPECT_EQ(three->expansion().keys(), QStringList({"[0]", "[1]", "[2]"}));
    // The elements of a message carry no type name.
    EXPECT_EQ(three->expansion().value("[2]").scalar().toString(), "");
    EXPECT_TRUE(none->expansion().isEmpty());

    // An absurd size is cut instead of building a billion members.
    DeviceTableRowPtr huge = fx.addRow({{"name", "c"}, {"size", "1000000000"}});
    fx.model->refreshTypes(huge);
    // The cap is 65536 elements, so the last index is 65535. Without it the refresh would try to
    // build the full billion.
    EXPECT_EQ(huge->expansion().mapSize(), 65536);
    EXPECT_EQ(huge->expansion().keys().last(), "[65535]");

    // The kind is read anew on each refresh: the same row with size 3 loses its expansion once the
    // table is no longer of kind 5.
    fx.description.modelKind = 6;
    fx.model->refreshTypes(three);
    EXPECT_TRUE(three->expansion().isEmpty());
}

} // namespace
