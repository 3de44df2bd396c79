#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>

class CustomEventsLineEdit;
class ExpressionDialog;
class QComboBox;
class ScriptCompiler;
class TreeItemConfigField;

// The item delegate of the configuration tables. For the cell being edited
// it reads the field descriptor (DeviceTableRole::fieldDescription) and
// makes the input that suits it: a multi-value input, a spin box, a line
// edit with the field's pattern, a combo box of the options (or of the
// cell's own options, DeviceTableRole::cellOptions), a folder or a file
// input; other fields get no editor. It fills the editor from the edit role
// and writes back through setData with the edit role only.
//
// The editors' Return becomes goNextRow(), their Right at the end and Tab
// become rightPressed(); DeviceTableView::setDelegate turns them into moves
// of the current cell. Painting, size hints and geometry stay the base
// class's. One delegate serves every cell of its view and keeps no editor.
// GUI thread only.
class TableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Makes the field of an expression cell ("string" or "double" of format
    // "expression"). The script editor installs one; without it such cells
    // get a plain line edit, so this library never links the script
    // libraries. A factory that returns null gets the plain line edit too.
    // The index is invalid when the field is made for EditorDialog.
    using ExpressionFieldFactory = std::function<CustomEventsLineEdit*(
        QWidget* parent, ScriptCompiler* compiler, ExpressionDialog* dialog, const QModelIndex& index)>;

    explicit TableDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Null for fields that have no editor. Public for EditorDialog, which
    // passes an invalid index.
    QWidget* createFieldEditor(QWidget* parent, const TreeItemConfigField& field, const QModelIndex& index) const;
    // Select and bool fields pick the item whose title equals the value's
    // text; with storedValue the value is what a row stores, so the item
    // whose data equals it is tried first. Opens no pop-up.
    void setFieldEditorData(QWidget* editor, const QVariant& value, const TreeItemConfigField& field,
                            bool storedValue = false) const;
    // False when nothing is to be written (a double outside min/max, a
    // field without editor).
    bool fieldEditorValue(QWidget* editor, QVariant& value, const TreeItemConfigField& field) const;
    // Widens the combo box's pop-up list (not the box) to its longest item.
    void fitComboWidth(QComboBox* combo) const;

    // Handed to every expression field made afterwards; not owned.
    void setCompiler(ScriptCompiler* compiler) { compiler_ = compiler; }
    void setExpressionDialog(ExpressionDialog* dialog) { expressionDialog_ = dialog; }

    // Process-wide; an empty function restores the plain line edit.
    static void setExpressionFieldFactory(ExpressionFieldFactory factory);

signals:
    void goNextRow();
    void rightPressed();

public slots:
    void goNextRowSlot();
    // Commits the text of the expression field that sent the signal into
    // its cell, as the cell's editor would, and closes that editor. Any
    // other sender is ignored. Connected to the windowClosed() signal of
    // the fields the expression factory makes.
    void windowClosed();

private:
    QWidget* createTextEditor(QWidget* parent, const TreeItemConfigField& field, const QModelIndex& index) const;

    ScriptCompiler* compiler_ = nullptr;
    ExpressionDialog* expressionDialog_ = nullptr;
};
