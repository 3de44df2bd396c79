/*
 * Checks the undo list of the device table model and the signals that go with it. Edits go in
 * through setData, each leaving one entry; undo and redo move a position through the list, where
 * -1 means that nothing is left to undo, and write the old or new value back. Rows may be
 * inserted, moved or removed in between, through the model or directly in its table, and fields
 * may be hidden, so the tests pin down that an entry stays with its row and field. The rest covers
 * deferred resets, syncing rows with a map of names, row types and models owned by a device node.
 */
#include "config/tests/devicetablemodel_support.h"
#include "config/tests/treetestsupport.h"

#include "config/params/paramsmodel.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

using namespace modeltest;
namespace Role = DeviceTableRole;

// Rows inserted ("+first..last") and removed ("-first..last"), in order;
// each entry checks the model's count moved by the run's size.
std::function<QStringList()> recordRowSignals(QAbstractItemModel& model)
{
    // The log and the count are shared with the lambdas, so they outlive this call. One count is
    // enough as long as row changes do not nest: each "about to" signal stores it and the matching
    // signal afterwards compares with it.
    auto log = std::make_shared<QStringList>();
    auto before = std::make_shared<int>(0);
    // A child of the model, so the connections end together with it.
    auto* context = new QObject(&model);
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, context,
                     [&model, before] { *before = model.rowCount(); });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, context,
                     [&model, before] { *before = model.rowCount(); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, context,
                     [&model, log, before](const QModelIndex&, int first, int last) {
                         EXPECT_EQ(model.rowCount(), *before + last - first + 1);
                         log->append(QStringLiteral("+%1..%2").arg(first).arg(last));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, context,
                     [&model, log, before](const QModelIndex&, int first, int last) {
                         EXPECT_EQ(model.rowCount(), *before - (last - first + 1));
                         log->append(QStringLiteral("-%1..%2").arg(first).arg(last));
                     });
    // Returns a copy of the log as it is at the time of the call; later calls include the earlier
    // entries again.
    return [log] { return *log; };
}

// Rows a, b, c with the names as their only own text.
struct UndoFixture : ::testing::Test
{
    // Declared before the model and so destroyed after it.
    TableDescription description;
    std::unique_ptr<TestModel> model;

    void SetUp() override
    {
        model = makeTestModel(description);
        for (const char* name : {"a", "b", "c"}) {
            model->insertRows(model->rowCount(), 1);
            // Writes to the row itself, not through setData, and leaves no undo entry: each test
            // starts with an empty list.
            setCells(model->table().rows().last(), {{"name", name}});
        }
    }

    // Takes a field number and looks up its column, as the two differ once a field is hidden.
    QModelIndex at(int row, int field) const { return model->index(row, model->columnOfField(field)); }
    bool edit(int row, int field, const QVariant& value) { return model->setData(at(row, field), value); }
    // Joins the names of all rows in order. A row without a name adds nothing, so "aBc" can also
    // be the text of four rows.
    QString names() const
    {
        QString text;
        for (int i = 0; i < model->rowCount(); ++i)
            text += cell(*model, i, Name).toString();
        return text;
    }
};

TEST_F(UndoFixture, NewEditDropsRedoTail)
{
    edit(0, Name, "x");
    edit(1, Name, "y");
    // The position goes from 1 over 0 to -1, while both entries stay in the list for redo.
    model->Undo();
    model->Undo();
    EXPECT_EQ(names(), "abc");
    EXPECT_TRUE(model->canRedo());
    EXPECT_FALSE(model->canUndo());
    // Both undone entries are dropped before the new one is added, so it becomes entry 0 of a list
    // of one.
    edit(2, Name, "z");
    EXPECT_EQ(model->undoList().size(), 1);
    EXPECT_EQ(model->undoPosition(), 0);
    EXPECT_FALSE(model->canRedo());
    EXPECT_TRUE(model->canUndo());
}

TEST_F(UndoFixture, UndoRedoThroughRoles)
{
    edit(0, Name, "x");
    edit(0, Level, 5);
    QSignalSpy cells(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy dependents(model.get(), qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));
    // Undo and redo concern the whole model, so they are called with an invalid index. They return
    // true even when there is nothing to do.
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::undo));
    EXPECT_EQ(cell(*model, 0, Level), QVariant(3));
    EXPECT_EQ(model->data(QModelIndex(), Role::canRedo), QVariant(true));
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::undo));
    EXPECT_EQ(names(), "abc");
    EXPECT_EQ(model->data(QModelIndex(), Role::canUndo), QVariant(false));
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::undo)); // nothing left: no change
    EXPECT_EQ(model->undoPosition(), -1);
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::redo));
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::redo));
    // The third redo finds no entry after position 1 and changes nothing.
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::redo));
    EXPECT_EQ(names(), "xbc");
    EXPECT_EQ(cell(*model, 0, Level), QVariant(5));
    EXPECT_EQ(model->undoPosition(), 1);
    // Every applied step is announced like an edit, and recorded nothing.
    EXPECT_EQ(cells.count(), 4);
    EXPECT_EQ(dependents.count(), 4);
    EXPECT_EQ(model->undoList().size(), 2);
}

TEST_F(UndoFixture, UndoOfInheritedValueOverrides)
{
    DeviceTable source;
    source.setColumns(description.columnIds());
    DeviceTableRowPtr templateRow = source.insertRow(-1);
    setCells(templateRow, {{"note", "tpl"}});
    // From here on row 1 shows "tpl" without holding a value of its own.
    model->table().rowAt(1)->setTemplateRow(templateRow);

    // The entry keeps the shown text "tpl" as the old value, not the fact that it was inherited.
    // This is why undoing it leaves the row with an own value.
    edit(1, Note, "own");
    ASSERT_TRUE(model->setData(at(1, Note), QVariant(), Role::clearCell));
    EXPECT_FALSE(model->table().rowAt(1)->hasOwnValue(Note));
    model->Undo(); // back to "own"
    model->Undo(); // back to the template's text, now the row's own
    EXPECT_EQ(cell(*model, 1, Note), QVariant("tpl"));
    EXPECT_TRUE(model->table().rowAt(1)->hasOwnValue(Note));
    // The cell still gets a background, although its text equals the template's.
    EXPECT_TRUE(model->data(at(1, Note), Qt::BackgroundRole).isValid());
    model->Redo();
    // Redoing the clear takes the own value away again, rather than writing the inherited text
    // into the row.
    model->Redo();
    EXPECT_FALSE(model->table().rowAt(1)->hasOwnValue(Note));
}

TEST_F(UndoFixture, BatchHoldsBackUndoAndRedo)
{
    edit(0, Name, "x");
    edit(1, Name, "y");
    QSignalSpy cells(model.get(), &QAbstractItemModel::dataChanged);
    // Inside the batch the values are written at once and only dataChanged waits. Undoing y,
    // undoing x and redoing x leaves "xbc", which can be read before the batch ends.
    model->setData(QModelIndex(), QVariant(), Role::beginChanges);
    model->setData(QModelIndex(), QVariant(), Role::undo);
    model->setData(QModelIndex(), QVariant(), Role::undo);
    model->setData(QModelIndex(), QVariant(), Role::redo);
    EXPECT_EQ(cells.count(), 0);
    EXPECT_EQ(names(), "xbc");
    model->setData(QModelIndex(), QVariant(), Role::endChanges);
    // Three steps, one signal.
    EXPECT_EQ(cells.count(), 1);
}

// Structural changes between an edit and its undo: the entry follows its
// row and writes nowhere else.
struct StructureCase
{
    const char* name;
    // Works on the model or directly on its table; an entry has to follow its row in both cases.
    std::function<void(TestModel&)> change;
    const char* afterChange; // names after the edit of row 1 ("B") and the change
    const char* afterUndo;
    const char* afterRedo;
    // -1 in every case: the undo uses up the entry even when its row is gone and nothing is
    // written.
    int positionAfterUndo;
};

// The second argument of moveRow is a distance: 2 takes row 0 of "aBc" down past both others to
// give "Bca". When the edited row itself is removed, undo and redo leave "ac" alone, since writing
// by row number would hit "c", which has moved up to row 1.
const StructureCase structureCases[] = {
    {"InsertAbove", [](TestModel& m) { m.insertRows(0, 1); }, "aBc", "abc", "aBc", -1},
    {"MoveUp", [](TestModel& m) { m.moveRow(1, -1); }, "Bac", "bac", "Bac", -1},
    {"MoveDownTwo", [](TestModel& m) { m.moveRow(0, 2); }, "Bca", "bca", "Bca", -1},
    {"RemoveAbove", [](TestModel& m) { m.removeRows(0, 1); }, "Bc", "bc", "Bc", -1},
    {"RemoveTheRow", [](TestModel& m) { m.removeRows(1, 1); }, "ac", "ac", "ac", -1},
    {"TableRemovesTheRow", [](TestModel& m) { m.table().removeRows(1, 1); }, "ac", "ac", "ac", -1},
    {"TableInsertsAbove", [](TestModel& m) { m.table().insertRow(0); }, "aBc", "abc", "aBc", -1},
};

// UndoFixture is a Test already, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class UndoAcrossStructure : public UndoFixture, public ::testing::WithParamInterface<StructureCase>
{
};

TEST_P(UndoAcrossStructure, EntryFollowsItsRow)
{
    const StructureCase& c = GetParam();
    edit(1, Name, "B");
    c.change(*model);
    EXPECT_EQ(names(), c.afterChange);
    // No event loop runs between the change and the undo, so the entry has to find its row before
    // a deferred reset arrives.
    model->Undo();
    EXPECT_EQ(names(), c.afterUndo);
    EXPECT_EQ(model->undoPosition(), c.positionAfterUndo);
    EXPECT_TRUE(model->canRedo());
    model->Redo();
    EXPECT_EQ(names(), c.afterRedo);
    EXPECT_EQ(model->undoPosition(), 0);
    EXPECT_EQ(model->undoList().size(), 1);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Model, UndoAcrossStructure, ::testing::ValuesIn(structureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoFixture, UndoSkipsRemovedRowAndGoesOn)
{
    edit(0, Name, "x");
    edit(2, Name, "z");
    // The newest entry belongs to row 1, which is removed next. The entry for "z" was made in row
    // 2 and has to find its row at 1 afterwards.
    edit(1, Level, 8);
    model->removeRows(1, 1);
    EXPECT_EQ(names(), "xz");
    model->Undo(); // the removed row's edit: nothing, but the position moves
    EXPECT_EQ(model->undoPosition(), 1);
    EXPECT_EQ(names(), "xz");
    // Neither remaining row had its level touched: the entry with the old level was not applied to
    // the row that took the place of the removed one.
    EXPECT_EQ(cell(*model, 0, Level), QVariant(3));
    EXPECT_EQ(cell(*model, 1, Level), QVariant(3));
    model->Undo();
    EXPECT_EQ(names(), "xc");
    model->Undo();
    EXPECT_EQ(names(), "ac");
}

TEST_F(UndoFixture, BurstOfTableChangesGivesOneReset)
{
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    for (int i = 0; i < 20; ++i)
        model->table().insertRow(-1);
    model->table().removeRows(0, 2);
    EXPECT_EQ(resets.count(), 0); // deferred to the event loop
    // wait() runs the event loop and returns with the first reset; the 30 seconds only bound a
    // failing run.
    ASSERT_TRUE(resets.wait(30000));
    EXPECT_EQ(resets.count(), 1);
    // 3 rows, 20 appended and 2 removed.
    EXPECT_EQ(model->rowCount(), 21);

    // The next burst gets a reset of its own, and only one.
    model->table().insertRow(-1);
    model->table().insertRow(-1);
    ASSERT_TRUE(resets.wait(30000));
    EXPECT_EQ(resets.count(), 2);

    // Rows the model inserts itself are announced as rows, not as a reset.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    model->insertRows(0, 1);
    model->table().insertRow(-1);
    // Only the row put straight into the table leads to this reset. The one inserted through the
    // model was already announced by rowsInserted.
    ASSERT_TRUE(resets.wait(30000));
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(inserted.count(), 1);
}

// A subclass with its own timer passes the others on.
class TimedModel : public DeviceTableModel
{
public:
    // Started once the base part is constructed; its id tells this timer from those of the base
    // class.
    int ownTimer = startTimer(1);
    int ownTicks = 0;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == ownTimer)
            ++ownTicks;
        else
            DeviceTableModel::timerEvent(event);
    }
};

TEST(UndoTimer, SubclassPassesForeignTimers)
{
    TableDescription description;
    readDescription(description);
    TimedModel model;
    model.setTableDescription(&description);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.table().insertRow(-1);
    ASSERT_TRUE(resets.wait(30000));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(UndoFixture, SyncRowsKeepsOneRowPerKey)
{
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy dependents(model.get(), qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));
    // Builds a map from each key to a level that is the key in capitals, such as d to {level: D}.
    // The kind is set explicitly so that a call without keys still gives a map, an empty one.
    const auto entries = [](std::initializer_list<const char*> keys) {
        DataTree map;
        map.setKind(DataTree::Map);
        for (const char* key : keys)
            map[key][QStringLiteral("level")] = DataTree(QString::fromUtf8(key).toUpper());
        return map;
    };

    TesterWarnings warnings;
    // In Warning mode the tester logs what it finds instead of ending the run; the test asks for
    // the collected messages at the end.
    auto tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    const auto rowSignals = recordRowSignals(*model);

    // The same three names in another order: rows are matched by name and not moved, so nothing is
    // signalled.
    model->syncRows(entries({"c", "a", "b"}), QStringLiteral("name"));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(dependents.count(), 0);

    edit(0, Name, "a2"); // recorded; sync must not disturb the list
    // The edit announced itself, and only the signals of the syncs are to be counted.
    dependents.clear();
    model->syncRows(entries({"b", "d"}), QStringLiteral("name"));
    EXPECT_EQ(resets.count(), 0) << "rows come and go with their own signals";
    // New rows are appended first, then missing ones are removed from the bottom up: a2 b c gets d
    // at row 3, loses c at row 2 and then a2 at row 0.
    EXPECT_EQ(rowSignals(), QStringList({"+3..3", "-2..2", "-0..0"}));
    EXPECT_EQ(dependents.count(), 1);
    EXPECT_EQ(names(), "bd");
    EXPECT_EQ(cell(*model, 0, Level), QVariant(3)); // an existing row keeps its values
    EXPECT_EQ(cell(*model, 1, Level), QVariant("D"));
    EXPECT_EQ(model->undoList().size(), 1);

    model->syncRows(entries({}), QStringLiteral("name"));
    EXPECT_EQ(model->rowCount(), 0);
    // Neighbouring rows go in one step: both that were left are the single run 0..1.
    EXPECT_EQ(rowSignals(), QStringList({"+3..3", "-2..2", "-0..0", "-0..1"}));
    tester.reset();
    EXPECT_TRUE(TesterWarnings::messages().isEmpty()) << TesterWarnings::messages().join("\n").toStdString();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(dependents.count(), 2);
}

TEST_F(UndoFixture, SyncRowsRemovesEachRunOnce)
{
    for (const char* name : {"d", "e", "f", "g", "h"}) {
        model->insertRows(model->rowCount(), 1);
        setCells(model->table().rows().last(), {{"name", name}});
    }
    TesterWarnings warnings;
    auto tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    const auto rowSignals = recordRowSignals(*model);
    DataTree map;
    map.setKind(DataTree::Map);
    for (const char* key : {"b", "e", "f", "z"})
        map[key][QStringLiteral("level")] = DataTree(QStringLiteral("1"));
    model->syncRows(map, QStringLiteral("name"));
    EXPECT_EQ(names(), "befz");
    // With rows a to h at 0 to 7, z is added at 8, then g and h, c and d, and a go. Working
    // upwards keeps the row numbers of the runs still to come valid.
    EXPECT_EQ(rowSignals(), QStringList({"+8..8", "-6..7", "-2..3", "-0..0"}));
    tester.reset();
    EXPECT_TRUE(TesterWarnings::messages().isEmpty()) << TesterWarnings::messages().join("\n").toStdString();
}

TEST_F(UndoFixture, SyncRowsKeepsNamesHoldingTheKeySeparator)
{
    DataTree map;
    map.setKind(DataTree::Map);
    // The names must be compared whole. If they were cut at the '#', the second sync would not
    // find its own rows again and would replace them.
    for (const char* key : {"a#b", "#c", "d#"})
        map[key][QStringLiteral("level")] = DataTree(QStringLiteral("1"));
    model->syncRows(map, QStringLiteral("name"));
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(names(), "a#b#cd#");
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    model->syncRows(map, QStringLiteral("name"));
    EXPECT_EQ(names(), "a#b#cd#") << "the same names again change nothing";
    EXPECT_EQ(resets.count(), 0);
}

constexpr const char* typedTableYaml = R"(t:
  - id: name
  - id: kind
    options:
      - title: Number
        type: int32
      - title: Text
        type: string
)";

TEST(UndoRowChanges, TypeColumnChangesRefreshTheRowType)
{
    TableDescription description;
    readDescription(description, typedTableYaml);
    DeviceTableModel model;
    model.setTableDescription(&description);
    ASSERT_EQ(model.typeColumn(), 1);
    model.insertRows(0, 1);
    const DeviceTableRowPtr row = model.table().rowAt(0);

    // The value of this column is the number of an option, from 0: 1 picks Text and so the type
    // string.
    ASSERT_TRUE(model.setData(model.index(0, 1), 1));
    EXPECT_EQ(row->typeName(), "string");
    // A mark set by hand. Were the type worked out again after any edit, the next one would turn
    // it back into "string".
    row->setTypeName(QStringLiteral("kept"));
    ASSERT_TRUE(model.setData(model.index(0, 0), "n")); // not the type column
    EXPECT_EQ(row->typeName(), "kept");
    model.Undo(); // the name again
    model.Undo(); // the type column: classified anew
    // With its former value back, the cell stands for the first option.
    EXPECT_EQ(row->typeName(), "int32");

    // Imports leave classification to whoever imports.
    DataTree document = parseYaml("cols: [name, kind]\nrows:\n  - [m, 1]\n");
    // Adds to the row that is there. The new row has kind 1 but no type yet.
    model.importData(document);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.table().rowAt(1)->typeName(), QString());
}

// A device node whose parameter "showExtra" shows or hides the field
// "devparam" of its table.
constexpr const char* deviceTableYaml = R"(t:
  - id: name
  - id: devparam
    _use_device_param: [showExtra, 'true']
  - id: level
)";

struct OwnedFixture : ::testing::Test
{
    // Members are destroyed from the last to the first: the model goes before the tree that holds
    // its device, and the descriptions go after both.
    treetest::Descriptions descriptions;
    TableDescription params;
    TableDescription description;
    CommonTreeModel tree{nullptr};
    ConfigurationItem* device = nullptr;
    std::unique_ptr<DeviceTableModel> model;

    void SetUp() override
    {
        params.appendColumn(treetest::field(QStringLiteral("showExtra"), true));
        TableDescription& node = descriptions.of(ConfigurationItem::DeviceKind);
        node.parameterDescription = &params;
        node.appendColumn(treetest::field(QStringLiteral("protocol")));
        node.appendColumn(treetest::field(QStringLiteral("device")));
        node.kind = 2;
        device = treetest::addNode(tree.baseItem(), node, QStringLiteral("dev1"));
        device->setValue(QStringLiteral("protocol"), QStringLiteral("modbus"));
        device->setValue(QStringLiteral("device"), QStringLiteral("Dev1"));
        readDescription(description, deviceTableYaml);
        // Passing the device makes it the owner; the other fixture has none.
        model = std::make_unique<DeviceTableModel>(device);
        model->setTableDescription(&description);
        model->table().setIdAndTitle(device->tableName(0), QStringLiteral("title"));
        model->insertRows(0, 1);
        setCells(model->table().rowAt(0), {{"name", "r"}, {"devparam", "p"}, {"level", "l"}});
    }
};

TEST_F(OwnedFixture, OwnerRoles)
{
    const QModelIndex first = model->index(0, 0);
    // This key is for the table as a whole, so no index is needed. The template target below
    // depends on the cell: "object" is the name in its row and "param" the id of its column.
    EXPECT_EQ(model->data(QModelIndex(), Role::hiddenColumnsKey), QVariant("0_t_2"));
    EXPECT_EQ(model->data(first, Role::hasTemplate), QVariant(false));
    EXPECT_EQ(model->data(first, Role::hasBinding), QVariant(0));
    EXPECT_EQ(model->data(first, Role::expressionContext).value<ConfigurationItem*>(), device);
    const QVariantMap target = model->data(first, Role::templateTarget).toMap();
    EXPECT_EQ(target.value("node"), QVariant("/modbus/dev1%table-master"));
    EXPECT_EQ(target.value("object"), QVariant("r"));
    EXPECT_EQ(target.value("param"), QVariant("name"));
}

TEST_F(OwnedFixture, EditsReachTheTreeModel)
{
    QSignalSpy changed(&tree, qOverload<ConfigurationItem*>(&CommonTreeModel::dependentDataChange));
    ASSERT_TRUE(model->setData(model->index(0, 0), "s"));
    EXPECT_TRUE(device->isModified());
    // At least one: how many signals an edit causes on its way up is left open.
    EXPECT_GE(changed.count(), 1);
}

TEST_F(OwnedFixture, UndoWritesIntoHiddenFieldOnly)
{
    TesterWarnings warnings;
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model->columnCount(), 3);
    ASSERT_TRUE(model->setData(model->index(0, 1), "q")); // devparam
    EXPECT_EQ(cell(*model, 0, 1), QVariant("q"));

    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy dependents(model.get(), qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));
    // Changing the parameter hides the field at once, without the event loop: the counts are
    // checked right after.
    device->paramsModel()->setValue(QStringLiteral("showExtra"), false);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(dependents.count(), 1);
    ASSERT_EQ(model->columnCount(), 2);
    // Column 1 now shows field 2. An entry that remembered the column would write "p" into level.
    EXPECT_EQ(model->fieldOfColumn(1), 2);
    EXPECT_EQ(model->columnOfField(1), 1); // hidden: the next visible column

    QSignalSpy cells(model.get(), &QAbstractItemModel::dataChanged);
    model->Undo();
    // cell() goes by field, so it still reads the hidden one.
    EXPECT_EQ(cell(*model, 0, 1), QVariant("p"));
    EXPECT_EQ(cell(*model, 0, 2), QVariant("l")); // the column now shown in its place
    EXPECT_EQ(cells.count(), 0);                  // nothing visible changed
    model->Redo();
    EXPECT_EQ(cell(*model, 0, 1), QVariant("q"));
    EXPECT_EQ(cell(*model, 0, 2), QVariant("l"));

    // Shown again: the column comes back in its place.
    device->paramsModel()->setValue(QStringLiteral("showExtra"), true);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 1)), QVariant("q"));
    EXPECT_TRUE(TesterWarnings::messages().isEmpty()) << TesterWarnings::messages().join("\n").toStdString();
}

} // namespace
