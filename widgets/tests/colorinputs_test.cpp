/*
 * Checks that the colour button, the font button and the colour shift input keep their value,
 * label and change signals in step. The shift input ties two colour buttons to a spin box: the
 * second colour is the first XOR the shift. Each shift test edits one of these parts, then checks
 * all of them together and looks at the values reported on the way.
 */
#include "widgets/inputs/colorbutton.h"
#include "widgets/inputs/colorshiftinput.h"
#include "widgets/inputs/fontbutton.h"

#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

TEST(ColorButton, ShowsTheNameAndReportsChanges)
{
    ColorButton button;
    EXPECT_EQ(button.color(), QColor(Qt::white));
    EXPECT_EQ(button.text(), QStringLiteral("#ffffff"));
    QSignalSpy changes(&button, &ColorButton::colorChanged);

    button.setColor(QColor(0x12, 0xAB, 0xEF));
    EXPECT_EQ(button.text(), QStringLiteral("#12abef"));
    EXPECT_EQ(button.palette().color(QPalette::Button), QColor(0x12, 0xAB, 0xEF));
    button.setColor(QColor(0x12, 0xAB, 0xEF));
    EXPECT_EQ(changes.count(), 1) << "the same colour again is no change";

    // An invalid colour counts as a change too: the label turns to question marks and the
    // background falls back to white, while color() stays invalid.
    button.setColor(QColor());
    EXPECT_EQ(button.text(), QStringLiteral("??????"));
    EXPECT_EQ(button.palette().color(QPalette::Button), QColor(Qt::white));
    EXPECT_FALSE(button.color().isValid());
    EXPECT_EQ(changes.count(), 2);
}

TEST(ColorButton, HiddenTextReportsEveryCall)
{
    ColorButton button;
    button.setTextHidden(true);
    EXPECT_EQ(button.text(), QString());
    QSignalSpy changes(&button, &ColorButton::colorChanged);
    button.setColor(QColor(Qt::red));
    // With the text hidden, setting the same red again is reported a second time, unlike with the
    // text shown.
    button.setColor(QColor(Qt::red));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(button.text(), QString());
}

TEST(FontButton, LabelAndChanges)
{
    FontButton button;
    QSignalSpy changes(&button, &FontButton::fontChanged);
    QFont font(QStringLiteral("Serif"), 13);
    button.setCurrentFont(font);
    EXPECT_EQ(button.text(), QStringLiteral("  %1;  13  ").arg(font.family()));
    EXPECT_EQ(button.currentFont(), font);
    button.setCurrentFont(font);
    EXPECT_EQ(changes.count(), 1);
}

struct ShiftParts
{
    ColorShiftInput input;
    // The buttons are told apart only by their place in the list of children, so reordering the
    // children can swap first and second.
    ColorButton* first = input.findChildren<ColorButton*>().at(0);
    ColorButton* second = input.findChildren<ColorButton*>().at(1);
    QSpinBox* spin = input.findChild<QSpinBox*>();

    // The rule every edit must end in.
    void expectConsistent(int shift) const
    {
        EXPECT_EQ(input.shift(), shift);
        EXPECT_EQ(spin->value(), shift);
        // Both sides pass through QColor, which makes them opaque, so only the colour bits can
        // differ.
        EXPECT_EQ(second->color().rgb(), QColor(first->color().rgb() ^ static_cast<QRgb>(shift)).rgb());
    }
};

void expectAllReports(const QSignalSpy& spy, int shift)
{
    // One edit may report more than once while the parts update each other, but each report must
    // already carry the final shift.
    ASSERT_GE(spy.count(), 1);
    for (const auto& args : spy)
        EXPECT_EQ(args.at(0).toUInt(), static_cast<QRgb>(shift));
}

TEST(ColorShiftInput, StartsWithShiftThirty)
{
    ShiftParts parts;
    parts.expectConsistent(30);
    // White with shift 30 leaves red and green at 255 and gives blue 255 ^ 30 = 225.
    EXPECT_EQ(parts.second->color(), QColor(0xFF ^ 0, 0xFF, 0xFF ^ 30));
}

TEST(ColorShiftInput, ChosenSecondColourSetsTheShift)
{
    ShiftParts parts;
    QSignalSpy reports(&parts.input, &ColorShiftInput::shiftChanged);
    parts.second->setColor(QColor(0x10, 0x20, 0x30));
    const int expected = static_cast<int>(QColor(Qt::white).rgb() ^ QColor(0x10, 0x20, 0x30).rgb());
    EXPECT_EQ(expected, 0xEFDFCF) << "the alpha bytes cancel";
    parts.expectConsistent(expected);
    expectAllReports(reports, expected);
}

TEST(ColorShiftInput, SpinAndSetShiftMoveTheSecondColour)
{
    ShiftParts parts;
    QSignalSpy reports(&parts.input, &ColorShiftInput::shiftChanged);
    parts.spin->setValue(0x0000FF);
    parts.expectConsistent(0x0000FF);
    expectAllReports(reports, 0x0000FF);

    // Without this, the reports of 0x0000FF from the spin box would fail the check for 0x123456.
    reports.clear();
    parts.input.setShift(0x123456);
    parts.expectConsistent(0x123456);
    expectAllReports(reports, 0x123456);
}

TEST(ColorShiftInput, ShiftBitsBeyondTheColourAreDropped)
{
    // The second colour cannot carry an alpha byte, so the shift read back
    // from it keeps only the colour bits.
    ShiftParts parts;
    // -1 has all 32 bits set; white XOR that leaves black, and white XOR black reads back as
    // 0xFFFFFF.
    parts.input.setShift(-1);
    parts.expectConsistent(0xFFFFFF);
}

TEST(ColorShiftInput, FirstColourKeepsTheShift)
{
    ShiftParts parts;
    QSignalSpy reports(&parts.input, &ColorShiftInput::shiftChanged);
    // The second colour has to follow: blue 0x60 ^ 0x1E gives 0x7E, so it becomes #40507e.
    parts.first->setColor(QColor(0x40, 0x50, 0x60));
    parts.expectConsistent(30);
    expectAllReports(reports, 30);
}

} // namespace
