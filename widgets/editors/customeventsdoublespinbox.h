#pragma once

#include <QDoubleSpinBox>

// A decimal spin box for table cells: Right asks for the next column
// wherever the cursor is, Return for the next row; the key still reaches the
// spin box afterwards. Tab is left to the spin box. GUI thread only.
class CustomEventsDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit CustomEventsDoubleSpinBox(QWidget* parent = nullptr);

signals:
    void rightPressed();
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
