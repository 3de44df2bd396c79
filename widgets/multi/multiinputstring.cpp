/*
 * Keeps a list of chosen texts, shows it in a line and lets a modal dialog replace it. Button
 * clicks and double clicks both end in openWindow, whose confirmed result goes through setValues
 * like a value set from outside.
 */
#include "widgets/multi/multiinputstring.h"

#include "widgets/editors/customeventslineedit.h"
#include "widgets/lists/sortablelistboxinput.h"
#include "widgets/multi/choicelistdialog.h"
#include "widgets/multi/multiinputline.h"

#include <QPushButton>

MultiInputString::MultiInputString(const QString& rowLabel, const QString& windowTitle, QWidget* parent)
    : QWidget(parent)
    , rowLabel_(rowLabel)
    , windowTitle_(windowTitle)
{
    MultiInputLine::build(this, line_, button_);
    connect(button_, &QPushButton::clicked, this, &MultiInputString::openWindow);
    connect(this, &MultiInputString::dblClick, this, &MultiInputString::openWindow);
    // The line's double click is passed on as this widget's own signal, which in turn opens the
    // dialog.
    connect(line_, &CustomEventsLineEdit::dblClick, this, &MultiInputString::dblClick);
}

void MultiInputString::setValues(const QStringList& values)
{
    // Order counts in this comparison: the same texts in another order are a change and are
    // signalled.
    const bool changed = values != values_;
    values_ = values;
    if (!changed)
        return;
    emit valuesChanged(values);
    line_->setText(values.join(QStringLiteral("; ")));
}

void MultiInputString::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit dblClick();
    QWidget::mouseDoubleClickEvent(event);
}

void MultiInputString::openWindow()
{
    ChoiceListDialog dialog(rowLabel_, windowTitle_, tr("Ok"), tr("Cancel"));
    dialog.list()->setItems(items_);
    dialog.list()->setCheckedNames(values_);
    dialog.list()->setDisplayNames(names_);
    if (dialog.exec() == QDialog::Accepted)
        setValues(dialog.list()->checkedNames());
}
