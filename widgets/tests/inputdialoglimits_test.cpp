/*
 * Checks the length and pattern limits of InputDialogLimits, both through the blocking getText
 * call and on a dialog object that is never shown. For getText, answerWith must be called first:
 * it queues the typing and the button press, which then run inside the modal loop that getText
 * starts. Key events are used instead of setting the text, so the line's own limits decide which
 * characters get in.
 */
#include "widgets/dialogs/inputdialoglimits.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Arms a single shot that types into the open dialog's line and presses
// one of its buttons.
void answerWith(const QString& typed, const QString& button, std::function<void(QLineEdit*)> check = {})
{
    // The timer fires only when an event loop runs. The arguments are copied because answerWith
    // has returned by then; what check itself refers to must live until the dialog closes.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<InputDialogLimits*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* line = dialog->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // The line opens with the initial text; selecting it makes the first accepted key replace
        // it.
        line->selectAll();
        QTest::keyClicks(line, typed);
        if (check)
            check(line);
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == button)
                b->click();
        }
    });
}

struct LimitCase
{
    const char* name;
    int maxLength;
    const char* pattern;
    const char* typed;
    const char* result;
};

// In "Both" the pattern refuses the a, 1 to 3 fill the three places, and 4 and 5 no longer fit. A
// length of 0 means no limit.
const LimitCase limitCases[] = {
    {"Free", 0, "", "ab(12", "ab(12"},
    {"DigitsOnly", 0, "[0-9]*", "1a2b3", "123"},
    {"MaxLength", 4, "", "123456", "1234"},
    {"Both", 3, "[0-9]*", "a12345", "123"},
    {"InvalidPatternLeavesItFree", 0, "(", "ab(", "ab("},
};

void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

class GetTextLimits : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(GetTextLimits, AcceptedText)
{
    const LimitCase& c = GetParam();
    bool ok = false;
    answerWith(QString::fromUtf8(c.typed), QStringLiteral("Ok"), [&](QLineEdit* line) {
        // 32767 is the default maximum length of QLineEdit.
        EXPECT_EQ(line->maxLength(), c.maxLength > 0 ? c.maxLength : 32767);
    });
    const QString text = InputDialogLimits::getText(QStringLiteral("T"), QStringLiteral("L"), QStringLiteral("start"),
                                                    &ok, c.maxLength, QString::fromUtf8(c.pattern));
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, QString::fromUtf8(c.result));
}

INSTANTIATE_TEST_SUITE_P(InputDialogLimits, GetTextLimits, ::testing::ValuesIn(limitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputDialogLimits, CancelReturnsNothing)
{
    // Starts as true so that the final check proves getText wrote false.
    bool ok = true;
    answerWith(QStringLiteral("typed"), QStringLiteral("Cancel"));
    EXPECT_EQ(InputDialogLimits::getText(QStringLiteral("T"), QStringLiteral("L"), QStringLiteral("start"), &ok, 0,
                                         QString()),
              QString());
    EXPECT_FALSE(ok);
}

// A Qt message handler is a plain function and cannot capture, so collect leaves its messages
// here.
QStringList debugLines;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg)
        debugLines << message;
}

TEST(InputDialogLimits, InvalidPatternIsReportedAndDropped)
{
    InputDialogLimits dialog(QStringLiteral("T"), QStringLiteral("L"), QString());
    EXPECT_EQ(dialog.maxLength(), 32767);
    dialog.setRegExp(QStringLiteral("[0-9]*"));
    EXPECT_EQ(dialog.regExp(), QStringLiteral("[0-9]*"));

    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    dialog.setRegExp(QStringLiteral("("));
    // Restored before the checks so that their own output goes the usual way.
    qInstallMessageHandler(previous);
    EXPECT_EQ(debugLines, QStringList{QStringLiteral("InputDialogLimits: invalid regular expression(()")});
    EXPECT_EQ(dialog.regExp(), QString());

    // The x would be refused if [0-9]* were still in force.
    auto* line = dialog.findChild<QLineEdit*>();
    QTest::keyClicks(line, QStringLiteral("x1"));
    EXPECT_EQ(dialog.text(), QStringLiteral("x1")) << "the earlier pattern no longer holds";
}

} // namespace
