// Clicks, the up/down moves and the floating control of
// SortableListBoxInput.

#include "widgets/lists/sortablelistboxinput.h"

#include "widgets/inputs/updowninput.h"
#include "widgets/lists/listwidgetmulti.h"

#include <QApplication>
#include <QListWidgetItem>

#include <algorithm>

namespace {

// The up/down control looks at this many rows at either end before it moves
// by more than one row at a time.
constexpr int edgeRows = 10;

} // namespace

// Shift adds the rows between the last clicked row and this one to the selection, while a click
// with any other modifiers except plain Ctrl leaves this item alone selected.
void SortableListBoxInput::clickedOnListOfFields(QListWidgetItem* item)
{
    if (!item)
        return;
    syncUpdownPosition();
    const int row = list_->row(item);
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    if (modifiers == Qt::ControlModifier) {
        // The list's own toggling stands.
    } else if (modifiers == Qt::ShiftModifier) {
        if (lastRow_ >= 0) {
            const int first = std::min(lastRow_, row);
            // The list may have shrunk since lastRow_ was stored, so the end is capped at the last
            // existing row.
            const int last = std::min(std::max(lastRow_, row), list_->count() - 1);
            for (int r = first; r <= last; ++r)
                list_->item(r)->setSelected(true);
        }
    } else {
        list_->clearSelection();
        item->setSelected(true);
    }
    if (checkable_)
        checkedChanged();
    selectionChanged();
    // Set after every kind of click, so the next Shift range starts at the row clicked last.
    lastRow_ = row;
}

void SortableListBoxInput::moveEntry(int from, int to)
{
    QListWidgetItem* current = list_->currentItem();
    QListWidgetItem* item = list_->takeItem(from);
    list_->insertItem(to, item);
    // An item taken out of the list loses its selection, and the move loops test that flag on
    // later rows.
    item->setSelected(true);
    // takeItem moves the current row elsewhere; the control follows the
    // current entry, so keep it on the same entry.
    if (current)
        list_->setCurrentItem(current, QItemSelectionModel::NoUpdate);
}

// A selected entry in the first ten rows cuts the step to 1. With 30 rows and value 5, rows 12 and
// 13 go to 7 and 8; if row 3 is selected too, all go up by one.
void SortableListBoxInput::moveUp(int value)
{
    const int count = list_->count();
    int step = std::max(1, value);
    for (int row = 0; row < std::min(edgeRows, count); ++row) {
        if (list_->item(row)->isSelected()) {
            step = 1;
            break;
        }
    }
    QListWidgetItem* current = list_->currentItem();
    const int scrollRow = current && current->isSelected() ? std::max(0, list_->row(current) - step) : -1;
    // Each move can change the current row, so this flag holds syncUpdownPosition off until the
    // list is settled.
    moving_ = true;
    // Going upwards in row number, a move shifts only rows already passed. An entry whose target
    // is selected stays, so a block at the top keeps its order.
    for (int j = step; j < count; ++j) {
        if (!list_->item(j - step)->isSelected() && list_->item(j)->isSelected())
            moveEntry(j, j - step);
    }
    if (scrollRow >= 0)
        list_->scrollToItem(list_->item(scrollRow));
    moving_ = false;
    announceOrder();
}

void SortableListBoxInput::moveDown(int value)
{
    const int count = list_->count();
    int step = std::max(1, value);
    for (int row = std::max(0, count - edgeRows); row < count; ++row) {
        if (list_->item(row)->isSelected()) {
            step = 1;
            break;
        }
    }
    QListWidgetItem* current = list_->currentItem();
    const int scrollRow = current && current->isSelected() ? std::min(count - 1, list_->row(current) + step) : -1;
    moving_ = true;
    // Mirror of moveUp: it runs from the bottom so that rows still to be visited keep their
    // numbers.
    for (int n = count - step - 1; n >= 0; --n) {
        if (list_->item(n)->isSelected() && !list_->item(n + step)->isSelected())
            moveEntry(n, n + step);
    }
    if (scrollRow >= 0)
        list_->scrollToItem(list_->item(scrollRow));
    moving_ = false;
    announceOrder();
}

void SortableListBoxInput::announceOrder()
{
    emit orderChanged(order());
    emit valueChanged(Order);
}

void SortableListBoxInput::syncUpdownPosition()
{
    if (!withUpDown_ || moving_ || !upDown_ || upDown_->isPressed())
        return;
    QListWidgetItem* current = list_->currentItem();
    if (!current)
        return;
    const QRect rect = list_->visualItemRect(current);
    const QPoint centre = list_->viewport()->mapTo(upDownColumn_->parentWidget(), rect.center());
    const int centreInColumn = centre.y() - upDownColumn_->y();
    // Never below 0, because std::clamp needs its upper bound to be no less than its lower one.
    const int highest = std::max(0, list_->height() - upDown_->height());
    // With a list 300 high and a control 40 high, a centre at 100 gives 80, one at 10 gives 0 and
    // one at 295 gives 260.
    const int top = std::clamp(centreInColumn - upDown_->height() / 2, 0, highest);
    upDown_->move(0, top);
    upDown_->stopSyncTimer();
    upDown_->show();
}
