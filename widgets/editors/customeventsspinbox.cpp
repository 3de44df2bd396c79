/*
 * Turns Right, Tab and both Enter keys into signals before passing the key on, so directly
 * connected slots run before QSpinBox reacts.
 */
#include "widgets/editors/customeventsspinbox.h"

#include <QKeyEvent>

CustomEventsSpinBox::CustomEventsSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

void CustomEventsSpinBox::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Right)
        emit rightPressed();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        emit returnPressed();
    if (key == Qt::Key_Tab)
        emit rightPressed();
    QSpinBox::keyPressEvent(e);
}
