/*
 * Checks which keys the line edit turns into signals for its owner and which it handles as plain
 * editing, and when it shows its error tip. Key cases run against "abc" in a real window, because
 * focus and cursor movement are part of what is checked. The remaining tests cover Escape,
 * characters refused by a validator, and the double click. The tool tip belongs to the whole
 * application, so the tip test clears it before and after use.
 */
#include "widgets/editors/customeventslineedit.h"

#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A line edit beside a second focusable field, in a shown, active window,
// so that a key that moves the focus would be seen doing so.
struct LineWindow
{
    QWidget window;
    // Both fields are children of the window, which deletes them; the window is therefore declared
    // first.
    CustomEventsLineEdit* line = new CustomEventsLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);

    LineWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(line);
        layout->addWidget(other);
        window.show();
        // hasFocus() holds only in the active window, so the window is activated and waited for
        // before a test sends keys.
        QApplication::setActiveWindow(&window);
        line->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// rights and returns are the expected numbers of rightPressed and returnPressed signals after one
// key click.
struct KeyCase
{
    const char* name;
    int cursor;
    Qt::Key key;
    int rights;
    int returns;
    int cursorAfter;
};

// Right asks for the next field only behind the last character: at 3 it is reported and the cursor
// stays, at 2 it just moves to 3. Tab is reported from position 1 as well, without moving the
// cursor.
const KeyCase keyCases[] = {
    {"RightAtEnd", 3, Qt::Key_Right, 1, 0, 3},
    {"RightInside", 2, Qt::Key_Right, 0, 0, 3},
    {"RightAtStart", 0, Qt::Key_Right, 0, 0, 1},
    {"Return", 1, Qt::Key_Return, 0, 1, 1},
    {"Enter", 1, Qt::Key_Enter, 0, 1, 1},
    {"Tab", 1, Qt::Key_Tab, 1, 0, 1},
    {"Left", 1, Qt::Key_Left, 0, 0, 0},
};

// gtest finds this function by the argument type and prints the name in failure messages instead
// of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineEditKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(LineEditKeys, SignalsAndCursor)
{
    const KeyCase& c = GetParam();
    LineWindow w;
    w.line->setText(QStringLiteral("abc"));
    // setText leaves the cursor at the end, so the position has to be set after it.
    w.line->setCursorPosition(c.cursor);
    QSignalSpy rights(w.line, &CustomEventsLineEdit::rightPressed);
    QSignalSpy returns(w.line, &QLineEdit::returnPressed);
    QSignalSpy finished(w.line, &QLineEdit::editingFinished);

    QTest::keyClick(w.line, c.key);

    EXPECT_EQ(rights.count(), c.rights);
    EXPECT_EQ(returns.count(), c.returns);
    // Return is not left to the base: the owner ends the edit.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(w.line->cursorPosition(), c.cursorAfter);
    EXPECT_EQ(w.line->text(), QStringLiteral("abc"));
    EXPECT_TRUE(w.line->hasFocus()) << "the key moved the focus";
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(CustomEventsLineEdit, LineEditKeys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CustomEventsLineEdit, EscapeClearsOnlyWhenAsked)
{
    CustomEventsLineEdit line;
    line.setText(QStringLiteral("abc"));
    QTest::keyClick(&line, Qt::Key_Escape);
    EXPECT_EQ(line.text(), QStringLiteral("abc"));

    line.clearOnEscape = true;
    QTest::keyClick(&line, Qt::Key_Escape);
    EXPECT_EQ(line.text(), QString());
}

void waitForNoToolTip()
{
    // A tip may stay visible for a moment after hideText(), so the test waits until it is really
    // gone.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
}

TEST(CustomEventsLineEdit, RefusedCharacterShowsTheErrorText)
{
    LineWindow w;
    // The pattern accepts digits only, so the letter a is refused. The line edit owns the
    // validator.
    w.line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), w.line));
    w.line->setText(QStringLiteral("12"));

    waitForNoToolTip();
    QTest::keyClick(w.line, Qt::Key_A);
    EXPECT_EQ(w.line->text(), QStringLiteral("12"));
    EXPECT_FALSE(QToolTip::isVisible()) << "no error text, no tip";

    w.line->errorText = QStringLiteral("Invalid symbol entered.");
    QTest::keyClick(w.line, Qt::Key_3);
    EXPECT_EQ(w.line->text(), QStringLiteral("123"));
    EXPECT_FALSE(QToolTip::isVisible()) << "an accepted character shows no tip";
    QTest::keyClick(w.line, Qt::Key_Left);
    EXPECT_FALSE(QToolTip::isVisible()) << "a key without character text shows no tip";
    // Left moved the cursor from 3 to 2; this puts it back at the end without selecting, so the
    // next letter is typed as an addition to "123".
    w.line->end(false);

    QTest::keyClick(w.line, Qt::Key_A);
    EXPECT_EQ(w.line->text(), QStringLiteral("123"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Invalid symbol entered."));
    // A tip left open here could be taken for one shown by a later test.
    waitForNoToolTip();
}

TEST(CustomEventsLineEdit, DoubleClickAsksForThePopUp)
{
    LineWindow w;
    QSignalSpy clicks(w.line, &CustomEventsLineEdit::dblClick);
    QTest::mouseDClick(w.line, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
