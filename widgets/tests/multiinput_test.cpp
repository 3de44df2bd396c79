/*
 * Checks MultiInput and MultiInputString, line inputs whose value is chosen in a modal check list.
 * A test sets options and a value, queues its actions with onDialog, then opens the list by the
 * dots button or a double click; that call returns after the queued code has pressed a button. The
 * value, the line's text and the change signals are compared afterwards. MultiInput holds either
 * an unsigned bit mask or a list of decimal texts, MultiInputString a list of stored names.
 */
#include "widgets/editors/customeventslineedit.h"
#include "widgets/lists/listwidgetmulti.h"
#include "widgets/lists/sortablelistboxinput.h"
#include "widgets/multi/choicelistdialog.h"
#include "widgets/multi/multiinput.h"
#include "widgets/multi/multiinputstring.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the check list dialog once its modal loop runs, then presses
// the button with that text.
void onDialog(std::function<void(ChoiceListDialog&)> act, const QString& button)
{
    // Must be queued before the click that opens the dialog, since that click blocks until the
    // dialog closes. Both arguments are copied because onDialog returns at once.
    QTimer::singleShot(0, [act, button] {
        ChoiceListDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The visibility check passes over dialogs that exist but are not open.
            if (auto* d = qobject_cast<ChoiceListDialog*>(widget); d && d->isVisible())
                dialog = d;
        }
        if (!dialog) {
            ADD_FAILURE() << "no dialog open";
            return;
        }
        act(*dialog);
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString();
        // Without this the modal loop would go on and the test would hang instead of failing.
        dialog->reject();
    });
}

// Checks the rows whose index, written as text, is in rows. Nothing is unchecked, so rows the
// dialog opened with stay checked.
void tick(ChoiceListDialog& dialog, const QStringList& rows)
{
    ListWidgetMulti* list = dialog.list()->listWidget();
    for (int row = 0; row < list->count(); ++row) {
        if (rows.contains(QString::number(row)))
            list->item(row)->setCheckState(Qt::Checked);
    }
}

QPushButton* dotsButton(QWidget& input)
{
    return input.findChild<QPushButton*>();
}

// QMap sorts by key, so the dialog's rows 0, 1 and 2 stand for the values 1, 2 and 4.
const QMap<int, QString> abc{{1, "A"}, {2, "B"}, {4, "C"}};

TEST(MultiInput, MaskModeShowsTheBitsAndStoresTheirOr)
{
    MultiInput input(true, "Flags", "Pick flags");
    input.setOptions(abc);
    QSignalSpy changed(&input, &MultiInput::valuesChanged);
    // 5 is 1 | 4, hence the titles A and C.
    input.setValue(5u);
    EXPECT_EQ(input.line()->text(), "A; C");
    EXPECT_TRUE(input.line()->isReadOnly());
    EXPECT_EQ(dotsButton(input)->width(), 25);
    ASSERT_EQ(changed.count(), 1);

    QStringList shownChecked;
    QString title;
    QString label;
    onDialog(
        [&](ChoiceListDialog& dialog) {
            shownChecked = dialog.list()->checkedNames();
            title = dialog.windowTitle();
            label = dialog.findChild<QLabel*>()->text();
            // Row 1 is B with value 2; added to the checked A and C it makes 5 | 2 = 7.
            tick(dialog, {"1"});
        },
        "Ok");
    dotsButton(input)->click();
    EXPECT_EQ(shownChecked, (QStringList{"A", "C"}));
    EXPECT_EQ(title, "Pick flags");
    EXPECT_EQ(label, "Flags");
    EXPECT_EQ(input.value().userType(), QMetaType::UInt);
    EXPECT_EQ(input.value().toUInt(), 7u);
    EXPECT_EQ(input.line()->text(), "A; B; C");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).toUInt(), 7u);
}

TEST(MultiInput, ListModeStoresAscendingDecimalTexts)
{
    MultiInput input(false, "Values", "Pick values");
    input.setOptions(abc);
    input.setValue(QStringList{"4", "1", "x", "9"});
    EXPECT_EQ(input.line()->text(), "A; C") << "ascending, unknown texts ignored";

    // Accepting without a change still rebuilds the value from the checked rows: "x" and "9" have
    // no row and drop out, and the rest comes back in ascending order.
    onDialog([](ChoiceListDialog&) {}, "Ok");
    QTest::mouseDClick(input.line(), Qt::LeftButton);
    EXPECT_EQ(input.value().toStringList(), (QStringList{"1", "4"}));
}

TEST(MultiInput, EqualValueAndCancelChangeNothing)
{
    MultiInput input(true, "Flags", "Pick flags");
    input.setOptions(abc);
    input.setValue(3u);
    QSignalSpy changed(&input, &MultiInput::valuesChanged);
    input.setValue(3u);
    // A signed 3 counts as equal to the stored unsigned 3, so no signal is sent.
    input.setValue(3);
    EXPECT_EQ(changed.count(), 0);

    // Row 2 is C; accepting it would have given 3 | 4 = 7.
    onDialog([](ChoiceListDialog& dialog) { tick(dialog, {"2"}); }, "Cancel");
    dotsButton(input)->click();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(input.value().toUInt(), 3u);
}

TEST(MultiInput, ZeroOptionIsNeverShownInMaskMode)
{
    MultiInput input(true, "Flags", "Flags");
    input.setOptions({{0, "None"}, {1, "A"}, {6, "BC"}});
    // 2 is only one of the two bits in 6, and one shared bit is enough to show BC. The option 0
    // shares no bit with any value.
    input.setValue(2u);
    EXPECT_EQ(input.titles(), QStringList{"BC"});
}

TEST(MultiInput, ADuplicateTitleStandsForItsSmallestValue)
{
    for (bool mask : {true, false}) {
        MultiInput input(mask, "Flags", "Flags");
        input.setOptions({{2, "Same"}, {8, "Same"}, {16, "Other"}});
        // Tick only the entry of value 8.
        onDialog([](ChoiceListDialog& dialog) { tick(dialog, {"1"}); }, "Ok");
        // The choice passes through the title: row 1 gives "Same", and that title leads back to 2,
        // the smaller of its two values.
        dotsButton(input)->click();
        if (mask)
            EXPECT_EQ(input.value().toUInt(), 2u);
        else
            EXPECT_EQ(input.value().toStringList(), QStringList{"2"});
    }
}

TEST(MultiInputString, DoubleClickOpensTheListAndStoresStoredNames)
{
    MultiInputString input("Ports", "Pick ports");
    input.setItems({"com1", "com2", "com3"});
    // Maps a stored name to the text shown for it. Names missing here are shown as they are, and
    // values() keeps returning the stored ones.
    input.setNames({{"com2", "Second port"}});
    QSignalSpy changed(&input, &MultiInputString::valuesChanged);
    QSignalSpy doubleClicks(&input, &MultiInputString::dblClick);
    input.setValues({"com3"});
    EXPECT_EQ(input.line()->text(), "com3");
    ASSERT_EQ(changed.count(), 1);
    input.setValues({"com3"});
    EXPECT_EQ(changed.count(), 1);

    QStringList shown;
    onDialog(
        [&](ChoiceListDialog& dialog) {
            ListWidgetMulti* list = dialog.list()->listWidget();
            for (int row = 0; row < list->count(); ++row)
                shown.append(list->item(row)->text());
            tick(dialog, {"1"});
        },
        "Ok");
    QTest::mouseDClick(input.line(), Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(shown, (QStringList{"com1", "Second port", "com3"}));
    // com3 was checked when the list opened and com2 was ticked after it, yet the result follows
    // the order of the items.
    EXPECT_EQ(input.values(), (QStringList{"com2", "com3"}));
    EXPECT_EQ(input.line()->text(), "com2; com3");
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
