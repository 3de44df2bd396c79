/*
 * Converts between the spin box's int and hexadecimal text by overriding its text hooks.
 * validate() tidies and checks what is typed, valueFromText() reads it and textFromValue() shows
 * it. Both conversions go through unsigned, so negative values survive as bit patterns.
 */
#include "widgets/editors/customeventshexspinbox.h"

#include <algorithm>

namespace {

const QString hexPrefix = QStringLiteral("0x");

} // namespace

CustomEventsHexSpinBox::CustomEventsHexSpinBox(QWidget* parent)
    : CustomEventsSpinBox(parent)
{
    setPrefix(hexPrefix);
}

QValidator::State CustomEventsHexSpinBox::validate(QString& input, int& pos) const
{
    QString copy = input;
    if (copy.startsWith(hexPrefix))
        copy.remove(0, hexPrefix.length());
    // With "0x 1F" and the cursor at 5, trimming removes one blank and the cursor moves to 4,
    // still after the F.
    const int untrimmed = copy.length();
    copy = copy.trimmed();
    // Only the trimming moves the cursor; the prefix stays where it was.
    pos = std::max(0, pos - (untrimmed - copy.length()));
    if (copy.isEmpty())
        return QValidator::Intermediate;
    copy = copy.toUpper();
    input = hexPrefix + copy;
    bool ok = false;
    // Only the success flag counts: digits beyond 32 bits, such as 1FFFFFFFF, are refused.
    copy.toUInt(&ok, 16);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

int CustomEventsHexSpinBox::valueFromText(const QString& text) const
{
    QString digits = text;
    if (digits.startsWith(hexPrefix))
        digits.remove(0, hexPrefix.length());
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // FFFFFFFF becomes -1, which textFromValue() shows as FFFFFFFF again.
    return ok ? static_cast<int>(value) : 0;
}

QString CustomEventsHexSpinBox::textFromValue(int value) const
{
    return QString::number(static_cast<uint>(value), 16).toUpper();
}
