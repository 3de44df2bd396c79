/*
 * Builds the form from the visible columns and copies accepted editor values back into the row on
 * "Ok". Two parallel lists tie each editor to its field.
 */
#include "widgets/delegate/editordialog.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "widgets/delegate/tabledelegate.h"
#include "widgets/dialogs/okcancelrow.h"

#include <QFormLayout>
#include <QModelIndex>
#include <QPushButton>
#include <QVBoxLayout>

EditorDialog::EditorDialog(const TableDescription* description, DataTree* row, QWidget* parent)
    : QDialog(parent)
    , delegate_(new TableDelegate(this))
    , description_(description)
    , row_(row)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    layout->addLayout(form);
    if (description_) {
        for (const TreeItemConfigField& field : description_->columns()) {
            if (field.hidden)
                continue;
            // The invalid index tells the delegate that no table cell is behind the editor, so a
            // combo gets the field's own options.
            QWidget* editor = delegate_->createFieldEditor(this, field, QModelIndex());
            // Keeps the column's address, so the columns must not change while the dialog exists.
            // Null editors are appended too, which keeps both lists in step.
            fields_.append(&field);
            editors_.append(editor);
            form->addRow(field.title, editor);
            // The row holds stored values (option values, not titles).
            if (editor && row_ && row_->contains(field.id))
                delegate_->setFieldEditorData(editor, row_->value(field.id).scalar(), field, true);
        }
    }
    QPushButton* ok = OkCancelRow::add(this, layout, tr("Ok"), tr("Cancel"), true);
    connect(ok, &QPushButton::clicked, this, &EditorDialog::applySettings);
}

void EditorDialog::applySettings()
{
    // Without a row nothing is stored, yet the dialog is still accepted.
    for (int i = 0; i < fields_.size() && row_; ++i) {
        QWidget* editor = editors_.at(i);
        QVariant value;
        if (editor && delegate_->fieldEditorValue(editor, value, *fields_.at(i)))
            (*row_)[fields_.at(i)->id] = DataTree(value);
    }
    accept();
}
