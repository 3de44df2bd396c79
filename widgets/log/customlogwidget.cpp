/*
 * Appends time-stamped messages to a list widget and lets the user see or copy the longer text
 * behind the current one. logMessage filters by level, then stores the extra text on the item
 * itself, where both context menu actions read it back through currentExtra.
 */
#include "widgets/log/customlogwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

namespace {

constexpr int warningSeverity = 5;
constexpr int errorSeverity = 4; // this and below are errors

} // namespace

CustomLogWidget::CustomLogWidget(QWidget* parent)
    : QListWidget(parent)
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* show = new QAction(tr("Show extra info"), this);
    connect(show, &QAction::triggered, this, &CustomLogWidget::showExtraInfo);
    addAction(show);
    auto* copy = new QAction(tr("Copy info"), this);
    connect(copy, &QAction::triggered, this, &CustomLogWidget::copyExtraInfo);
    addAction(copy);
}

void CustomLogWidget::logMessage(const QString& message, const QString& extra, int severity)
{
    // A dropped message raises no signal either: at level 3, an error of severity 4 is neither
    // listed nor announced.
    if (severity > level_)
        return;
    auto* item = new QListWidgetItem(clock_().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + message);
    addItem(item);
    if (severity == warningSeverity)
        item->setBackground(QColor(Qt::yellow));
    else if (severity <= errorSeverity)
        item->setBackground(QColor(255, 100, 100, 255));
    item->setData(Qt::UserRole, extra);
    scrollToItem(item);
    // Emitted last, so a directly connected slot finds the item complete in the list.
    if (severity <= errorSeverity)
        emit errorOccured();
}

QString CustomLogWidget::currentExtra() const
{
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void CustomLogWidget::showExtraInfo()
{
    const QString extra = currentExtra();
    if (!extra.isEmpty())
        QMessageBox::information(this, tr("Extra info"), extra, QMessageBox::Ok);
}

void CustomLogWidget::copyExtraInfo()
{
    // Without a current item or extra text, the clipboard keeps what it had.
    const QString extra = currentExtra();
    if (!extra.isEmpty())
        QApplication::clipboard()->setText(extra, QClipboard::Clipboard);
}
