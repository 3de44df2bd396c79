/*
 * Shows a fixed-size form of a label, a line edit and an Ok/Cancel row, with the limits set on the
 * line edit itself so that they act while the user types. getText() runs the whole sequence on a
 * local dialog: build it, apply the limits given, run it, read the line.
 */
#include "widgets/dialogs/inputdialoglimits.h"

#include "widgets/dialogs/okcancelrow.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QVBoxLayout>

InputDialogLimits::InputDialogLimits(const QString& title, const QString& label, const QString& text,
                                     QWidget* parent)
    : QDialog(parent)
    , line_(new QLineEdit(text, this))
{
    // The line edit's own default limit until the owner sets one.
    maxLength_ = line_->maxLength();
    setWindowTitle(title);
    auto* layout = new QVBoxLayout;
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(line_);
    QPushButton* ok = OkCancelRow::add(this, layout, tr("Ok"), tr("Cancel"), true);
    setLayout(layout);
    // Must follow setLayout(), since the size hint comes from the installed layout.
    setFixedSize(sizeHint());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void InputDialogLimits::setMaxLength(int length)
{
    maxLength_ = length;
    line_->setMaxLength(length);
}

void InputDialogLimits::setRegExp(const QString& pattern)
{
    pattern_ = pattern;
    const QRegExp expression(pattern);
    if (expression.isValid()) {
        // The line edit takes no ownership through setValidator(), so it is also made the parent.
        line_->setValidator(new QRegExpValidator(expression, line_));
        return;
    }
    qDebug().noquote() << QStringLiteral("InputDialogLimits: invalid regular expression(%1)").arg(pattern);
    // An earlier pattern's validator must not stay behind.
    line_->setValidator(nullptr);
    pattern_.clear();
}

QString InputDialogLimits::text() const
{
    return line_->text();
}

QString InputDialogLimits::getText(const QString& title, const QString& label, const QString& text, bool* ok,
                                   int maxLength, const QString& regExp)
{
    InputDialogLimits dialog(title, label, text);
    // The line already holds the initial text: a limit of 5 cuts 8 characters to the first 5.
    if (maxLength > 0)
        dialog.setMaxLength(maxLength);
    if (!regExp.isEmpty())
        dialog.setRegExp(regExp);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // A cancelled dialog and an accepted empty line both return an empty string; only *ok tells
    // them apart.
    return accepted ? dialog.text() : QString();
}
