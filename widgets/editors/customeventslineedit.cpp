#include "widgets/editors/customeventslineedit.h"

#include <QKeyEvent>
#include <QToolTip>

CustomEventsLineEdit::CustomEventsLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

bool CustomEventsLineEdit::event(QEvent* e)
{
    // Tab must be taken here: the widget's own event handling would move
    // the focus before keyPressEvent ever sees the key.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
        emit rightPressed();
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void CustomEventsLineEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Right && cursorPosition() == text().length()) {
        emit rightPressed();
        e->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The base would also end the edit; the owner decides that.
        emit returnPressed();
        e->accept();
        return;
    }
    if (key == Qt::Key_Escape && clearOnEscape)
        clear();
    const QString before = text();
    QLineEdit::keyPressEvent(e);
    if (!errorText.isEmpty() && !e->text().isEmpty() && text() == before)
        QToolTip::showText(mapToGlobal(QPoint(0, 0)), errorText, this);
}

void CustomEventsLineEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    emit dblClick();
}
