/*
 * Checks when the combo box asks for the next row, how it picks an item by text, and how wide its
 * pop-up gets. The request is the returnPressed signal, sent by Return or Enter and, once enabled,
 * by a change of the current index. An open completer or an earlier mouse pick in the list holds
 * it back. The tests drive the box with key clicks, events sent directly and signals emitted on
 * its view.
 */
#include "widgets/editors/customeventscombobox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList items()
{
    // "one" stands at 0 and 2, so a search that took the last match would be noticed.
    return {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("one"), QStringLiteral("three")};
}

TEST(CustomEventsComboBox, ReturnAndEnterAskForTheNextRow)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        CustomEventsComboBox box;
        box.addItems(items());
        QSignalSpy returns(&box, &CustomEventsComboBox::returnPressed);
        QTest::keyClick(&box, key);
        EXPECT_EQ(returns.count(), 1) << key;
    }
}

TEST(CustomEventsComboBox, ReturnWithTheCompleterOpenIsLeftToTheBox)
{
    CustomEventsComboBox box;
    box.setEditable(true);
    box.addItems(items());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.completer()->setCompletionMode(QCompleter::PopupCompletion);
    // The prefix "t" matches "two" and "three", so the completer has something to show.
    box.completer()->setCompletionPrefix(QStringLiteral("t"));
    box.completer()->complete();
    // The key must not be sent before the pop-up is visible, or the box would treat it as a plain
    // Return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.completer()->popup()->isVisible(); }, 10000));

    QSignalSpy returns(&box, &CustomEventsComboBox::returnPressed);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 0);
}

struct ItemCase
{
    const char* wanted;
    int start;
    int expected;
};

TEST(CustomEventsComboBox, SetCurrentItemPicksTheFirstMatch)
{
    // "one" looked up from index 3 must land on 0, not on the nearer 2; "missing" leaves the index
    // at 3.
    const ItemCase cases[] = {{"one", 3, 0}, {"three", 0, 3}, {"two", 3, 1}, {"missing", 3, 3}, {"", 1, 1}};
    for (const ItemCase& c : cases) {
        CustomEventsComboBox box;
        box.addItems(items());
        box.setCurrentIndex(c.start);
        box.setCurrentItem(QString::fromUtf8(c.wanted));
        EXPECT_EQ(box.currentIndex(), c.expected) << c.wanted;
    }
}

TEST(CustomEventsComboBox, FocusOutIsReportedNotHandled)
{
    CustomEventsComboBox box;
    QSignalSpy lost(&box, &CustomEventsComboBox::focusLost);
    // Sending the event directly spares the test a shown window and a second widget to take the
    // focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
    EXPECT_EQ(lost.count(), 1);
}

TEST(CustomEventsComboBox, IndexChangesAskForTheNextRowUntilAMouseClick)
{
    CustomEventsComboBox box;
    box.addItems(items());
    QSignalSpy returns(&box, &CustomEventsComboBox::returnPressed);

    box.setCurrentIndex(1);
    EXPECT_EQ(returns.count(), 0) << "not enabled yet";
    EXPECT_FALSE(box.returnOnIndexChange());

    box.enableReturnOnIndexChange();
    EXPECT_TRUE(box.returnOnIndexChange());
    box.setCurrentIndex(2);
    EXPECT_EQ(returns.count(), 1);

    // Emitting the view's signal stands for a mouse press on an item, without opening the list.
    // Both index changes after it must leave the count at 1.
    emit box.view()->pressed(box.model()->index(3, 0));
    box.setCurrentIndex(3);
    box.setCurrentIndex(0);
    EXPECT_EQ(returns.count(), 1) << "a mouse pick ends it for good";
}

QList<QFrame*> popupFrames(CustomEventsComboBox& box)
{
    // QComboBox keeps its list inside a frame that is its direct child; searching deeper would
    // also return frames within that one, such as the view.
    return box.findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST(CustomEventsComboBox, FitPopupWidthWidensOnlyThePopUp)
{
    CustomEventsComboBox box;
    const QString wide(60, QLatin1Char('W'));
    box.addItems({QStringLiteral("a"), wide});
    box.resize(80, box.sizeHint().height());
    const QSize boxSize = box.size();
    const int itemWidth = QFontMetrics(box.font()).horizontalAdvance(wide) + 30;
    // The item must be wider than the 80 pixel box, or the box width could decide the result.
    ASSERT_GT(itemWidth, 80);

    box.fitPopupWidth();
    // With no frame found, the loop below would check nothing and still pass.
    ASSERT_FALSE(popupFrames(box).isEmpty());
    for (QFrame* frame : popupFrames(box)) {
        EXPECT_EQ(frame->minimumWidth(), itemWidth);
        EXPECT_EQ(frame->maximumWidth(), itemWidth);
    }
    EXPECT_EQ(box.size(), boxSize);

    // The argument is the width to start from, and items can only widen it, so 50 pixels more than
    // the widest item needs stay.
    box.fitPopupWidth(itemWidth + 50);
    for (QFrame* frame : popupFrames(box))
        EXPECT_EQ(frame->maximumWidth(), itemWidth + 50) << "a wider start is kept";
}

TEST(CustomEventsComboBox, FitPopupWidthStartsFromTheBoxWidth)
{
    CustomEventsComboBox box;
    box.addItems({QStringLiteral("a"), QStringLiteral("b")});
    box.resize(300, box.sizeHint().height());
    // With -1 the start is the box's own width; the short items need less than 300, so 300
    // remains.
    box.fitPopupWidth(-1);
    for (QFrame* frame : popupFrames(box))
        EXPECT_EQ(frame->maximumWidth(), 300);
}

} // namespace
