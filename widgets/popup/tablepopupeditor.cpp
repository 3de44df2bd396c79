/*
 * Shows a small table as one line of text and lets the user change it in a modal dialog. The value
 * lives in value_, and setValue rebuilds the text from it, so a value set by the caller and one
 * accepted in the dialog take the same path. Title and delegate are kept here and handed to a
 * dialog that is built afresh for each opening.
 */
#include "widgets/popup/tablepopupeditor.h"

#include "widgets/popup/tablepopupeditordialog.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

TablePopupEditor::TablePopupEditor(QWidget* parent, const QString& title)
    : QWidget(parent)
    , lineEdit_(new QLineEdit(this))
    , button_(new QPushButton(QStringLiteral("..."), this))
    , title_(title)
{
    // setDelegate is a slot that takes this pointer type; a queued call can carry the argument
    // only once the type is registered.
    qRegisterMetaType<QAbstractItemDelegate*>();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lineEdit_, 1);
    button_->setFixedWidth(25);
    layout->addWidget(button_, 0);
    connect(button_, &QPushButton::clicked, this, &TablePopupEditor::openWindow);
}

TablePopupEditor::~TablePopupEditor() = default;

void TablePopupEditor::openWindow()
{
    TablePopupEditorDialog dialog;
    if (!title_.isEmpty())
        dialog.setWindowTitle(title_);
    dialog.setValue(value_);
    if (delegate_)
        dialog.setDelegate(delegate_);
    if (dialog.exec() == QDialog::Accepted)
        setValue(dialog.getValue());
}

QVariant TablePopupEditor::getValue() const
{
    return value_;
}

void TablePopupEditor::setValue(const QVariant& value)
{
    value_ = value;
    lineEdit_->setText(asString());
}

void TablePopupEditor::setDelegate(QAbstractItemDelegate* delegate)
{
    delegate_ = delegate;
}

// Titles are left out: the rows [[1, 2], [3, 4]] give "(1; 2) (3; 4)", and a row without cells
// gives "()".
QString TablePopupEditor::asString() const
{
    const QVariantList parts = value_.toList();
    if (parts.size() != 2)
        return QString();
    QStringList rows;
    const QVariantList rowList = parts.at(1).toList();
    for (const QVariant& row : rowList) {
        QStringList cells;
        const QVariantList cellList = row.toList();
        for (const QVariant& cell : cellList)
            cells << cell.toString();
        rows << QLatin1Char('(') + cells.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    return rows.join(QLatin1Char(' '));
}
