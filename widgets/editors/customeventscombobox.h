#pragma once

#include <QComboBox>

// A combo box for table cells: Return asks for the next row, losing the
// focus is reported instead of handled, and the pop-up list can be widened
// to fit its longest item. GUI thread only.
class CustomEventsComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CustomEventsComboBox(QWidget* parent = nullptr);

    // Widens the pop-up list (not the box) to the longest item plus a
    // margin; -1 starts from the box's own width.
    void fitPopupWidth(int width = -1);
    // The same for any combo box.
    static void fitPopupWidthOf(QComboBox* box, int width = -1);
    // Every change of the current index not made by a mouse click in the
    // list then also asks for the next row.
    void enableReturnOnIndexChange();
    bool returnOnIndexChange() const { return returnOnIndexChange_; }

public slots:
    // Makes the first item with that text current; no match changes nothing.
    void setCurrentItem(const QString& item);

signals:
    void returnPressed();
    void focusLost();

protected slots:
    void itemMouseClicked();
    void indexChange();
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Once the user has picked with the mouse, index changes no longer ask
    // for the next row.
    bool mouseClicked_ = false;
    bool returnOnIndexChange_ = false;
};
