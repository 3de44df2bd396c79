/*
 * Checks DeviceTableModel through Qt's item-model calls and its own ones: what data() answers for
 * a role, what setData() stores and announces, and how rows are inserted, removed, moved, exported
 * and imported. Two tables of cases feed the parameterised suites, and the fixture is built afresh
 * for each case, so edits do not leak from one to the next. The fixture's rows share one template
 * row; tests that need an empty model build their own. Edits are judged by the stored value, the
 * undo list and the signals caught by spies. Resets after an import or a direct table change
 * arrive through the event loop and must be waited for.
 */
#include "config/tests/devicetablemodel_support.h"

#include "config/description/fieldoptions.h"
#include "config/params/fieldmetatypes.h"
#include "config/tree/configurationitem.h"

#include <QBrush>
#include <QColor>
#include <QSignalSpy>
#include <QVariantMap>

#include <functional>
#include <limits>

namespace {

using namespace modeltest;
namespace Role = DeviceTableRole;

// Two rows, both following one template row of another table:
//   row 0: a, mode On, own note "x", code 0x0a0B
//   row 1: b, mode Off, note inherited ("tpl"), code zz
struct ModelFixture : ::testing::Test
{
    // Declared before the model, which is given its address, so that it is destroyed after the
    // model.
    TableDescription description;
    DeviceTable source;
    DeviceTableRowPtr templateRow;
    std::unique_ptr<TestModel> model;

    void SetUp() override
    {
        // This fills the description as well, so the column ids read from it on the next line are
        // complete. With the same columns as the model's table, the template's note lines up with
        // the note of the rows below.
        model = makeTestModel(description);
        source.setColumns(description.columnIds());
        templateRow = source.insertRow(-1);
        setCells(templateRow, {{"note", "tpl"}});
        // A select cell stores the position of its option: 0 is Off, 1 is On, 2 is Auto. Cells not
        // named here keep what the insertion gave them, such as enabled true, level 3 and the
        // counter.
        addRow({{"name", "a"}, {"mode", 1}, {"note", "x"}, {"code", "0x0a0B"}});
        addRow({{"name", "b"}, {"mode", 0}, {"code", "zz"}});
    }

    // Appends a row through the model, then writes its cells on the row itself. Neither step
    // leaves an undo entry, so tests can count undo entries from zero.
    DeviceTableRowPtr addRow(const QList<QPair<QString, QVariant>>& cells)
    {
        const int position = model->rowCount();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return the row.
        EXPECT_TRUE(model->insertRows(position, 1));
        DeviceTableRowPtr row = model->table().rowAt(position);
        setCells(row, cells);
        row->setTemplateRow(templateRow);
        return row;
    }

    // Tests name fields while Qt indexes take columns, so the number goes through the model's own
    // mapping.
    QModelIndex at(int row, int field) const { return model->index(row, model->columnOfField(field)); }
};

// data(): one table of queries.
struct RoleCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and use
    // characters GoogleTest accepts there.
    const char* name;
    int row; // -1: an invalid index
    // Has no effect when row is -1.
    int field;
    int role;
    // A callable instead of an expected value, so that a case can unwrap a brush, a map or a
    // registered type before comparing.
    std::function<void(const QVariant&)> check;
};

// The ASSERT leaves just this helper; the calling test goes on after a value that is no brush.
void expectBrush(const QVariant& value, const QColor& colour)
{
    ASSERT_TRUE(value.canConvert<QBrush>()) << value.typeName();
    EXPECT_EQ(value.value<QBrush>().color(), colour);
    EXPECT_EQ(value.value<QBrush>().style(), Qt::SolidPattern);
}

// The closure holds its own copy of the expected value, since it is stored in a static table and
// runs long after the argument is gone.
auto equals(const QVariant& expected)
{
    return [expected](const QVariant& value) { EXPECT_EQ(value, expected) << value.toString().toStdString(); };
}

auto invalid()
{
    return [](const QVariant& value) { EXPECT_FALSE(value.isValid()) << value.typeName(); };
}

// The expected answers follow from the YAML and the two rows. Extra is in use while mode is 1, so
// it is plain in row 0 (mode 1) and dimmed in row 1 (mode 0). Enabled is checked through its
// default of true, while flag has no default and counts as unchecked. Code 0x0a0B loses its prefix
// and is split into the bytes 0A 0B; zz has no hex digit and so gets no tooltip.
const RoleCase roleCases[] = {
    {"DisplayText", 0, Name, Qt::DisplayRole, equals("a")},
    {"EditOptionTitle", 0, Mode, Qt::EditRole, equals("On")},
    {"DisplayOptionTitle", 1, Mode, Qt::DisplayRole, equals("Off")},
    {"CopyRawOption", 0, Mode, Role::copyText, equals(1)},
    {"CheckboxDisplayEmpty", 0, Enabled, Qt::DisplayRole, equals(QString())},
    {"CheckboxEditEmpty", 0, Enabled, Qt::EditRole, equals(QString())},
    {"CheckboxState", 0, Enabled, Qt::CheckStateRole, equals(int(Qt::Checked))},
    {"CheckboxCopyInteger", 0, Enabled, Role::copyText, equals(1)},
    {"CheckboxStateUnchecked", 0, Flag, Qt::CheckStateRole, equals(int(Qt::Unchecked))},
    {"NoCheckStateForText", 0, Name, Qt::CheckStateRole, invalid()},
    {"InheritedValue", 1, Note, Qt::DisplayRole, equals("tpl")},
    {"OverriddenBackground", 0, Note, Qt::BackgroundRole,
     [](const QVariant& v) { expectBrush(v, QColor(QStringLiteral("#FFF0A0"))); }},
    {"InheritedNoBackground", 1, Note, Qt::BackgroundRole, invalid()},
    {"OverriddenToolTip", 0, Note, Qt::ToolTipRole,
     equals("Value has overriden. To reset value, select \"Clear\" in context menu.")},
    {"HexToolTip", 0, Code, Qt::ToolTipRole, equals("0A 0B")},
    {"NoHexDigitsNoToolTip", 1, Code, Qt::ToolTipRole, invalid()},
    {"ReadOnlyPlain", 0, Counter, Qt::ForegroundRole, invalid()},
    {"ConditionFailsDimmed", 1, Extra, Qt::ForegroundRole,
     [](const QVariant& v) { expectBrush(v, QColor(Qt::darkGray)); }},
    {"ConditionHoldsPlain", 0, Extra, Qt::ForegroundRole, invalid()},
    {"CanInsertAnyIndex", -1, Name, Role::canInsert, equals(true)},
    {"CanRemoveNeedsIndex", -1, Name, Role::canRemove, invalid()},
    {"CanRemove", 0, Name, Role::canRemove, equals(true)},
    {"CanUndoAnyIndex", -1, Name, Role::canUndo, equals(false)},
    {"CanRedoAnyIndex", -1, Name, Role::canRedo, equals(false)},
    {"NoOwnerHasTemplate", 0, Name, Role::hasTemplate, equals(false)},
    {"NoOwnerHasBinding", 0, Name, Role::hasBinding, equals(false)},
    {"NoOwnerHiddenColumnsKey", -1, Name, Role::hiddenColumnsKey, invalid()},
    {"NoOwnerContext", 0, Name, Role::expressionContext,
     [](const QVariant& v) { EXPECT_EQ(v.value<ConfigurationItem*>(), nullptr); }},
    {"NoOwnerTemplateTarget", 0, Name, Role::templateTarget,
     [](const QVariant& v) { EXPECT_TRUE(v.toMap().isEmpty()); }},
    {"BindingTargetWithoutColumns", 0, Name, Role::bindingTarget,
     [](const QVariant& v) { EXPECT_TRUE(v.toMap().isEmpty()); }},
    {"ItemTarget", 0, Note, Role::itemTarget,
     equals(QVariantMap{{"node", "T"}, {"object", "a"}})},
    {"InfoTextFieldOnly", 0, Note, Role::infoText, equals("A note")},
    {"InfoTextWithOption", 0, Mode, Role::infoText, equals("Mode\r\nOn: running")},
    {"FieldDescription", 0, Mode, Role::fieldDescription,
     [](const QVariant& v) { EXPECT_EQ(v.value<TreeItemConfigField>().id, "mode"); }},
    {"CellOptions", 0, Mode, Role::cellOptions,
     [](const QVariant& v) { EXPECT_EQ(v.value<FieldOptions>().options.size(), 3); }},
    {"ActionRolesAnswerNothing", 0, Name, Role::undo, invalid()},
    {"InvalidIndexDisplay", -1, Name, Qt::DisplayRole, invalid()},
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class RoleQueries : public ModelFixture, public ::testing::WithParamInterface<RoleCase>
{
};

// A negative row is turned into an invalid index, which some roles, such as canInsert and canUndo,
// still answer.
TEST_P(RoleQueries, Answer)
{
    const RoleCase& c = GetParam();
    const QModelIndex index = c.row < 0 ? QModelIndex() : at(c.row, c.field);
    c.check(model->data(index, c.role));
}

INSTANTIATE_TEST_SUITE_P(Model, RoleQueries, ::testing::ValuesIn(roleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFixture, DisplayKeepsTheTypeOfAValueShownAsItStands)
{
    // Level has no type in the description and no options, so the double must come back as a
    // double and not as text.
    setCells(model->table().rowAt(0), {{"level", 2.5}});
    const QVariant shown = model->data(at(0, Level), Qt::DisplayRole);
    EXPECT_EQ(shown.userType(), QMetaType::Double);
    EXPECT_EQ(shown.toDouble(), 2.5);
    // A value shown through an option title is the title's text.
    EXPECT_EQ(model->data(at(0, Mode), Qt::DisplayRole).userType(), QMetaType::QString);
}

// The bits map to messages: 1 is already used, 2 is a bad format, 4 is referenced but not used, 8
// is an invalid binding. Several bits give one line each, in that order.
TEST_F(ModelFixture, ToolTipListsFlagsAfterHexLine)
{
    model->flag(0, Code, 2);
    EXPECT_EQ(model->data(at(0, Code), Qt::ToolTipRole), QVariant("0A 0B\r\nInvalid format."));
    // This cell has its own value over the template's, which by itself gives the "overriden" text
    // and a yellow background. The flags replace both, as the exact text and the colour below
    // show.
    model->flag(0, Note, 1 | 4 | 8);
    EXPECT_EQ(model->data(at(0, Note), Qt::ToolTipRole),
              QVariant("Value already used.\r\nValue referenced, but not used\r\nInvalid binding"));
    expectBrush(model->data(at(0, Note), Qt::BackgroundRole), QColor(255, 108, 112));
}

TEST_F(ModelFixture, RowsWithoutNumberInSlaveTables)
{
    // The description is changed after it was bound; the model has to see the new values at the
    // next query.
    description.modelKind = 1;
    description.tableKinds.insert(1);
    // Neither row's template has derived rows with a number "n".
    expectBrush(model->data(at(1, Name), Qt::BackgroundRole), QColor(238, 217, 176));
    EXPECT_EQ(model->data(at(1, Name), Qt::ToolTipRole),
              QVariant("Signal has excluded from configuration becasue its device disabled."));
}

// The row's type code picks the colour, and read-only fields may get another shade. Code 1 shows
// the editable name in magenta and the read-only counter in dark magenta; code 2 gives dark cyan
// for both.
TEST_F(ModelFixture, TypeCodeChoosesForeground)
{
    model->table().rowAt(0)->setTypeCode(1);
    templateRow->setTypeCode(2); // row 1 takes its template's code
    expectBrush(model->data(at(0, Name), Qt::ForegroundRole), QColor(Qt::magenta));
    expectBrush(model->data(at(0, Counter), Qt::ForegroundRole), QColor(Qt::darkMagenta));
    expectBrush(model->data(at(1, Name), Qt::ForegroundRole), QColor(Qt::darkCyan));
    expectBrush(model->data(at(1, Counter), Qt::ForegroundRole), QColor(Qt::darkCyan));
}

TEST_F(ModelFixture, FlagsFollowEditabilityAndConditions)
{
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    EXPECT_EQ(model->flags(QModelIndex()), Qt::ItemIsEnabled);
    // An editable text cell gets the editable flag, but a checkbox gets the checkable one instead,
    // so that it is toggled and not opened in an editor. The read-only counter gets neither.
    EXPECT_EQ(model->flags(at(0, Name)), base | Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(at(0, Enabled)), base | Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->flags(at(0, Counter)), base);
    // The same field in two rows: its condition asks for mode 1, which holds in row 0 and fails in
    // row 1.
    EXPECT_EQ(model->flags(at(0, Extra)), base | Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(at(1, Extra)), base);
    EXPECT_EQ(model->flags(at(0, Secret)), base | Qt::ItemIsEditable);
    // Secret has editableInTemplate set to false, so the switch to template mode alone makes it
    // read-only.
    model->setTemplateMode(true);
    EXPECT_EQ(model->flags(at(0, Secret)), base);
    // Read-only here, but in use: not greyed like disabled text.
    EXPECT_FALSE(model->data(at(0, Secret), Qt::ForegroundRole).isValid());
}

// A column without a title shows its field id, as mode does. The tooltip is the field's
// description and falls back to the title, as for name. A vertical header and a section one past
// the last column answer an invalid value.
TEST_F(ModelFixture, HeadersAreHorizontalTitles)
{
    EXPECT_EQ(model->headerData(0, Qt::Horizontal), QVariant("Name"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole), QVariant("Name"));
    EXPECT_EQ(model->headerData(Note, Qt::Horizontal, Qt::ToolTipRole), QVariant("A note"));
    EXPECT_EQ(model->headerData(Mode, Qt::Horizontal), QVariant("mode"));
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(FieldCount, Qt::Horizontal).isValid());
}

TEST(ModelColumns, DescriptionWithoutFields)
{
    TableDescription empty;
    DeviceTableModel model;
    EXPECT_EQ(model.columnCount(), 0);
    model.setTableDescription(&empty);
    EXPECT_EQ(model.columnCount(), 0);
    // Both mappings answer 0 although there is no column 0, so a 0 from them does not prove that
    // the column exists.
    EXPECT_EQ(model.fieldOfColumn(0), 0);
    EXPECT_EQ(model.columnOfField(0), 0);

    // Asked before the description was bound, the columns still follow it.
    TableDescription described;
    readDescription(described);
    model.setTableDescription(&described);
    EXPECT_EQ(model.columnCount(), int(FieldCount));
    EXPECT_EQ(model.table().columns(), described.columnIds());
}

// setData: one table of edits on the fixture's rows.
struct EditCase
{
    const char* name;
    int row;
    int field;
    int role;
    QVariant value;
    // What setData returns. True does not mean that something changed: writing an equal value is
    // accepted too, yet adds no undo entry and sends no signal.
    bool result;
    QVariant stored; // the cell afterwards (template values included)
    bool changes;    // one per-cell dataChanged and one undo entry
};

// Option 7 lies outside 0 to 2 and becomes 0, not the last option. For a checkbox, 2 (Qt::Checked)
// stores true, while 0 and 1 (partially checked) store false. Row 1 refuses the check on flag
// because its mode is 0 and the condition asks for 1. Clearing level writes the default 3 over an
// equal 3, hence no change.
const EditCase editCases[] = {
    {"EditText", 0, Name, Qt::EditRole, "z", true, "z", true},
    {"EditEqualText", 0, Name, Qt::EditRole, "a", true, "a", false},
    {"EditEqualInherited", 1, Note, Qt::EditRole, "tpl", true, "tpl", false},
    {"CopyTextWrites", 0, Name, Role::copyText, "c", true, "c", true},
    {"ClampsOption", 0, Mode, Qt::EditRole, 7, true, 0, true},
    {"KeepsOption", 1, Mode, Qt::EditRole, 2, true, 2, true},
    {"CheckTwoStoresTrue", 0, Flag, Qt::CheckStateRole, 2, true, true, true},
    {"CheckZeroStoresFalse", 0, Enabled, Qt::CheckStateRole, 0, true, false, true},
    {"CheckOneStoresFalse", 0, Enabled, Qt::CheckStateRole, 1, true, false, true},
    {"CheckRefusedOnText", 0, Name, Qt::CheckStateRole, 2, false, "a", false},
    {"CheckRefusedByCondition", 1, Flag, Qt::CheckStateRole, 2, false, QVariant(), false},
    {"CheckRefusedReadOnly", 0, Counter, Qt::CheckStateRole, 2, false, 1, false},
    {"ClearPrimaryWritesDefault", 0, Level, Role::clearCell, QVariant(), true, 3, false},
    {"ClearInheritedShowsTemplate", 0, Note, Role::clearCell, QVariant(), true, "tpl", true},
    {"UnsupportedRole", 0, Name, Qt::DisplayRole, "q", false, "a", false},
};

class Edits : public ModelFixture, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(Edits, Apply)
{
    const EditCase& c = GetParam();
    const QModelIndex index = at(c.row, c.field);
    // Created after SetUp has filled the rows, so the counts cover the one edit alone.
    QSignalSpy cells(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy dependents(model.get(), qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));

    EXPECT_EQ(model->setData(index, c.value, c.role), c.result);
    // Read from the table and not through data(), so it is the stored value: for a select cell the
    // option number, not its title.
    EXPECT_EQ(cell(*model, c.row, c.field), c.stored);
    EXPECT_EQ(model->undoList().size(), c.changes ? 1 : 0);
    // Fatal, because the lines below read the first recorded signal.
    ASSERT_EQ(cells.count(), c.changes ? 1 : 0);
    EXPECT_EQ(dependents.count(), c.changes ? 1 : 0);
    if (c.changes) {
        EXPECT_EQ(cells.at(0).at(0).toModelIndex(), index);
        EXPECT_EQ(cells.at(0).at(1).toModelIndex(), index);
    }
}

INSTANTIATE_TEST_SUITE_P(Model, Edits, ::testing::ValuesIn(editCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Clearing depends on the kind of column. Note is marked isPrimary: false, so its own value is
// dropped and the template's shows again, without override background or tooltip. Level lacks that
// mark and has its default written into the row.
TEST_F(ModelFixture, ClearCellDropsOverride)
{
    ASSERT_TRUE(model->data(at(0, Note), Qt::BackgroundRole).isValid());
    ASSERT_TRUE(model->setData(at(0, Note), QVariant(), Role::clearCell));
    EXPECT_FALSE(model->table().rowAt(0)->hasOwnValue(Note));
    EXPECT_FALSE(model->data(at(0, Note), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model->data(at(0, Note), Qt::ToolTipRole).isValid());

    // A primary column gets its default back.
    ASSERT_TRUE(model->setData(at(1, Level), 7));
    ASSERT_TRUE(model->setData(at(1, Level), QVariant(), Role::clearCell));
    EXPECT_EQ(cell(*model, 1, Level), QVariant(3));
}

// The description's rule ['9', mode, '2'] fires when level becomes 9 and writes 2 into mode, which
// then shows as Auto. The value comes from the YAML as text, hence the string "2" in the cell. The
// edit and its cascade are separate undo entries and separate signals.
TEST_F(ModelFixture, OnChangeSetsTargetAndUndoTakesTwoSteps)
{
    QSignalSpy cells(model.get(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model->setData(at(0, Level), "9"));
    EXPECT_EQ(cell(*model, 0, Mode), QVariant("2"));
    EXPECT_EQ(model->data(at(0, Mode), Qt::EditRole), QVariant("Auto"));
    EXPECT_EQ(model->undoList().size(), 2);
    EXPECT_EQ(cells.count(), 2);

    // Undo runs backwards, so the cascaded write goes first and level still holds "9" until the
    // second step.
    model->Undo();
    EXPECT_EQ(cell(*model, 0, Mode), QVariant(1));
    EXPECT_EQ(cell(*model, 0, Level), QVariant("9"));
    model->Undo();
    EXPECT_EQ(cell(*model, 0, Level), QVariant(3));
    EXPECT_FALSE(model->canUndo());
}

TEST_F(ModelFixture, BatchEndsInOneWholeTableChange)
{
    QSignalSpy cells(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy dependents(model.get(), qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));

    // endChanges without beginChanges: nothing.
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::endChanges));
    EXPECT_EQ(cells.count(), 0);

    // The brackets concern the whole table, so they are sent with an invalid index.
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::beginChanges));
    EXPECT_TRUE(model->setData(at(0, Name), "p"));
    EXPECT_TRUE(model->setData(at(1, Name), "q"));
    EXPECT_TRUE(model->setData(at(1, Enabled), 0, Qt::CheckStateRole));
    EXPECT_TRUE(model->setData(at(0, Level), "9")); // its cascade is bracketed too
    EXPECT_EQ(cells.count(), 0);
    EXPECT_EQ(dependents.count(), 0);
    // Undo is still recorded inside the bracket: two names, one checkbox, and level with its
    // cascaded mode make five entries.
    EXPECT_EQ(model->undoList().size(), 5);

    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), Role::endChanges));
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(dependents.count(), 1);
    // The closing signal spans the first to the last cell, whichever cells were edited. Its empty
    // role list means in Qt that all roles may have changed.
    EXPECT_EQ(cells.at(0).at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(cells.at(0).at(1).toModelIndex(), model->index(1, model->columnCount() - 1));
    EXPECT_TRUE(cells.at(0).at(2).value<QVector<int>>().isEmpty());

    // Cell edits are announced one by one again.
    EXPECT_TRUE(model->setData(at(0, Name), "r"));
    EXPECT_EQ(cells.count(), 2);
}

// Without rows there is no valid corner index to put into dataChanged, so that signal is left out.
// The dependents are still told once.
TEST(ModelBatch, EmptyModelSendsNoWholeTableChange)
{
    TableDescription description;
    readDescription(description);
    DeviceTableModel model;
    model.setTableDescription(&description);
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy dependents(&model, qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));
    model.setData(QModelIndex(), QVariant(), Role::beginChanges);
    model.setData(QModelIndex(), QVariant(), Role::endChanges);
    EXPECT_EQ(cells.count(), 0);
    EXPECT_EQ(dependents.count(), 1);
}

// The other way to have no cells: a row exists, but the description yields no columns.
TEST(ModelBatch, RowsWithoutColumnsSendNoWholeTableChange)
{
    TableDescription empty;
    DeviceTableModel model;
    model.setTableDescription(&empty);
    ASSERT_TRUE(model.insertRows(0, 1));
    ASSERT_EQ(model.rowCount(), 1);
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    model.setData(QModelIndex(), QVariant(), Role::beginChanges);
    model.setData(QModelIndex(), QVariant(), Role::endChanges);
    EXPECT_EQ(cells.count(), 0);
}

// Plain text keeps its hex digits in upper case, drops a 0x prefix and spaces, and counts other
// characters as bad: "1Z" gives "1" with one bad. Text that starts with a quote is turned into
// character codes instead, so "AB" in quotes gives 4142. There a backslash escapes a quote or a
// backslash, and the closing quote may be absent. Spacing groups digits in pairs from the left, so
// an odd last digit stands alone, as in "0A 0B 0".
TEST(ModelHexText, NormalisesAndCountsBadCharacters)
{
    struct Case { const char* text; bool spaced; const char* hex; int bad; } cases[] = {
        {"0x1A2", false, "1A2", 0},       {"1A 2B", false, "1A2B", 0},   {"zz", false, "", 2},
        {"1Z", false, "1", 1},            {"\"AB\"", false, "4142", 0}, {"0a0B", true, "0A 0B", 0},
        {"0X0a0b0", true, "0A 0B 0", 0},  {"\"a\\\"b\\\\\"", false, "6122625C", 0},
        {"\"open", false, "6F70656E", 0}, {"", true, "", 0},
    };
    for (const Case& c : cases) {
        int bad = 0;
        EXPECT_EQ(DeviceTableModel::hexText(QString::fromUtf8(c.text), c.spaced, &bad), QString(c.hex)) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
    }
    // The counter argument may be left out. QString compares a null and an empty string as equal,
    // so this does not tell which of them is returned.
    EXPECT_EQ(DeviceTableModel::hexText(QStringLiteral("zz"), false), QString());
}

// The cases build on each other, starting from two rows. A count of 3 still inserts a single row.
// Positions outside the table append: -1 meets four rows and lands at 4, then 99 meets five and
// lands at 5. The signal must carry the real position, not the one asked for, or views would look
// at the wrong row.
TEST_F(ModelFixture, InsertRowsAnnouncesWhereTheRowWent)
{
    struct Case { int asked; int count; int announced; } cases[] = {
        {1, 1, 1}, {0, 3, 0}, {-1, 1, 4}, {99, 1, 5},
    };
    int rows = model->rowCount();
    for (const Case& c : cases) {
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        ASSERT_TRUE(model->insertRows(c.asked, c.count));
        ASSERT_EQ(inserted.count(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row, equal here because one
        // row is added.
        EXPECT_EQ(inserted.at(0).at(1).toInt(), c.announced) << c.asked;
        EXPECT_EQ(inserted.at(0).at(2).toInt(), c.announced) << c.asked;
        EXPECT_EQ(model->rowCount(), ++rows);
        // The announced row is the new one: defaults, nothing else.
        EXPECT_EQ(cell(*model, c.announced, Level), QVariant(3));
        EXPECT_EQ(cell(*model, c.announced, Name), QVariant());
    }
    // An empty insertion is refused, and so is one below a cell, since the table is flat.
    EXPECT_FALSE(model->insertRows(0, 0));
    EXPECT_FALSE(model->insertRows(0, 1, model->index(0, 0)));
    EXPECT_EQ(model->rowCount(), rows);
}

TEST(ModelInsert, AutoincrementCountsFromOne)
{
    TableDescription description;
    readDescription(description);
    DeviceTableModel model;
    model.setTableDescription(&description);
    QSignalSpy dependents(&model, qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged));
    ASSERT_TRUE(model.insertRows(0, 1));
    EXPECT_EQ(cell(model, 0, Counter), QVariant(1));
    ASSERT_TRUE(model.insertRows(1, 1));
    EXPECT_EQ(cell(model, 1, Counter), QVariant(2));
    EXPECT_EQ(cell(model, 1, Enabled).toBool(), true);
    EXPECT_EQ(dependents.count(), 2);
    // Inserting rows tells the dependents, once for each call here, but is not an undo step.
    EXPECT_TRUE(model.undoList().isEmpty());

    // A counter read from a file may already stand at the top of the range.
    model.table().rowAt(1)->setValue(Counter, DataTree(std::numeric_limits<int>::max()));
    ASSERT_TRUE(model.insertRows(2, 1));
    // Read as 64 bits: with a 32-bit int, 2147483647 must be followed by 2147483648 and not wrap
    // to a negative number.
    EXPECT_EQ(cell(model, 2, Counter).toLongLong(), qint64(std::numeric_limits<int>::max()) + 1);
}

TEST_F(ModelFixture, RemoveRowsChecksItsRange)
{
    // Watches the announcement before the removal, so a refused call that had already begun one
    // would be noticed.
    QSignalSpy removing(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    // With two rows, {1, 2} runs past the end and {2, 1} starts there. For {1, INT_MAX} the sum of
    // row and count does not fit an int, so the range check must not rely on adding them.
    struct Case { int row; int count; } refused[] = {{-1, 1}, {0, 0}, {1, 2}, {2, 1}, {0, 3}, {1, INT_MAX}};
    for (const Case& c : refused)
        EXPECT_FALSE(model->removeRows(c.row, c.count)) << c.row << "," << c.count;
    EXPECT_FALSE(model->removeRows(0, 1, model->index(0, 0)));
    EXPECT_EQ(removing.count(), 0);
    EXPECT_EQ(model->rowCount(), 2);

    ASSERT_TRUE(model->removeRows(0, 1));
    ASSERT_EQ(removing.count(), 1);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(cell(*model, 0, Name), QVariant("b"));
}

// Qt counts the destination in the table as it was before the move and means "in front of this
// row". Moving up by delta gives row + delta, moving down gives row + delta + 1: row 0 by 2 is
// announced as 3, row 3 by -2 as 1.
TEST_F(ModelFixture, MoveRowAnnouncesQtDestination)
{
    addRow({{"name", "c"}});
    addRow({{"name", "d"}});
    const auto names = [this] {
        QStringList list;
        for (int i = 0; i < model->rowCount(); ++i)
            list << cell(*model, i, Name).toString();
        return list.join(QString());
    };
    // Each case starts from the order the one before it left. Zero delta and targets outside the
    // four rows are refused and leave the order as it was.
    struct Case { int row; int delta; bool ok; int destination; const char* after; } cases[] = {
        {0, 0, false, -1, "abcd"}, {0, -1, false, -1, "abcd"}, {3, 1, false, -1, "abcd"},
        {0, 4, false, -1, "abcd"}, {-1, 1, false, -1, "abcd"},
        {0, 1, true, 2, "bacd"},   {1, -1, true, 0, "abcd"},   {0, 2, true, 3, "bcad"},
        {3, -2, true, 1, "bdca"},  {0, 3, true, 4, "dcab"},
    };
    for (const Case& c : cases) {
        QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
        EXPECT_EQ(model->setData(model->index(c.row, 0), c.delta, Role::moveRow), c.ok) << c.row << c.delta;
        // A row of -1 yields an invalid index above, so the row number is also handed to moveRow
        // directly.
        if (c.row < 0) {
            EXPECT_FALSE(model->moveRow(c.row, c.delta));
        }
        EXPECT_EQ(names(), QString(c.after)) << c.row << "," << c.delta;
        ASSERT_EQ(moved.count(), c.ok ? 1 : 0);
        if (c.ok) {
            // Argument 4 of rowsMoved is the destination row.
            EXPECT_EQ(moved.at(0).at(4).toInt(), c.destination) << c.row << "," << c.delta;
        }
    }
}

TEST_F(ModelFixture, ModelTesterSeesConsistentModel)
{
    // Must stand before the tester, so that its first reports are caught, and outlive it; the
    // inner scope ends the tester before the messages are read.
    TesterWarnings warnings;
    {
        // Warning mode makes the tester log its complaints instead of ending the run, which is
        // what lets the handler collect them.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        model->insertRows(0, 1);
        model->insertRows(99, 1);
        model->setData(at(1, Name), "x");
        model->moveRow(0, 3);
        model->moveRow(3, -2);
        model->moveRow(1, 1);
        model->setData(QModelIndex(), QVariant(), Role::beginChanges);
        model->setData(at(2, Level), "9");
        model->setData(QModelIndex(), QVariant(), Role::endChanges);
        model->removeRows(1, 2);
        model->ParamModelChanges();
        model->Undo();
        model->Redo();
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        // Goes to the table past the model's insertRows. The model answers with a reset that comes
        // later from the event loop, so the spy has to wait before the rows are touched again.
        model->table().insertRow(-1);
        ASSERT_TRUE(reset.wait(30000));
        model->removeRows(0, model->rowCount());
    }
    EXPECT_TRUE(TesterWarnings::messages().isEmpty()) << TesterWarnings::messages().join("\n").toStdString();
}

// The first argument asks for columns that are inherited in every row, the second for read-only
// ones. Primary columns are listed even when no row has a value in them, as extra, secret and flag
// show.
TEST_F(ModelFixture, ExportChoosesColumns)
{
    const auto cols = [](const DataTree& tree) { return tree.value("cols").toStringList(); };
    // note is inherited in every row but row 0; counter is read-only.
    EXPECT_EQ(cols(model->exportData(false, false)),
              (QStringList{"name", "mode", "enabled", "note", "code", "level", "extra", "secret", "flag"}));
    EXPECT_EQ(cols(model->exportData(false, true)),
              (QStringList{"name", "mode", "enabled", "note", "counter", "code", "level", "extra", "secret", "flag"}));
    // Row 0 held the one own note, so after this the column is inherited throughout and appears
    // just on request.
    model->setData(at(0, Note), QVariant(), Role::clearCell);
    EXPECT_FALSE(cols(model->exportData(false, false)).contains("note"));
    EXPECT_TRUE(cols(model->exportData(true, false)).contains("note"));

    // A row's own values only; the template's do not travel.
    const DataTree exported = model->exportData(true, false);
    ASSERT_EQ(exported.value("rows").size(), 2);
    // The cells of an exported row follow the order of cols, so the position is looked up there
    // and not taken from the field number.
    const int note = cols(exported).indexOf("note");
    EXPECT_FALSE(exported.value("rows").at(1).at(note).scalar().isValid());
}

// Imports into an empty model with its own description. The rows are there as soon as importData
// returns, while the reset comes later from the event loop, one for both rows together. Nothing is
// added to the undo list.
TEST_F(ModelFixture, ImportUpdatesRowsAndResetsOnce)
{
    const DataTree exported = model->exportData(true, true);
    TableDescription again;
    readDescription(again);
    DeviceTableModel copy;
    copy.setTableDescription(&again);
    QSignalSpy reset(&copy, &QAbstractItemModel::modelReset);
    copy.importData(exported);
    EXPECT_EQ(copy.rowCount(), 2);
    EXPECT_EQ(cell(copy, 0, Name), QVariant("a"));
    EXPECT_EQ(cell(copy, 1, Code), QVariant("zz"));
    ASSERT_TRUE(reset.wait(30000));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(copy.undoList().isEmpty());
}

} // namespace
