/*
 * Checks the keys and the text handling of the whole number, decimal and hexadecimal spin boxes.
 * One table of keys runs through both the whole number and the decimal box, with a separate column
 * where they differ. For the hexadecimal box, validate() is checked on its own first, then the
 * conversions between value and text, and last typing through the real line edit, where these
 * steps work together. The Open wrapper gives the tests access to the line edit and the
 * conversions.
 */
#include "widgets/editors/customeventsdoublespinbox.h"
#include "widgets/editors/customeventshexspinbox.h"
#include "widgets/editors/customeventsspinbox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the spin boxes' protected parts to the tests.
template <class Box>
struct Open : Box
{
    using Box::lineEdit;
    using Box::textFromValue;
    using Box::valueFromText;
};

// doubleRights is the expected count for the decimal box, rights the one for the whole number box.
struct SpinKeyCase
{
    const char* name;
    Qt::Key key;
    int rights;
    int returns;
    int doubleRights;
};

// The boxes differ only at Tab: the whole number box reports it as rightPressed, the decimal box
// does not.
const SpinKeyCase spinKeyCases[] = {
    {"Right", Qt::Key_Right, 1, 0, 1},
    {"Return", Qt::Key_Return, 0, 1, 0},
    {"Enter", Qt::Key_Enter, 0, 1, 0},
    {"TabOnlyInTheWholeNumberBox", Qt::Key_Tab, 1, 0, 0},
    {"Left", Qt::Key_Left, 0, 0, 0},
};

void PrintTo(const SpinKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpinBoxKeys : public ::testing::TestWithParam<SpinKeyCase>
{
};

TEST_P(SpinBoxKeys, WholeNumberBox)
{
    const SpinKeyCase& c = GetParam();
    Open<CustomEventsSpinBox> box;
    box.setValue(42);
    QSignalSpy rights(&box, &CustomEventsSpinBox::rightPressed);
    QSignalSpy returns(&box, &CustomEventsSpinBox::returnPressed);
    QTest::keyClick(&box, c.key);
    EXPECT_EQ(rights.count(), c.rights);
    EXPECT_EQ(returns.count(), c.returns);
}

TEST_P(SpinBoxKeys, DecimalBox)
{
    const SpinKeyCase& c = GetParam();
    CustomEventsDoubleSpinBox box;
    box.setValue(4.5);
    QSignalSpy rights(&box, &CustomEventsDoubleSpinBox::rightPressed);
    QSignalSpy returns(&box, &CustomEventsDoubleSpinBox::returnPressed);
    QTest::keyClick(&box, c.key);
    EXPECT_EQ(rights.count(), c.doubleRights);
    EXPECT_EQ(returns.count(), c.returns);
}

INSTANTIATE_TEST_SUITE_P(CustomEventsSpinBoxes, SpinBoxKeys, ::testing::ValuesIn(spinKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CustomEventsSpinBox, RightAsksWhereverTheCursorIsAndStillMoves)
{
    Open<CustomEventsSpinBox> box;
    box.setValue(123);
    // The cursor starts in front of 123, where a request tied to the end of the text would not be
    // sent. The key must both report and move the cursor to 1.
    box.lineEdit()->setCursorPosition(0);
    QSignalSpy rights(&box, &CustomEventsSpinBox::rightPressed);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(rights.count(), 1);
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 1);
}

// pos and posAfter count from the start of the whole text, prefix included.
struct ValidateCase
{
    const char* name;
    const char* input;
    int pos;
    QValidator::State state;
    const char* inputAfter;
    int posAfter;
};

// The text is trimmed, put in upper case and given its prefix, and the cursor moves back by the
// blanks removed. " 1a " with the cursor at 4 loses two blanks, so the cursor ends at 2, and the
// added prefix does not shift it. "0XFF" gets a second prefix because only the lower case form
// counts as one. Nine digits do not fit 32 bits and are refused. Text of blanks alone is kept, yet
// the cursor goes back to 2.
const ValidateCase validateCases[] = {
    {"Empty", "", 0, QValidator::Intermediate, "", 0},
    {"PrefixOnly", "0x", 2, QValidator::Intermediate, "0x", 2},
    {"BlanksOnly", "0x  ", 4, QValidator::Intermediate, "0x  ", 2},
    {"LowerCaseDigits", "0xff", 4, QValidator::Acceptable, "0xFF", 4},
    {"WithoutPrefix", "1a", 2, QValidator::Acceptable, "0x1A", 2},
    {"TrimmedMovesTheCursorBack", " 1a ", 4, QValidator::Acceptable, "0x1A", 2},
    {"TrimmedAfterPrefix", "0x 1a ", 6, QValidator::Acceptable, "0x1A", 4},
    {"LettersBeyondF", "0xgh", 4, QValidator::Invalid, "0xGH", 4},
    {"UpperCasePrefixIsNoPrefix", "0XFF", 4, QValidator::Acceptable, "0x0XFF", 4},
    {"InnerBlank", "0x1 2", 5, QValidator::Invalid, "0x1 2", 5},
    {"TooLongForThirtyTwoBits", "0x123456789", 11, QValidator::Invalid, "0x123456789", 11},
};

void PrintTo(const ValidateCase& c, std::ostream* out)
{
    *out << c.name;
}

class HexValidate : public ::testing::TestWithParam<ValidateCase>
{
};

TEST_P(HexValidate, StateTextAndCursor)
{
    const ValidateCase& c = GetParam();
    CustomEventsHexSpinBox box;
    // validate() rewrites both arguments in place, so the case's values are copied into variables
    // first.
    QString input = QString::fromUtf8(c.input);
    int pos = c.pos;
    EXPECT_EQ(box.validate(input, pos), c.state);
    EXPECT_EQ(input, QString::fromUtf8(c.inputAfter));
    EXPECT_EQ(pos, c.posAfter);
}

INSTANTIATE_TEST_SUITE_P(CustomEventsHexSpinBox, HexValidate, ::testing::ValuesIn(validateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CustomEventsHexSpinBox, ConversionsRoundTrip)
{
    Open<CustomEventsHexSpinBox> box;
    // Values are shown as their 32 bits without a sign, so -1 is FFFFFFFF and must come back from
    // that text as -1. The text from a value has no prefix; reading accepts it with or without
    // one.
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {10, "A"}, {255, "FF"}, {0x1000, "1000"}, {0x7FFFFFFF, "7FFFFFFF"}, {-1, "FFFFFFFF"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(box.textFromValue(value), QString::fromUtf8(text)) << value;
        EXPECT_EQ(box.valueFromText(QString::fromUtf8(text)), value) << text;
        EXPECT_EQ(box.valueFromText(QStringLiteral("0x") + QString::fromUtf8(text)), value) << text;
    }
    // Text that holds no hexadecimal number gives 0 instead of keeping an earlier value.
    EXPECT_EQ(box.valueFromText(QStringLiteral("zz")), 0);
    EXPECT_EQ(box.valueFromText(QString()), 0);
}

TEST(CustomEventsHexSpinBox, TypedDigitsShowInUpperCase)
{
    Open<CustomEventsHexSpinBox> box;
    // The range must cover 0x2B and 255, because a spin box clamps its value to it.
    box.setRange(0, 0xFFFF);
    EXPECT_EQ(box.prefix(), QStringLiteral("0x"));
    box.setValue(0x2B);
    EXPECT_EQ(box.text(), QStringLiteral("0x2B"));

    // Only the prefix is left, with the cursor behind it, so the typed digits replace the old 2B.
    box.lineEdit()->setText(QStringLiteral("0x"));
    box.lineEdit()->setCursorPosition(2);
    QTest::keyClicks(&box, QStringLiteral("ff"));
    EXPECT_EQ(box.text(), QStringLiteral("0xFF"));
    // This makes the box take its value from the text at once, so the check does not depend on
    // when typing updates it.
    box.interpretText();
    EXPECT_EQ(box.value(), 255);
}

} // namespace
