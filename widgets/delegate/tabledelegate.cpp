/*
 * Turns a field description into an editor, fills that editor and reads it back, for table cells
 * as well as for forms. The cell methods fetch the description from the model and hand over to the
 * field methods, which a form can call without an index. Creating, filling and reading each
 * classify the field anew through kindOf, so a new editor kind needs a case in all three.
 * Expression fields have a second way to commit: when their separate editor window closes,
 * windowClosed() stores the text itself.
 */
#include "widgets/delegate/tabledelegate.h"

#include "config/description/fieldoptions.h"
#include "config/description/treeitemconfigfield.h"
#include "config/model/devicetablerole.h"
#include "config/params/fieldmetatypes.h"
#include "widgets/delegate/hexdisplay.h"
#include "widgets/editors/customeventscombobox.h"
#include "widgets/editors/customeventshexspinbox.h"
#include "widgets/editors/customeventslineedit.h"
#include "widgets/editors/customeventsspinbox.h"
#include "widgets/inputs/fileinput.h"
#include "widgets/inputs/folderinput.h"
#include "widgets/multi/multiinput.h"

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// One backslash before the point: a literal point in the pattern.
const char* const doublePattern = "[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?";
// Where an expression field remembers the cell it was made for.
const char* const cellProperty = "tableDelegateCell";

// One factory for all delegates, created on first use and empty until a program sets one.
TableDelegate::ExpressionFieldFactory& expressionFactory()
{
    static TableDelegate::ExpressionFieldFactory factory;
    return factory;
}

// The editor a field gets. ORDER: createFieldEditor, setFieldEditorData and
// fieldEditorValue all decide by these tests, in this order.
enum class EditorKind { Multi, Spin, HexSpin, Text, Combo, Folder, File, None };

// A multiselect type wins over the field's own type, so an "int" field that has one gets the multi
// editor. The hex switch is read on every call; if it changes while a "hexint" editor is open,
// filling and reading still work, because both spin kinds share their branches there.
EditorKind kindOf(const TreeItemConfigField& field)
{
    const QString& type = field.type;
    if (!field.options.multiselectType.isEmpty())
        return EditorKind::Multi;
    if (type == QLatin1String("int") || (type == QLatin1String("hexint") && !HexDisplay::enabled()))
        return EditorKind::Spin;
    if (type == QLatin1String("hexint"))
        return EditorKind::HexSpin;
    if (type == QLatin1String("string") || type == QLatin1String("double"))
        return EditorKind::Text;
    if (type == QLatin1String("select") || type == QLatin1String("bool"))
        return EditorKind::Combo;
    if (type == QLatin1String("dir"))
        return EditorKind::Folder;
    if (type == QLatin1String("file"))
        return EditorKind::File;
    return EditorKind::None;
}

// Rounds halves away from zero: 10.5 gives 11 and -2.5 gives -3. The clamp comes before the cast
// because converting a double outside the int range is undefined; 3e9 becomes 2147483647.
int roundedBound(const QVariant& bound)
{
    const double value = std::round(bound.toDouble());
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// A bool stored in a row matches the option value 0 or 1.
QString storedText(const QVariant& value)
{
    // QVariant would spell a bool "true" or "false", which matches neither "1" nor "0".
    if (value.userType() == QMetaType::Bool)
        return QString::number(value.toBool() ? 1 : 0);
    return value.toString();
}

bool readField(const QModelIndex& index, TreeItemConfigField& field)
{
    const QVariant data = index.data(DeviceTableRole::fieldDescription);
    // An invalid index or a cell without a description ends here, with field left untouched.
    if (!data.canConvert<TreeItemConfigField>())
        return false;
    field = data.value<TreeItemConfigField>();
    return true;
}

} // namespace

TableDelegate::TableDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void TableDelegate::setExpressionFieldFactory(ExpressionFieldFactory factory)
{
    // Affects only editors made afterwards; an empty factory brings back the plain line edit.
    expressionFactory() = std::move(factory);
}

QWidget* TableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    TreeItemConfigField field;
    if (!readField(index, field))
        return nullptr;
    return createFieldEditor(parent, field, index);
}

QWidget* TableDelegate::createFieldEditor(QWidget* parent, const TreeItemConfigField& field,
                                          const QModelIndex& index) const
{
    // Qt declares the creating method const, while the connections below need a non-const
    // receiver.
    auto* self = const_cast<TableDelegate*>(this);
    switch (kindOf(field)) {
    case EditorKind::Multi: {
        auto* input = new MultiInput(field.options.multiselectType == QLatin1String("mask"), field.title,
                                     field.title, parent);
        input->setOptions(field.options.valueTitles());
        return input;
    }
    case EditorKind::Spin:
    case EditorKind::HexSpin: {
        CustomEventsSpinBox* spin = kindOf(field) == EditorKind::Spin ? new CustomEventsSpinBox(parent)
                                                                      : new CustomEventsHexSpinBox(parent);
        connect(spin, &CustomEventsSpinBox::returnPressed, self, &TableDelegate::goNextRow);
        connect(spin, &CustomEventsSpinBox::rightPressed, self, &TableDelegate::rightPressed);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // Qt's default 0..99 would clamp stored values on commit.
        spin->setRange(INT_MIN, INT_MAX);
        // The bounds are applied in this order, and Qt moves the other end when they cross:
        // minimum 10 with maximum 5 ends as the range 5 to 5.
        if (field.minimum.isValid())
            spin->setMinimum(roundedBound(field.minimum));
        if (field.maximum.isValid())
            spin->setMaximum(roundedBound(field.maximum));
        return spin;
    }
    case EditorKind::Text:
        return createTextEditor(parent, field, index);
    case EditorKind::Combo: {
        auto* combo = new CustomEventsComboBox(parent);
        connect(combo, &CustomEventsComboBox::returnPressed, self, &TableDelegate::goNextRow);
        FieldOptions options = field.options;
        // Options supplied by the cell replace those of the field. A form passes an invalid index
        // and keeps the field's options.
        if (index.isValid()) {
            const QVariant cellOptions = index.data(DeviceTableRole::cellOptions);
            if (cellOptions.isValid() && cellOptions.canConvert<FieldOptions>())
                options = cellOptions.value<FieldOptions>();
        }
        // The title is what the user sees; the value travels as item data, which fieldEditorValue
        // reads back.
        for (const SelectOption& option : options.options)
            combo->addItem(option.title, option.value);
        combo->fitPopupWidth(-1);
        return combo;
    }
    case EditorKind::Folder:
        return new FolderInput(parent);
    case EditorKind::File:
        return new FileInput(parent);
    case EditorKind::None:
        break;
    }
    return nullptr;
}

QWidget* TableDelegate::createTextEditor(QWidget* parent, const TreeItemConfigField& field,
                                         const QModelIndex& index) const
{
    auto* self = const_cast<TableDelegate*>(this);
    CustomEventsLineEdit* line = nullptr;
    if (field.format == QLatin1String("expression")) {
        // Covers both an unset factory and one that returns null: either way a plain line edit
        // follows.
        if (const ExpressionFieldFactory& factory = expressionFactory())
            line = factory(parent, compiler_, expressionDialog_, index);
        if (!line)
            line = new CustomEventsLineEdit(parent);
        // A persistent index follows its cell when rows are inserted or moved and turns invalid
        // when the row is removed, which windowClosed() tests before storing.
        line->setProperty(cellProperty, QVariant::fromValue(QPersistentModelIndex(index)));
        // The script editor's field announces a text saved in its editor
        // window; this library knows the signal only by name.
        if (line->metaObject()->indexOfSignal("windowClosed()") >= 0)
            connect(line, SIGNAL(windowClosed()), self, SLOT(windowClosed()));
    } else {
        line = new CustomEventsLineEdit(parent);
    }
    // A double is always checked as a number, whatever its filter says.
    const QString pattern = field.type == QLatin1String("double") ? QString::fromLatin1(doublePattern) : field.filter;
    if (!pattern.isEmpty()) {
        // The validator has to match the whole text: ".5" and "-1.5e3" pass, "5." is still
        // incomplete. While the text is not acceptable QLineEdit does not emit returnPressed, so
        // Enter does not move on. The line edit owns the validator.
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
        line->errorText = tr("Invalid symbol entered.");
    }
    connect(line, &QLineEdit::returnPressed, self, &TableDelegate::goNextRow);
    connect(line, &CustomEventsLineEdit::rightPressed, self, &TableDelegate::rightPressed);
    return line;
}

void TableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    TreeItemConfigField field;
    if (!readField(index, field))
        return;
    // The value goes in before the popup opens, so the list appears with the current item chosen.
    // storedValue is not passed here, as a cell's edit value is matched against option titles.
    setFieldEditorData(editor, index.data(Qt::EditRole), field);
    // In a cell the list opens at once, so one click or key picks.
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && kindOf(field) == EditorKind::Combo) {
        combo->showPopup();
        fitComboWidth(combo);
    }
}

void TableDelegate::setFieldEditorData(QWidget* editor, const QVariant& value, const TreeItemConfigField& field,
                                       bool storedValue) const
{
    switch (kindOf(field)) {
    case EditorKind::Multi:
        if (auto* input = qobject_cast<MultiInput*>(editor))
            input->setValue(value);
        break;
    case EditorKind::Spin:
    case EditorKind::HexSpin:
        // The spin box clamps to its range, so 150 under a maximum of 100 shows as 100; a value
        // that is no number becomes 0.
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(value.toInt());
        break;
    case EditorKind::Text:
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(value.toString());
        break;
    case EditorKind::Combo:
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            int match = -1;
            // Stored values are tried against the option values first, and titles serve as
            // fallback. With "Off" = 0 and "On" = 1, a stored true reads as "1" and selects "On".
            // The first match wins in either pass, and without a match the combo keeps its current
            // item.
            if (storedValue) {
                const QString stored = storedText(value);
                for (int i = 0; i < combo->count() && match < 0; ++i) {
                    if (storedText(combo->itemData(i)) == stored)
                        match = i;
                }
            }
            const QString title = value.toString();
            for (int i = 0; i < combo->count() && match < 0; ++i) {
                if (combo->itemText(i) == title)
                    match = i;
            }
            if (match >= 0)
                combo->setCurrentIndex(match);
        }
        break;
    case EditorKind::Folder:
        if (auto* folder = qobject_cast<FolderInput*>(editor))
            folder->setText(value.toString());
        break;
    case EditorKind::File:
        if (auto* file = qobject_cast<FileInput*>(editor))
            file->setText(value.toString());
        break;
    case EditorKind::None:
        break;
    }
}

void TableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    TreeItemConfigField field;
    if (!readField(index, field))
        return;
    QVariant value;
    // A refused value never reaches the model, so the cell keeps what it had.
    if (fieldEditorValue(editor, value, field))
        model->setData(index, value, Qt::EditRole);
}

bool TableDelegate::fieldEditorValue(QWidget* editor, QVariant& value, const TreeItemConfigField& field) const
{
    switch (kindOf(field)) {
    case EditorKind::Multi:
        if (auto* input = qobject_cast<MultiInput*>(editor)) {
            value = input->value();
            return true;
        }
        return false;
    case EditorKind::Spin:
    case EditorKind::HexSpin:
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // Takes in text that was typed but not yet turned into the spin box's value.
            spin->interpretText();
            value = spin->value();
            return true;
        }
        return false;
    case EditorKind::Text: {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (field.type == QLatin1String("double")) {
            if (!line)
                return false;
            const double number = line->text().toDouble();
            // Bounds are inclusive and unrounded, unlike those of the spin boxes: with a maximum
            // of 10.5, 10.5 is stored and 10.6 is refused, leaving value as it was.
            if (field.minimum.isValid() && field.minimum.toDouble() > number)
                return false;
            if (field.maximum.isValid() && field.maximum.toDouble() < number)
                return false;
            value = number;
            return true;
        }
        if (line)
            value = line->text();
        return true;
    }
    case EditorKind::Combo:
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Yields the option's value, not its title, so a cell is filled by title but committed
            // by value. With no current item the result is an invalid QVariant.
            value = combo->currentData();
            return true;
        }
        return false;
    case EditorKind::Folder:
        if (auto* folder = qobject_cast<FolderInput*>(editor)) {
            value = folder->text();
            return true;
        }
        return false;
    case EditorKind::File:
        if (auto* file = qobject_cast<FileInput*>(editor)) {
            value = file->text();
            return true;
        }
        return false;
    case EditorKind::None:
        break;
    }
    return false;
}

void TableDelegate::fitComboWidth(QComboBox* combo) const
{
    CustomEventsComboBox::fitPopupWidthOf(combo, -1);
}

void TableDelegate::goNextRowSlot()
{
}

void TableDelegate::windowClosed()
{
    // Only an expression cell's field carries the cell; any other sender
    // (the editor window has a signal of the same name) is ignored.
    auto* line = qobject_cast<CustomEventsLineEdit*>(sender());
    if (!line)
        return;
    // A line edit that never got the property yields a default index, which is invalid and stops
    // here.
    const QPersistentModelIndex cell = line->property(cellProperty).value<QPersistentModelIndex>();
    if (!cell.isValid())
        return;
    // The cell's own commit (a double cell stores a number within its
    // bounds), also when the view has already let go of this editor.
    setModelData(line, const_cast<QAbstractItemModel*>(cell.model()), cell);
    // Emitted after the commit, so the value is already in the model when the view closes the
    // editor.
    emit closeEditor(line);
}
