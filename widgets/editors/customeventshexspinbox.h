#pragma once

#include "widgets/editors/customeventsspinbox.h"

// A spin box that shows and reads its value in hexadecimal after the prefix
// "0x", digits in upper case. Typed text is upper-cased as it is validated;
// the spin box's range applies only when the value is taken.
class CustomEventsHexSpinBox : public CustomEventsSpinBox
{
    Q_OBJECT

public:
    explicit CustomEventsHexSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;

protected:
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};
