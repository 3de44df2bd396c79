// ParamsTableModel over real configuration nodes: a protocol's devices
// grouped under their interfaces, and an interface's devices directly.

#include "config/model/devicetablerole.h"
#include "config/model/paramstablemodel.h"
#include "config/params/fieldmetatypes.h"
#include "config/params/paramsmodel.h"
#include "config/tree/notification.h"
#include "treetestsupport.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using treetest::field;

// Unlike in a plain text list, title and value differ here, so the tests can tell the shown text
// from the stored number.
SelectOption option(const QString& title, int value)
{
    SelectOption o;
    o.title = title;
    o.value = value;
    return o;
}

// Works on a copy and returns it, so it can wrap field() directly. The important fields are the
// ones that become columns of the table.
TreeItemConfigField important(TreeItemConfigField f)
{
    f.important = true;
    return f;
}

// base -> protocol "modbus" -> interfaces "if1" (two devices) and "if2"
// (two devices and one of another kind with fewer important parameters).
class ParamsTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        deviceParams.appendColumn(important(field("address", 1)));
        TreeItemConfigField mode = important(field("mode", 0));
        mode.title = "Mode";
        // The default 0 is the value of "slow", so a new device shows that title.
        mode.options.options = {option("slow", 0), option("fast", 1)};
        deviceParams.appendColumn(mode);
        TreeItemConfigField timeout = important(field("timeout", 100));
        // The condition names the value as text while mode holds a number; the two still match
        // once mode is 1. With the default mode 0, timeout starts switched off.
        timeout.useCondition.set({"mode", "1"});
        deviceParams.appendColumn(timeout);
        // Not marked important, so this parameter must not appear among the headers.
        deviceParams.appendColumn(field("comment", "none"));
        // Attached before the nodes are added below, so that the new devices find their
        // parameters.
        device.parameterDescription = &deviceParams;

        // The one parameter of the meter has another key than the first one of the devices, which
        // shows whether cells are filled by position or by key.
        meterParams.appendColumn(important(field("serial", "S-0")));
        meter.parameterDescription = &meterParams;

        // The order of adding fixes the grouped rows: d1 and d2 are rows 0 and 1, d3, d4 and m1
        // are rows 2 to 4.
        protocol = addNode(&base, descriptions.of(ConfigurationItem::ProtocolKind), "modbus", "Modbus");
        if1 = addNode(protocol, descriptions.of(ConfigurationItem::InterfaceKind), "if1", "Interface One");
        if2 = addNode(protocol, descriptions.of(ConfigurationItem::InterfaceKind), "if2", "Interface Two");
        for (const char* id : {"d1", "d2"})
            addNode(if1, device, id, QString("Device ") + id);
        for (const char* id : {"d3", "d4"})
            addNode(if2, device, id, QString("Device ") + id);
        addNode(if2, meter, "m1", "Meter");
    }

    ConfigurationItem* addNode(ConfigurationItem* parent, TableDescription& d, const QString& id,
                               const QString& title)
    {
        // A description is shared by several nodes. The columns are appended just for the first of
        // them; without this test each further node would add id and title again.
        if (d.columnCount() == 0) {
            d.appendColumn(field("id"));
            d.appendColumn(field("title"));
        }
        ConfigurationItem* node = treetest::addNode(parent, d, id);
        node->setValue(QStringLiteral("title"), title);
        return node;
    }

    // Descriptions and parameter tables are declared before base, so the tree is torn down first,
    // while they still exist.
    treetest::Descriptions descriptions;
    TableDescription device{ConfigurationItem::DeviceKind};
    TableDescription deviceParams;
    TableDescription meter{ConfigurationItem::DeviceKind};
    TableDescription meterParams;
    ConfigurationItem base;
    // Shortcuts into the tree. Once a test takes an interface out of the tree, as is done with if1
    // further down, its pointer must no longer be used.
    ConfigurationItem* protocol = nullptr;
    ConfigurationItem* if1 = nullptr;
    ConfigurationItem* if2 = nullptr;
};

// Collects the display texts from left to right, so one comparison covers the number, order and
// wording of the columns.
QStringList headers(const QAbstractItemModel& model)
{
    QStringList result;
    for (int c = 0; c < model.columnCount(); ++c)
        result << model.headerData(c, Qt::Horizontal).toString();
    return result;
}

TEST_F(ParamsTable, GroupedRowsAreTheDevicesOfEveryInterface)
{
    ParamsTableModel model(protocol, true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.rowCount(), 5);
    // Row 2 lies behind the two devices of if1, so it maps to position 2 - 2 = 0 in if2.
    EXPECT_EQ(model.rowNode(2), if2->child(0));
    // Row numbers run from 0 to 4; outside that range the lookup gives null instead of failing.
    EXPECT_EQ(model.rowNode(5), nullptr);
    EXPECT_EQ(model.rowNode(-1), nullptr);
    // Three fixed columns come first, then one for each important parameter of the devices. "Mode"
    // is a title; the others have none and show their id.
    EXPECT_EQ(headers(model), QStringList({"Use.", "Interface", "name", "address", "Mode", "timeout"}));
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

    EXPECT_EQ(model.index(2, 1).data().toString(), "Interface Two");
    EXPECT_EQ(model.index(1, 1).data().toString(), "Interface One");
    EXPECT_EQ(model.index(2, 2).data().toString(), "Device d3");
    // The use column has no text; its state is given through the check role alone.
    EXPECT_EQ(model.index(2, 0).data().toString(), "");
    EXPECT_EQ(model.index(2, 3).data().toInt(), 1);
    EXPECT_EQ(model.index(2, 4).data().toString(), "slow");
    // Display gives the title of the option, the copy role the number behind it.
    EXPECT_EQ(model.index(2, 4).data(DeviceTableRole::copyText).toInt(), 0);
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model.index(0, 3).data(Qt::CheckStateRole).isValid());

    // Any index: nothing may be inserted; no edits yet.
    EXPECT_FALSE(model.data(QModelIndex(), DeviceTableRole::canInsert).toBool());
    // The table-wide roles answer even for an invalid index, whereas the display role needs a real
    // cell.
    EXPECT_FALSE(model.data(QModelIndex(), DeviceTableRole::canUndo).toBool());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

TEST_F(ParamsTable, RowsFollowTheChildrenThatComeAndGo)
{
    // The nodes' own parameter tables, as their descriptions make them.
    TableDescription rows;
    rows.appendColumn(field("name"));
    // Here key 12 on the protocol yields the grouped table and key 11 on the interface the direct
    // one. Both entries are made before makeTables() reads the descriptions.
    descriptions.of(ConfigurationItem::ProtocolKind).tableDescriptions.insert(12, &rows);
    descriptions.of(ConfigurationItem::InterfaceKind).tableDescriptions.insert(11, &rows);
    protocol->makeTables(DataTree());
    if2->makeTables(DataTree());
    auto* grouped = qobject_cast<ParamsTableModel*>(protocol->tableModel(12));
    auto* direct = qobject_cast<ParamsTableModel*>(if2->tableModel(11));
    ASSERT_TRUE(grouped && grouped->isGrouped());
    ASSERT_TRUE(direct && !direct->isGrouped());
    QAbstractItemModelTester groupedTester(grouped, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester directTester(direct, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // One pair of spies for each table, because a change may concern the grouped table and leave
    // the direct one silent.
    QSignalSpy groupedIn(grouped, &QAbstractItemModel::rowsInserted);
    QSignalSpy groupedOut(grouped, &QAbstractItemModel::rowsRemoved);
    QSignalSpy directIn(direct, &QAbstractItemModel::rowsInserted);
    QSignalSpy directOut(direct, &QAbstractItemModel::rowsRemoved);
    // Both row signals carry the parent index first, then the first and the last row; the parent
    // is skipped.
    auto span = [](const QSignalSpy& spy, int i) {
        return qMakePair(spy.at(i).at(1).toInt(), spy.at(i).at(2).toInt());
    };

    addNode(if1, device, "d5", "Device d5");
    ASSERT_EQ(groupedIn.size(), 1);
    // d5 follows d1 and d2 in if1, so it becomes grouped row 2 and the rows of if2 move down by
    // one. The direct table shows if2 and must not report anything.
    EXPECT_EQ(span(groupedIn, 0), qMakePair(2, 2));
    EXPECT_EQ(directIn.size(), 0);
    EXPECT_EQ(grouped->index(2, 2).data().toString(), "Device d5");

    ConfigurationItem* first = treetest::addNode(if2, device, "d6", 0);
    ASSERT_EQ(groupedIn.size(), 2);
    // Position 0 in if2 is grouped row 3, since if1 now has three devices; in the direct table it
    // is row 0.
    EXPECT_EQ(span(groupedIn, 1), qMakePair(3, 3));
    ASSERT_EQ(directIn.size(), 1);
    EXPECT_EQ(span(directIn, 0), qMakePair(0, 0));
    EXPECT_EQ(direct->rowNode(0), first);

    // Takes d3 and d4 out of d6, d3, d4, m1. The two rows must go in one signal: 1 to 2 in the
    // direct table and, with the offset 3, rows 4 to 5 in the grouped one.
    ASSERT_TRUE(if2->removeChildren(1, 2));
    ASSERT_EQ(directOut.size(), 1);
    EXPECT_EQ(span(directOut, 0), qMakePair(1, 2));
    ASSERT_EQ(groupedOut.size(), 1);
    EXPECT_EQ(span(groupedOut, 0), qMakePair(4, 5));

    // Deleting a node, without asking its parent to remove it, has to take its row away as well.
    delete if1->child(0);
    ASSERT_EQ(groupedOut.size(), 2);
    EXPECT_EQ(span(groupedOut, 1), qMakePair(0, 0));

    // An interface built apart joins with its devices; an interface leaves
    // with its devices.
    auto* loose = new ConfigurationItem();
    // The devices are added while the interface is still outside the protocol, so the grouped
    // table first hears of them when the interface is inserted.
    loose->setDescription(&descriptions.of(ConfigurationItem::InterfaceKind));
    treetest::addNode(loose, device, "x1");
    treetest::addNode(loose, device, "x2");
    ASSERT_TRUE(protocol->insertChild(loose, 1, false));
    ASSERT_EQ(groupedIn.size(), 3);
    // if1 has two devices left, d2 and d5, so the newcomers x1 and x2 start at row 2.
    EXPECT_EQ(span(groupedIn, 2), qMakePair(2, 3));
    EXPECT_EQ(grouped->rowNode(3), loose->child(1));
    ASSERT_TRUE(protocol->removeChildren(0, 1));
    ASSERT_EQ(groupedOut.size(), 3);
    // Removing if1 takes its two remaining rows, 0 and 1, in one signal.
    EXPECT_EQ(span(groupedOut, 2), qMakePair(0, 1));

    // Moving an interface shifts whole blocks of rows; the table answers with a single reset,
    // after which the first device of if2 is row 0.
    QSignalSpy resets(grouped, &QAbstractItemModel::modelReset);
    protocol->moveChild(0, 1);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(grouped->rowNode(0), if2->child(0));

    // The last row goes, and with it the parameter columns.
    if2->deleteChildren();
    EXPECT_EQ(direct->rowCount(), 0);
    // "Use." and "name" remain, as they do not depend on a child.
    EXPECT_EQ(direct->columnCount(), 2);
    // What is left are x1 and x2 of the interface that was inserted above.
    EXPECT_EQ(grouped->rowCount(), 2);
}

TEST_F(ParamsTable, ChildrenWithFewerParametersShowEmptyCells)
{
    ParamsTableModel model(if2, false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(headers(model), QStringList({"Use.", "name", "address", "Mode", "timeout"}));
    // The meter has one important parameter where the devices have three.
    EXPECT_EQ(model.index(2, 2).data().toString(), "S-0");
    // The description is that of the row's own parameter: the column is headed "address", but the
    // meter's first parameter is serial.
    EXPECT_EQ(model.index(2, 2).data(DeviceTableRole::fieldDescription).value<TreeItemConfigField>().id, "serial");
    // There is no parameter behind this cell, so it gives an invalid value rather than an empty
    // text, and below it refuses edits.
    EXPECT_FALSE(model.index(2, 3).data().isValid());
    EXPECT_FALSE(model.index(2, 3).data(DeviceTableRole::fieldDescription).isValid());
    EXPECT_FALSE(model.index(2, 4).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(2, 4), 5));
}

TEST_F(ParamsTable, ColoursAndFlagsFollowTheParameters)
{
    // Without grouping the columns are 0 use, 1 name, 2 address, 3 Mode and 4 timeout.
    ParamsTableModel model(if1, false);
    const QColor grey(Qt::darkGray);
    // "timeout" is enabled only in mode 1 (fast).
    EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), grey);
    EXPECT_FALSE(model.index(0, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.index(0, 4).data(Qt::ForegroundRole).value<QBrush>().color(), grey);

    // This local hides the fixture's node of the same name for the rest of the test.
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.index(0, 0).flags(), base | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.index(0, 1).flags(), base);
    EXPECT_EQ(model.index(0, 2).flags(), base | Qt::ItemIsEditable);
    // A switched-off parameter stays selectable and enabled as a cell; it loses just the editable
    // flag.
    EXPECT_EQ(model.index(0, 4).flags(), base);

    // Choosing "fast" meets the condition of timeout in the same row, so its colour and flags must
    // change without any further call.
    ASSERT_TRUE(model.setData(model.index(0, 3), 1));
    EXPECT_FALSE(model.index(0, 4).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.index(0, 4).flags(), base | Qt::ItemIsEditable);
    // The option list comes from the child's parameter model.
    const FieldOptions options = model.index(0, 3).data(DeviceTableRole::cellOptions).value<FieldOptions>();
    ASSERT_EQ(options.options.size(), 2);
    EXPECT_EQ(options.options.at(1).title, "fast");
}

TEST_F(ParamsTable, EditsWriteIntoTheChildren)
{
    ParamsTableModel model(protocol, true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The signal is overloaded, so the version with the node has to be picked by its argument
    // type.
    QSignalSpy dependent(&model, qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));
    ConfigurationItem* d3 = if2->child(0);
    ParamsModel* params = d3->paramsModel();

    // With grouping the parameters start at column 3, and row 2 is d3.
    ASSERT_TRUE(model.setData(model.index(2, 3), 17));
    EXPECT_EQ(params->value("address").toInt(), 17);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(2, 3));
    ASSERT_EQ(dependent.count(), 1);
    // The signal names the node the table was built on, not the device that was edited.
    EXPECT_EQ(dependent.at(0).at(0).value<ConfigurationItem*>(), protocol);

    // An option position outside the list becomes the first option.
    ASSERT_TRUE(model.setData(model.index(2, 4), 7));
    EXPECT_EQ(params->value("mode").toInt(), 0);
    ASSERT_TRUE(model.setData(model.index(2, 4), -1, DeviceTableRole::copyText));
    EXPECT_EQ(params->value("mode").toInt(), 0);
    // The copy role writes as well as reads, so a copied number can be put back into a cell.
    ASSERT_TRUE(model.setData(model.index(2, 4), 1, DeviceTableRole::copyText));
    EXPECT_EQ(model.index(2, 4).data().toString(), "fast");

    // Clearing restores the default, also for a parameter switched off.
    ASSERT_TRUE(model.setData(model.index(2, 5), 250));
    // Timeout could be set to 250 while mode was 1; going back to 0 switches it off before it is
    // cleared.
    ASSERT_TRUE(model.setData(model.index(2, 4), 0));
    EXPECT_FALSE(params->isEnabled("timeout"));
    // The cell is not editable now, yet clearing is accepted and brings 250 back to the default
    // 100.
    ASSERT_TRUE(model.setData(model.index(2, 5), QVariant(), DeviceTableRole::clearCell));
    EXPECT_EQ(params->value("timeout").toInt(), 100);

    // Other devices keep their values.
    EXPECT_EQ(if2->child(1)->paramsModel()->value("address").toInt(), 1);
}

TEST_F(ParamsTable, TheUseBoxSwitchesChildrenAndNamesStayReadOnly)
{
    ParamsTableModel model(if1, false);
    ConfigurationItem* d2 = if1->child(1);
    // The box writes the device's own switch, so d1 in the same table stays on.
    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(d2->ownEnabled());
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(if1->child(0)->ownEnabled());
    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(d2->ownEnabled());

    for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_FALSE(model.index(row, 1).flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(model.setData(model.index(row, 1), "renamed"));
    }
    EXPECT_EQ(d2->title(), "Device d2");
    // Writing needs a role meant for edits; the display role is refused even on an editable cell.
    EXPECT_FALSE(model.setData(model.index(0, 2), 5, Qt::DisplayRole));
    EXPECT_FALSE(model.setData(QModelIndex(), 5));
}

TEST_F(ParamsTable, ANodeWithoutChildrenHasOnlyTheFixedColumns)
{
    ConfigurationItem* empty = addNode(protocol, descriptions.of(ConfigurationItem::InterfaceKind), "if3", "Empty");
    ParamsTableModel model(empty, false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    // The parameter columns are taken from the children, so without a child there are just "Use."
    // and "name".
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());

    // Children added later show on the next call.
    addNode(empty, device, "d9", "Late");
    EXPECT_EQ(model.rowCount(), 1);
    // The first device brings its three important parameters: 2 + 3 = 5 columns.
    EXPECT_EQ(model.columnCount(), 5);
}

TEST_F(ParamsTable, NeverValidatesRows)
{
    ParamsTableModel model(if1, false);
    QList<QSet<QString>> keys;
    QList<Notification> notes;
    // Even with a changed id given, the call reports success and leaves both output lists
    // untouched.
    EXPECT_TRUE(model.reValidate(keys, notes, "node", {"d1"}, {}, {}));
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(keys.isEmpty());
}

} // namespace
