/*
 * Turns Right and both Enter keys into signals, emitted before the base class handles the key, so
 * directly connected slots run first.
 */
#include "widgets/editors/customeventsdoublespinbox.h"

#include <QKeyEvent>

CustomEventsDoubleSpinBox::CustomEventsDoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
}

void CustomEventsDoubleSpinBox::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Right)
        emit rightPressed();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        emit returnPressed();
    QDoubleSpinBox::keyPressEvent(e);
}
