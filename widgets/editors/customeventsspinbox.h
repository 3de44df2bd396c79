#pragma once

#include <QSpinBox>

// A spin box for table cells: Right and Tab ask for the next column wherever
// the cursor is, Return for the next row; the key still reaches the spin box
// afterwards. GUI thread only.
class CustomEventsSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CustomEventsSpinBox(QWidget* parent = nullptr);

signals:
    void rightPressed();
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
