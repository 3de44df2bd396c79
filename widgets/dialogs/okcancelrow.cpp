/*
 * Appends a button row to the caller's layout and wires only Cancel, so the returned button does
 * nothing until the caller connects it.
 */
#include "widgets/dialogs/okcancelrow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace OkCancelRow {

QPushButton* add(QDialog* dialog, QBoxLayout* layout, const QString& okText, const QString& cancelText,
                 bool stretch)
{
    auto* buttons = new QHBoxLayout;
    if (stretch)
        buttons->addStretch();
    auto* ok = new QPushButton(okText, dialog);
    auto* cancel = new QPushButton(cancelText, dialog);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The caller's layout becomes the owner of the row.
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

} // namespace OkCancelRow
