/*
 * Translates between a stored value, the option titles shown in the line and the ticks in a modal
 * dialog. titles() turns the value into titles for both the line and the dialog, and
 * valueOfTitles() turns the ticked titles back. Setting options does not refresh the line, so they
 * should be in place before setValue.
 */
#include "widgets/multi/multiinput.h"

#include "widgets/editors/customeventslineedit.h"
#include "widgets/lists/sortablelistboxinput.h"
#include "widgets/multi/choicelistdialog.h"
#include "widgets/multi/multiinputline.h"

#include <QPushButton>
#include <QSet>

MultiInput::MultiInput(bool mask, const QString& rowLabel, const QString& windowTitle, QWidget* parent)
    : QWidget(parent)
    , mask_(mask)
    , rowLabel_(rowLabel)
    , windowTitle_(windowTitle)
{
    MultiInputLine::build(this, line_, button_);
    connect(button_, &QPushButton::clicked, this, &MultiInput::openWindow);
    connect(line_, &CustomEventsLineEdit::dblClick, this, &MultiInput::openWindow);
}

void MultiInput::setValue(const QVariant& value)
{
    if (value == value_)
        return;
    // Stored before the signal, so a directly connected slot that calls value() gets the new one;
    // the line text follows afterwards.
    value_ = value;
    emit valuesChanged(value);
    line_->setText(titles().join(QStringLiteral("; ")));
}

QStringList MultiInput::titles() const
{
    QStringList result;
    if (mask_) {
        const uint bits = value_.toUInt();
        for (auto it = options_.constBegin(); it != options_.constEnd(); ++it) {
            // Any shared bit counts: value 5 with options 1, 2 and 4 gives the titles of 1 and 4.
            // An option numbered 0 never shows up here.
            if ((static_cast<uint>(it.key()) & bits) != 0)
                result.append(it.value());
        }
        return result;
    }
    QSet<int> chosen;
    for (const QString& text : value_.toStringList()) {
        // Texts that are not decimal numbers are skipped, and numbers without an option yield no
        // title.
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        if (ok)
            chosen.insert(number);
    }
    for (auto it = options_.constBegin(); it != options_.constEnd(); ++it) {
        if (chosen.contains(it.key()))
            result.append(it.value());
    }
    return result;
}

QVariant MultiInput::valueOfTitles(const QStringList& titles) const
{
    uint bits = 0;
    QStringList texts;
    for (const QString& title : titles) {
        // The map is ascending, so the first match is the smallest value.
        int number = 0;
        for (auto it = options_.constBegin(); it != options_.constEnd(); ++it) {
            if (it.value() == title) {
                number = it.key();
                break;
            }
        }
        // Ticking options 1 and 4 gives 5 in mask mode, otherwise the texts "1" and "4". A title
        // that matches no option counts as 0.
        bits |= static_cast<uint>(number);
        texts.append(QString::number(number));
    }
    return mask_ ? QVariant(bits) : QVariant(texts);
}

void MultiInput::openWindow()
{
    ChoiceListDialog dialog(rowLabel_, windowTitle_, tr("Ok"), tr("Cancel"));
    dialog.list()->setItems(options_.values());
    dialog.list()->setCheckedNames(titles());
    if (dialog.exec() != QDialog::Accepted)
        return;
    setValue(valueOfTitles(dialog.list()->checkedNames()));
}
