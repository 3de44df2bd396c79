#pragma once

#include <QColor>
#include <QWidget>

class ColorButton;
class QSpinBox;

// A shift value with two colours: the second colour is always the first
// combined with the shift by exclusive or (RGB, alpha ignored). Editing the
// shift, either colour or calling setShift ends with shiftChanged; the
// parts stay connected to one another, so one edit may report the same
// value more than once. GUI thread only.
class ColorShiftInput : public QWidget
{
    Q_OBJECT

public:
    explicit ColorShiftInput(QWidget* parent = nullptr);

    void setShift(int shift);
    int shift() const { return shift_; }

signals:
    void shiftChanged(uint shift);

protected slots:
    void color1Changed(const QColor& color);
    void color2Changed(const QColor& color);
    void spinChanged(int value);

private:
    ColorButton* first_;
    ColorButton* second_;
    QSpinBox* spin_;
    int shift_ = 0;
};
