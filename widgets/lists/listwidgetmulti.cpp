/*
 * Adds group check toggling and user selection reports to the key and mouse handling of a list.
 * Space is consumed here, while other keys and mouse releases still reach QListWidget. Neither
 * signal promises that anything changed.
 */
#include "widgets/lists/listwidgetmulti.h"

#include <QKeyEvent>
#include <QList>

ListWidgetMulti::ListWidgetMulti(QWidget* parent)
    : QListWidget(parent)
{
}

void ListWidgetMulti::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        toggleSelectedChecks();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier)
        emit selectionChangedMulti();
}

void ListWidgetMulti::mouseReleaseEvent(QMouseEvent* event)
{
    // Emitted before the base class handles the release, so listeners hear of it ahead of
    // itemClicked.
    emit selectionChangedMulti();
    QListWidget::mouseReleaseEvent(event);
}

void ListWidgetMulti::toggleSelectedChecks()
{
    // The topmost selected entry decides, so one press makes the group
    // uniform whatever mix it held.
    QList<QListWidgetItem*> checkable;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        // An entry without a check box holds no value in this role.
        if (entry->isSelected() && entry->data(Qt::CheckStateRole).isValid())
            checkable.append(entry);
    }
    if (!checkable.isEmpty()) {
        const Qt::CheckState state = checkable.first()->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        for (QListWidgetItem* entry : checkable)
            entry->setCheckState(state);
    }
    emit checkedChangedMulti();
}
