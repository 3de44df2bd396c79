/*
 * Keeps a spin box, two colour buttons and shift_ in agreement through their signals. A new shift
 * or first colour recomputes the second colour; a new second colour recomputes the shift. The
 * buttons' hidden labels make every setColor() emit, so the first two paths also pass through
 * color2Changed(), which reports the shift.
 */
#include "widgets/inputs/colorshiftinput.h"

#include "widgets/inputs/colorbutton.h"

#include <QHBoxLayout>
#include <QSpinBox>

#include <limits>

namespace {

// QColor(QRgb) drops the alpha byte, which the exclusive or may have cleared.
QColor shifted(const QColor& color, int shift)
{
    return QColor(color.rgb() ^ static_cast<QRgb>(shift));
}

} // namespace

ColorShiftInput::ColorShiftInput(QWidget* parent)
    : QWidget(parent)
    , first_(new ColorButton(this))
    , second_(new ColorButton(this))
    , spin_(new QSpinBox(this))
{
    spin_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin_->setSingleStep(10);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(spin_);
    layout->addWidget(first_);
    layout->addWidget(second_);
    first_->setTextHidden(true);
    second_->setTextHidden(true);
    // Runs before the connections, so no signal leaves the constructor. White with shift 30 gives
    // #ffffe1, as 0xff ^ 0x1e is 0xe1.
    setShift(30);
    connect(first_, &ColorButton::colorChanged, this, &ColorShiftInput::color1Changed);
    connect(second_, &ColorButton::colorChanged, this, &ColorShiftInput::color2Changed);
    connect(spin_, QOverload<int>::of(&QSpinBox::valueChanged), this, &ColorShiftInput::spinChanged);
}

void ColorShiftInput::setShift(int shift)
{
    shift_ = shift;
    spin_->setValue(shift);
    // Needed when the spin box already holds the value, because spinChanged() does not run then.
    second_->setColor(shifted(first_->color(), shift));
}

void ColorShiftInput::color1Changed(const QColor& color)
{
    second_->setColor(shifted(color, shift_));
}

void ColorShiftInput::color2Changed(const QColor& color)
{
    // Both alpha bytes are 255 and cancel out, leaving 0 to 16777215; a shift of -1 therefore
    // becomes 16777215.
    shift_ = static_cast<int>(first_->color().rgb() ^ color.rgb());
    // The loop ends here: setting an unchanged value emits no valueChanged().
    spin_->setValue(shift_);
    emit shiftChanged(static_cast<uint>(shift_));
}

void ColorShiftInput::spinChanged(int value)
{
    shift_ = value;
    second_->setColor(shifted(first_->color(), value));
    emit shiftChanged(static_cast<uint>(shift_));
}
