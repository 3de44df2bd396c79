/*
 * Asks a table delegate for editors and checks which editor a field descriptor yields, how it is
 * limited, and how values pass into it and back. field() builds the descriptor; make() hands it
 * straight to the delegate, while cell() stores it in a one-cell model so that the same work goes
 * through an index. Keys pressed in an editor come out as signals of the delegate. Hex display and
 * the expression field factory are static settings that outlive a delegate, so the fixture resets
 * both after each test.
 */
#include "config/description/treeitemconfigfield.h"
#include "config/model/devicetablerole.h"
#include "config/params/fieldmetatypes.h"
#include "widgets/delegate/hexdisplay.h"
#include "widgets/delegate/tabledelegate.h"
#include "widgets/editors/customeventscombobox.h"
#include "widgets/editors/customeventshexspinbox.h"
#include "widgets/editors/customeventslineedit.h"
#include "widgets/editors/customeventsspinbox.h"
#include "widgets/inputs/fileinput.h"
#include "widgets/inputs/folderinput.h"
#include "widgets/multi/multiinput.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFrame>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// The defaults let a case name only what matters to it. Members are filled by position, so an
// empty string holds the place of one that is skipped, as in {"string", "", "expression"}.
struct FieldShape
{
    const char* type;
    const char* multiselect = "";
    const char* format = "";
    const char* filter = "";
};

SelectOption option(const QString& title, const QVariant& value)
{
    SelectOption o;
    o.title = title;
    o.value = value;
    return o;
}

// Options are filled in whatever the type. Their values equal their positions, so "On" is both
// index 1 and value 1.
TreeItemConfigField field(const FieldShape& shape)
{
    TreeItemConfigField f;
    f.type = QString::fromLatin1(shape.type);
    f.id = QStringLiteral("f");
    f.title = QStringLiteral("Field");
    f.options.multiselectType = QString::fromLatin1(shape.multiselect);
    f.format = QString::fromLatin1(shape.format);
    f.filter = QString::fromLatin1(shape.filter);
    if (f.type == QLatin1String("bool"))
        f.options.options = {option("No", 0), option("Yes", 1)};
    else
        f.options.options = {option("Off", 0), option("On", 1), option("Auto", 2)};
    return f;
}

// An empty result means no line edit or no validator. A validator of another class gives "?", so
// that it can't pass for an editor without a pattern.
QString patternOf(QWidget* editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !line->validator())
        return QString();
    auto* validator = qobject_cast<const QRegularExpressionValidator*>(line->validator());
    return validator ? validator->regularExpression().pattern() : QStringLiteral("?");
}

// At least one digit has to end the mantissa: ".5" matches but "5." is only the beginning of a
// number. The tests compare this text literally with the delegate's pattern.
const QString doublePattern = QStringLiteral("[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?");

class Delegate : public ::testing::Test
{
protected:
    // Done here and not at the end of a test because a failed ASSERT leaves the test body early.
    // An installed factory may also hold references to that test's locals.
    void TearDown() override
    {
        HexDisplay::setEnabled(false);
        TableDelegate::setExpressionFieldFactory({});
    }

    // The caller owns the editor although it also has a Qt parent. Deleting it first removes it
    // from the parent's children, so it is not deleted twice as long as the pointer goes before
    // the fixture does.
    std::unique_ptr<QWidget> make(const TreeItemConfigField& f, const QModelIndex& index = QModelIndex())
    {
        return std::unique_ptr<QWidget>(delegate.createFieldEditor(&parent, f, index));
    }

    // One cell that answers the delegate's roles like a table model does.
    QModelIndex cell(const TreeItemConfigField& f, const QVariant& edit)
    {
        // Clearing the model makes an index from an earlier call invalid, so a test works with one
        // cell at a time.
        model.clear();
        auto* item = new QStandardItem;
        item->setData(QVariant::fromValue(f), DeviceTableRole::fieldDescription);
        item->setData(edit, Qt::EditRole);
        model.appendRow(item);
        return model.index(0, 0);
    }

    QWidget parent;
    TableDelegate delegate;
    QStandardItemModel model;
};

// A multiselect type goes before the field type: "checkbox" alone has no editor, but with "list"
// it gets a MultiInput. Hex display changes the editor of "hexint" and leaves "int" as it is.
TEST_F(Delegate, ChoosesTheEditorByTheDescriptorInOrder)
{
    const struct {
        FieldShape shape;
        bool hex;
        const char* editor; // class name; null: no editor
    } cases[] = {
        {{"int"}, false, "CustomEventsSpinBox"},
        {{"hexint"}, false, "CustomEventsSpinBox"},
        {{"hexint"}, true, "CustomEventsHexSpinBox"},
        {{"int"}, true, "CustomEventsSpinBox"},
        {{"int", "mask"}, false, "MultiInput"},
        {{"checkbox", "list"}, false, "MultiInput"},
        {{"string"}, false, "CustomEventsLineEdit"},
        {{"double"}, false, "CustomEventsLineEdit"},
        {{"string", "", "expression"}, false, "CustomEventsLineEdit"},
        {{"select"}, false, "CustomEventsComboBox"},
        {{"bool"}, false, "CustomEventsComboBox"},
        {{"dir"}, false, "FolderInput"},
        {{"file"}, false, "FileInput"},
        {{"checkbox"}, false, nullptr},
        {{"yaml_params"}, false, nullptr},
        {{"hidden"}, false, nullptr},
        {{""}, false, nullptr},
    };
    for (const auto& c : cases) {
        // Set before the editor is made, since the setting decides which class is created.
        HexDisplay::setEnabled(c.hex);
        const auto editor = make(field(c.shape));
        const std::string name = std::string(c.shape.type) + "/" + c.shape.multiselect + "/" + c.shape.format;
        if (!c.editor) {
            EXPECT_EQ(editor, nullptr) << name;
            continue;
        }
        ASSERT_NE(editor, nullptr) << name;
        // The parent's class name would not match, so this checks the concrete class that the
        // meta-object reports.
        EXPECT_STREQ(editor->metaObject()->className(), c.editor) << name;
        EXPECT_EQ(editor->parentWidget(), &parent) << name;
    }
    HexDisplay::setEnabled(false);
    // "mask" and "values" give the same editor class; only the first puts it into mask mode.
    const auto mask = make(field({"int", "mask"}));
    EXPECT_TRUE(static_cast<MultiInput*>(mask.get())->isMask());
    const auto list = make(field({"int", "values"}));
    EXPECT_FALSE(static_cast<MultiInput*>(list.get())->isMask());
}

// The item carries a text but nothing under the descriptor role, and createEditor() answers that
// with null rather than a default editor.
TEST_F(Delegate, CellWithoutDescriptorHasNoEditor)
{
    model.appendRow(new QStandardItem("plain"));
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    EXPECT_EQ(editor, nullptr);
}

// A filter sets the pattern of a string field, with or without the expression format. For a double
// the number pattern wins over the filter.
TEST_F(Delegate, TextPatternComesFromTheFilterButDoublesAreNumbers)
{
    const struct {
        FieldShape shape;
        QString pattern;
    } cases[] = {
        {{"string"}, QString()},
        {{"string", "", "", "[a-z]+"}, "[a-z]+"},
        {{"double"}, doublePattern},
        {{"double", "", "", "[a-z]+"}, doublePattern},
        {{"string", "", "expression", "[0-9]+"}, "[0-9]+"},
    };
    for (const auto& c : cases) {
        const auto editor = make(field(c.shape));
        EXPECT_EQ(patternOf(editor.get()), c.pattern) << c.shape.type << " " << c.shape.filter;
        // The error text goes with the pattern: an editor that accepts any text has none.
        const QString error = static_cast<CustomEventsLineEdit*>(editor.get())->errorText;
        EXPECT_EQ(error, c.pattern.isEmpty() ? QString() : QStringLiteral("Invalid symbol entered."));
    }

    const auto number = make(field({"double", "", "", "[a-z]+"}));
    // The validator judges each key as it is typed. "a" and "x" are refused, while "e" passes
    // because "-12e" can still grow into a number.
    QTest::keyClicks(number.get(), "-1a2e5x");
    EXPECT_EQ(static_cast<QLineEdit*>(number.get())->text(), "-12e5") << "only an exponent mark among letters";
}

TEST_F(Delegate, SpinBoxesHaveNoButtonsAndTheWholeRangeUnlessBounded)
{
    for (const char* type : {"int", "hexint"}) {
        for (bool hex : {false, true}) {
            HexDisplay::setEnabled(hex);
            const auto editor = make(field({type}));
            auto* spin = qobject_cast<QSpinBox*>(editor.get());
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
            EXPECT_EQ(spin->minimum(), INT_MIN) << type;
            EXPECT_EQ(spin->maximum(), INT_MAX) << type;
            // A stored value far beyond Qt's default 0..99 survives a commit.
            delegate.setFieldEditorData(spin, 70000, field({type}));
            QVariant value;
            // Reading the value back would give a smaller number if the editor had cut 70000 to
            // its range.
            ASSERT_TRUE(delegate.fieldEditorValue(spin, value, field({type})));
            EXPECT_EQ(value.toInt(), 70000) << type << " hex " << hex;
        }
    }
    // The inner loop ends with hex display on; the bounds below are checked without it.
    HexDisplay::setEnabled(false);

    TreeItemConfigField bounded = field({"int"});
    // Bounds are doubles but the spin box holds ints. The lower one becomes -6, not the -5 that
    // cutting off the fraction would give, and the upper one becomes 10.
    bounded.minimum = -5.6;
    bounded.maximum = 10.4;
    const auto editor = make(bounded);
    auto* spin = static_cast<QSpinBox*>(editor.get());
    EXPECT_EQ(spin->minimum(), -6);
    EXPECT_EQ(spin->maximum(), 10);

    TreeItemConfigField onlyMin = field({"int"});
    // Converting 1e12 straight to int is undefined in C++, so the limit has to be applied before
    // the conversion. With no maximum given, the range shrinks to the single value INT_MAX.
    onlyMin.minimum = 1e12;
    const auto huge = make(onlyMin);
    EXPECT_EQ(static_cast<QSpinBox*>(huge.get())->minimum(), INT_MAX) << "a bound beyond int is clamped";
    EXPECT_EQ(static_cast<QSpinBox*>(huge.get())->maximum(), INT_MAX);
}

TEST_F(Delegate, EditorKeysBecomeTheDelegatesMoveSignals)
{
    QSignalSpy next(&delegate, &TableDelegate::goNextRow);
    QSignalSpy right(&delegate, &TableDelegate::rightPressed);
    const struct {
        FieldShape shape;
        bool hasRight;
    } cases[] = {{{"int"}, true}, {{"string"}, true}, {{"double"}, true}, {{"select"}, false}};
    for (const auto& c : cases) {
        const auto editor = make(field(c.shape));
        // Both spies listen to the one delegate shared by all cases, so their counts start afresh
        // for each editor.
        next.clear();
        right.clear();
        QTest::keyClick(editor.get(), Qt::Key_Return);
        EXPECT_EQ(next.count(), 1) << c.shape.type;
        QTest::keyClick(editor.get(), Qt::Key_Right);
        // A combo box passes on Return but not Right.
        EXPECT_EQ(right.count(), c.hasRight ? 1 : 0) << c.shape.type;
    }
}

// Text goes in and a typed value comes out: "2.5" returns as a double, and "On" as its option
// value 1. A title that no option has ends at the first option, hence 0.
TEST_F(Delegate, ValuesComeBackForEachKind)
{
    // The folder is given with a trailing slash and is expected back with it.
    const QString folder = QDir::tempPath() + QStringLiteral("/");
    const struct {
        FieldShape shape;
        QVariant in;
        QVariant out;
    } cases[] = {
        {{"int"}, 123456, 123456},
        {{"int"}, -42, -42},
        {{"hexint"}, 255, 255},
        {{"string"}, "abc def", "abc def"},
        {{"double"}, "2.5", 2.5},
        {{"double"}, "-1e3", -1000.0},
        {{"select"}, "On", 1},
        {{"select"}, "nothing like it", 0},
        {{"bool"}, "Yes", 1},
        {{"bool"}, "No", 0},
        {{"dir"}, folder, folder},
        {{"file"}, "/tmp", "/tmp"},
        {{"int", "mask"}, 5u, 5u},
        {{"string", "list"}, QStringList{"1", "4"}, QStringList{"1", "4"}},
    };
    for (const auto& c : cases) {
        const TreeItemConfigField f = field(c.shape);
        const auto editor = make(f);
        delegate.setFieldEditorData(editor.get(), c.in, f);
        QVariant value;
        ASSERT_TRUE(delegate.fieldEditorValue(editor.get(), value, f)) << c.shape.type;
        EXPECT_EQ(value, c.out) << c.shape.type << " " << c.in.toString().toStdString();
        // Checked separately because QVariant treats numbers of different types as equal, for
        // instance int 1 and double 1.0.
        EXPECT_EQ(value.userType(), c.out.userType()) << c.shape.type;
    }
    QVariant none;
    // Without an editor the result depends on the type: false for a checkbox, true for a string.
    // In the second case the value is left untouched, so true alone does not promise a valid
    // value.
    EXPECT_FALSE(delegate.fieldEditorValue(nullptr, none, field({"checkbox"})));
    EXPECT_TRUE(delegate.fieldEditorValue(nullptr, none, field({"string"})));
    EXPECT_FALSE(none.isValid());
}

// Both bounds belong to the range, and the number is compared after parsing: "1e1" is 10 and
// passes, "1e2" is 100 and is refused. Empty text is accepted and reads as 0.
TEST_F(Delegate, DoubleIsWrittenOnlyWithinItsBounds)
{
    TreeItemConfigField f = field({"double"});
    f.minimum = 0.0;
    f.maximum = 10.0;
    const struct {
        const char* text;
        bool accepted;
        double value;
    } cases[] = {
        {"10", true, 10}, {"0", true, 0},       {"10.5", false, 0}, {"-0.1", false, 0},
        {"", true, 0},    {"1e1", true, 10},    {"1e2", false, 0},  {"5.25", true, 5.25},
    };
    const auto editor = make(f);
    for (const auto& c : cases) {
        // "10.5" and "-0.1" fit the number pattern, so it is fieldEditorValue() that refuses them,
        // not the validator.
        static_cast<QLineEdit*>(editor.get())->setText(c.text);
        QVariant value;
        EXPECT_EQ(delegate.fieldEditorValue(editor.get(), value, f), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(value.toDouble(), c.value) << c.text;
        }
    }

    // Through the model: a refused value leaves the cell alone.
    const QModelIndex index = cell(f, 3.5);
    std::unique_ptr<QWidget> cellEditor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    static_cast<QLineEdit*>(cellEditor.get())->setText("11");
    delegate.setModelData(cellEditor.get(), &model, index);
    EXPECT_EQ(index.data(Qt::EditRole).toDouble(), 3.5);
    // The refusal leaves the editor usable: the next value within bounds is written through the
    // same one.
    static_cast<QLineEdit*>(cellEditor.get())->setText("7");
    delegate.setModelData(cellEditor.get(), &model, index);
    EXPECT_EQ(index.data(Qt::EditRole).toDouble(), 7.0);
}

TEST_F(Delegate, CellComboUsesTheCellsOptionsAndOpensAtOnce)
{
    TreeItemConfigField f = field({"select"});
    const QModelIndex index = cell(f, "Two");
    FieldOptions own;
    own.options = {option("One", 10), option("Two", 20), option("A much longer option title than the box", 30)};
    // Set before createEditor(), which fills the combo box. The descriptor also has three options,
    // so it is the value 30, not the count, that shows the cell's own list was taken.
    model.setData(index, QVariant::fromValue(own), DeviceTableRole::cellOptions);

    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto* combo = qobject_cast<CustomEventsComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemData(2).toInt(), 30);
    // Makes the box narrower than its longest title, so that the widths of list and box can be
    // told apart.
    combo->resize(40, combo->height());
    delegate.setEditorData(combo, index);
    EXPECT_EQ(combo->currentText(), "Two");
    EXPECT_TRUE(combo->view()->isVisible()) << "the list opens at once in a cell";
    // The open list is as wide as the longest title plus 30 pixels.
    const int wanted = QFontMetrics(combo->font()).horizontalAdvance(combo->itemText(2)) + 30;
    for (QFrame* frame : combo->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_EQ(frame->width(), wanted);
    EXPECT_EQ(combo->width(), 40) << "the box keeps its size";
    combo->hidePopup();

    combo->setCurrentIndex(0);
    // What is written is the option's value: the edit role held the title "Two" before and holds
    // 10 afterwards.
    delegate.setModelData(combo, &model, index);
    EXPECT_EQ(index.data(Qt::EditRole).toInt(), 10);
}

TEST_F(Delegate, FieldDataOpensNoPopupAndMatchesStoredValuesFirst)
{
    // Titles that look like other options' values.
    TreeItemConfigField f = field({"select"});
    // The titles are crossed with the values on purpose: "2" stands for 0 and "0" for 1, so a
    // match by title and a match by value end at different entries.
    f.options.options = {option("2", 0), option("0", 1), option("Two", 2)};
    const auto editor = make(f);
    auto* combo = static_cast<QComboBox*>(editor.get());

    // The last argument marks a stored value, which is matched against option values first. Here 2
    // finds "Two", although the first option is titled "2".
    delegate.setFieldEditorData(combo, 2, f, true);
    EXPECT_EQ(combo->currentText(), "Two");
    EXPECT_FALSE(combo->view()->isVisible());
    // Without that argument the text is taken as a title, so this picks the option with value 1,
    // not the one with value 0.
    delegate.setFieldEditorData(combo, "0", f);
    EXPECT_EQ(combo->currentText(), "0") << "a cell's edit role holds the title";
    delegate.setFieldEditorData(combo, "Two", f, true);
    EXPECT_EQ(combo->currentText(), "Two") << "a stored title still matches by title";

    TreeItemConfigField yesNo = field({"bool"});
    const auto box = make(yesNo);
    // The stored true matches the option value 1.
    delegate.setFieldEditorData(box.get(), true, yesNo, true);
    EXPECT_EQ(static_cast<QComboBox*>(box.get())->currentText(), "Yes");
}

// Keeps what the factory was given, so that the test can compare it after the delegate has
// returned the editor.
class Expression : public CustomEventsLineEdit
{
public:
    using CustomEventsLineEdit::CustomEventsLineEdit;
    QModelIndex index;
    ScriptCompiler* compiler = nullptr;
};

// The factory only creates the widget. The delegate then adds the pattern and the key handling, so
// a factory's line edit behaves like the built-in one.
TEST_F(Delegate, ExpressionFieldsComeFromTheInstalledFactory)
{
    TreeItemConfigField f = field({"double", "", "expression", "[a-z]+"});
    int calls = 0;
    TableDelegate::setExpressionFieldFactory(
        [&](QWidget* parent, ScriptCompiler* compiler, ExpressionDialog*, const QModelIndex& index) {
            ++calls;
            auto* line = new Expression(parent);
            line->setObjectName("expression");
            line->index = index;
            line->compiler = compiler;
            return line;
        });
    const QModelIndex index = cell(f, "1.5");
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    // An assertion and not an expectation, because the cast below is valid only if the factory
    // made the editor.
    ASSERT_EQ(calls, 1);
    auto* line = static_cast<Expression*>(editor.get());
    EXPECT_EQ(line->objectName(), "expression");
    EXPECT_EQ(line->index, index);
    EXPECT_EQ(patternOf(line), doublePattern) << "the text set-up applies to expression fields too";
    QSignalSpy next(&delegate, &TableDelegate::goNextRow);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(next.count(), 1);

    // The editor window's close writes the text back and ends the edit.
    QList<QWidget*> closed;
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor,
                     [&](QWidget* editor) { closed.append(editor); });
    // The test uses the line's dblClick signal to trigger windowClosed(). Until then the new text
    // exists only in the editor; afterwards it is in the model, and closeEditor has been emitted
    // once with this line.
    QObject::connect(line, &CustomEventsLineEdit::dblClick, &delegate, &TableDelegate::windowClosed);
    line->setText("42");
    emit line->dblClick();
    EXPECT_EQ(index.data(Qt::EditRole).toString(), "42");
    EXPECT_EQ(closed, QList<QWidget*>{line});

    // Plain fields never ask the factory; without one expression fields are
    // plain line edits.
    make(field({"string"}));
    EXPECT_EQ(calls, 1);
    TableDelegate::setExpressionFieldFactory({});
    const auto plain = make(f);
    EXPECT_STREQ(plain->metaObject()->className(), "CustomEventsLineEdit");
}

} // namespace
