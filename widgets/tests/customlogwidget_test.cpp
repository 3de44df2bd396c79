/*
 * Checks which messages the log list shows, how it colours them, and what its two actions do with
 * a message's extra text. A message passes a level filter, becomes an item with a time in front,
 * and keeps its extra text under Qt::UserRole. The copy and show actions read that text from the
 * current item and do nothing when it is empty. The tests reach the actions by position, so their
 * order matters.
 */
#include "widgets/log/customlogwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QColor errorColour(255, 100, 100, 255);

struct SeverityCase
{
    int level;
    int severity;
    bool shown;
    QColor background; // invalid: the list's own
    int errors;
};

TEST(CustomLogWidget, SeveritiesLevelsAndColours)
{
    // A message is shown when its severity is not above the level: 7 is hidden at level 6, and 8
    // is shown at level 9. Shown messages of severity 5 are yellow; those of 4 and below get the
    // error colour and one errorOccured signal.
    const SeverityCase cases[] = {
        {6, 7, false, QColor(), 0},        {6, 6, true, QColor(), 0},
        {6, 5, true, QColor(Qt::yellow), 0}, {6, 4, true, errorColour, 1},
        {6, 3, true, errorColour, 1},      {6, 0, true, errorColour, 1},
        {4, 6, false, QColor(), 0},        {4, 5, false, QColor(), 0},
        {4, 4, true, errorColour, 1},      {9, 8, true, QColor(), 0},
    };
    for (const SeverityCase& c : cases) {
        CustomLogWidget log;
        log.setLevel(c.level);
        QSignalSpy errors(&log, &CustomLogWidget::errorOccured);
        log.logMessage(QStringLiteral("m"), QString(), c.severity);
        const auto where = testing::Message() << "level " << c.level << " severity " << c.severity;
        // The item is read further down, so a wrong count has to end the test here.
        ASSERT_EQ(log.count(), c.shown ? 1 : 0) << where;
        EXPECT_EQ(errors.count(), c.errors) << where;
        if (!c.shown)
            continue;
        const QBrush background = log.item(0)->background();
        if (c.background.isValid())
            EXPECT_EQ(background.color(), c.background) << where;
        else
            EXPECT_EQ(background.style(), Qt::NoBrush) << where;
    }
}

TEST(CustomLogWidget, ItemTextExtraAndOrder)
{
    CustomLogWidget log;
    // A fixed clock makes the text predictable, and single digits show that each part is padded to
    // two.
    log.setClock([] { return QTime(9, 5, 5); });
    log.logMessage(QStringLiteral("first"));
    log.logMessage(QStringLiteral("second"), QStringLiteral("details"));
    ASSERT_EQ(log.count(), 2);
    EXPECT_EQ(log.item(0)->text(), QStringLiteral("09:05:05 first"));
    EXPECT_EQ(log.item(1)->text(), QStringLiteral("09:05:05 second"));
    // Without extra text the item holds an empty string, not an invalid QVariant.
    EXPECT_EQ(log.item(0)->data(Qt::UserRole), QVariant(QString()));
    EXPECT_EQ(log.item(1)->data(Qt::UserRole).toString(), QStringLiteral("details"));
}

TEST(CustomLogWidget, SlotFormsAndActions)
{
    CustomLogWidget log;
    // Calls by name find a slot only if one with exactly these arguments exists, so each shorter
    // form is tried too. The last message has severity 7 and is not shown at the starting level,
    // which leaves two items.
    ASSERT_TRUE(QMetaObject::invokeMethod(&log, "logMessage", Q_ARG(QString, "a")));
    ASSERT_TRUE(QMetaObject::invokeMethod(&log, "logMessage", Q_ARG(QString, "b"), Q_ARG(QString, "x")));
    ASSERT_TRUE(QMetaObject::invokeMethod(&log, "logMessage", Q_ARG(QString, "c"), Q_ARG(QString, "x"),
                                          Q_ARG(int, 7)));
    EXPECT_EQ(log.count(), 2);

    // With this policy Qt builds the context menu from the widget's actions, in their order.
    EXPECT_EQ(log.contextMenuPolicy(), Qt::ActionsContextMenu);
    const auto actions = log.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Show extra info"));
    EXPECT_EQ(actions.at(1)->text(), QStringLiteral("Copy info"));
}

TEST(CustomLogWidget, CopyInfoOnlyWithExtraText)
{
    CustomLogWidget log;
    QClipboard* clipboard = QApplication::clipboard();
    // A known text in the clipboard shows whether an action left it alone.
    clipboard->setText(QStringLiteral("before"));
    log.copyExtraInfo();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << "no current item";

    log.logMessage(QStringLiteral("plain"));
    log.logMessage(QStringLiteral("rich"), QStringLiteral("the details"));
    log.setCurrentRow(0);
    log.actions().at(1)->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << "empty extra text";

    log.setCurrentRow(1);
    log.actions().at(1)->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("the details"));
}

// Shows extra info with a closer armed: returns the text of the box that
// was open, or nothing when none was.
QString shownExtra(CustomLogWidget& log)
{
    QString seen;
    bool looked = false;
    // The timer is armed before the action because an open message box may hold up trigger() until
    // it is closed. The timer then fires inside the box's event loop, notes the text and closes
    // it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
        looked = true;
    });
    log.actions().at(0)->trigger();
    // When no box opened, the timer fires only during this wait. Returning earlier would leave it
    // with references to variables that are gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return looked; }, 20000));
    return seen;
}

TEST(CustomLogWidget, ShowExtraInfoOnlyWithExtraText)
{
    CustomLogWidget log;
    log.logMessage(QStringLiteral("plain"));
    log.logMessage(QStringLiteral("rich"), QStringLiteral("the details"));
    log.setCurrentRow(0);
    EXPECT_EQ(shownExtra(log), QString());
    log.setCurrentRow(1);
    EXPECT_EQ(shownExtra(log), QStringLiteral("Extra info|the details"));
}

} // namespace
