#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

// The button row under a small dialog's form: "Ok" and "Cancel", the texts
// translated in the dialog's own context. Cancel rejects; the caller
// connects "Ok", which is returned, to whatever applies the dialog.
namespace OkCancelRow {

QPushButton* add(QDialog* dialog, QBoxLayout* layout, const QString& okText, const QString& cancelText,
                 bool stretch);

} // namespace OkCancelRow
