/*
 * Builds the dialog by stacking a labelled check list above the button row, with the list created
 * first so that callers can fill it before exec().
 */
#include "widgets/multi/choicelistdialog.h"

#include "widgets/dialogs/okcancelrow.h"
#include "widgets/lists/sortablelistboxinput.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

ChoiceListDialog::ChoiceListDialog(const QString& rowLabel, const QString& windowTitle, const QString& okText,
                                   const QString& cancelText)
    : QDialog(nullptr)
{
    list_ = new SortableListBoxInput(false, true, this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    form->addRow(rowLabel, list_);
    layout->addLayout(form);
    QPushButton* ok = OkCancelRow::add(this, layout, okText, cancelText, false);
    // Makes exec() return Accepted, which callers test before they read the ticks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setWindowTitle(windowTitle);
}
