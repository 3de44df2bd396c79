/*
 * Turns keyboard choices in a combo box into returnPressed(). Return emits it directly, and index
 * changes do so once enableReturnOnIndexChange() has connected them. A mouse press in the list
 * sets a flag that silences the index route, but not the Return key.
 */
#include "widgets/editors/customeventscombobox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFrame>
#include <QKeyEvent>

#include <algorithm>

CustomEventsComboBox::CustomEventsComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The press comes before the release that changes the index, so indexChange() already finds
    // the flag set.
    connect(view(), &QAbstractItemView::pressed, this, &CustomEventsComboBox::itemMouseClicked);
}

void CustomEventsComboBox::setCurrentItem(const QString& item)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == item) {
            // A call from code can also emit returnPressed(), if index changes are connected and
            // the index really changes.
            setCurrentIndex(i);
            return;
        }
    }
}

void CustomEventsComboBox::enableReturnOnIndexChange()
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CustomEventsComboBox::indexChange);
    returnOnIndexChange_ = true;
}

void CustomEventsComboBox::fitPopupWidth(int width)
{
    fitPopupWidthOf(this, width);
}

void CustomEventsComboBox::fitPopupWidthOf(QComboBox* box, int width)
{
    box->view(); // makes sure the pop-up container exists
    if (width == -1)
        width = box->width();
    const QFontMetrics metrics(box->font());
    // A box 100 wide with a longest text of 120 gives 120 + 30 = 150; if the longest is 60, it
    // stays 100.
    for (int i = 0; i < box->count(); ++i)
        width = std::max(width, metrics.horizontalAdvance(box->itemText(i)) + 30);
    // The pop-up container is a frame directly under the box; the list view inside it is not
    // touched.
    for (QFrame* frame : box->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        frame->setFixedWidth(width);
}

void CustomEventsComboBox::itemMouseClicked()
{
    mouseClicked_ = true;
}

void CustomEventsComboBox::indexChange()
{
    if (!mouseClicked_)
        emit returnPressed();
}

void CustomEventsComboBox::focusOutEvent(QFocusEvent*)
{
    emit focusLost();
}

void CustomEventsComboBox::keyPressEvent(QKeyEvent* e)
{
    // With the completer's list open, Return picks from that list.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (!completer() || !completer()->popup()->isVisible()))
        emit returnPressed();
    QComboBox::keyPressEvent(e);
}
