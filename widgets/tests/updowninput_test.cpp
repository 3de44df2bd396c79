/*
 * Presses and releases the two arrow buttons of UpDownInput and records its signals with spies.
 * Each test sets the intervals so that only the timers it looks at can fire: a very long one
 * silences a timer, 1 ms makes it fire almost at once.
 */
#include "widgets/inputs/updowninput.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One hour in milliseconds, far beyond the 20 second deadline, so a timer set to it does not fire
// during a test.
constexpr int never = 3600 * 1000;
constexpr int deadline = 20000;

struct Arrows
{
    // Must stay the first member: the buttons and spies below are initialised from it, in order of
    // declaration.
    UpDownInput input;
    QPushButton* up = input.findChildren<QPushButton*>().at(0);
    QPushButton* down = input.findChildren<QPushButton*>().at(1);
    QSignalSpy ups{&input, &UpDownInput::clickedUp};
    QSignalSpy downs{&input, &UpDownInput::clickedDown};
    QSignalSpy syncs{&input, &UpDownInput::needSync};

    Arrows() { input.show(); }
};

QList<int> values(const QSignalSpy& spy)
{
    QList<int> out;
    for (const auto& args : spy)
        out << args.at(0).toInt();
    return out;
}

TEST(UpDownInput, ShortClickReportsOnceWithOne)
{
    for (bool up : {true, false}) {
        Arrows a;
        a.input.setIntervals(never, never, never);
        QPushButton* button = up ? a.up : a.down;
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_TRUE(a.input.isPressed());
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_FALSE(a.input.isPressed());
        EXPECT_EQ(values(up ? a.ups : a.downs), QList<int>{1});
        EXPECT_EQ((up ? a.downs : a.ups).count(), 0);
    }
}

TEST(UpDownInput, HoldingCountsUpToTenThenReleaseRepeatsTheLast)
{
    Arrows a;
    a.input.setIntervals(1, 1, never);
    QTest::mousePress(a.down, Qt::LeftButton);
    // Eleven reports are enough to pass the limit: they run from 2 to 10, and then 10 comes twice
    // more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.downs.count() >= 11; }, deadline));
    EXPECT_TRUE(a.input.isPressed());
    QTest::mouseRelease(a.down, Qt::LeftButton);

    const QList<int> got = values(a.downs);
    // Report i carries i + 2 up to the limit: report 0 is 2, report 8 is 10 and later ones stay at
    // 10. More may arrive before the release, so the loop takes whatever number came.
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got.at(i), std::min(i + 2, 10)) << "report " << i;
    EXPECT_EQ(a.ups.count(), 0);
    EXPECT_EQ(a.syncs.count(), 0);
}

TEST(UpDownInput, SyncFollowsTheLastPressOrRelease)
{
    Arrows a;
    // The third interval is the one for needSync; the first two are silenced so that holding adds
    // no reports.
    a.input.setIntervals(never, never, 1);
    QTest::mousePress(a.up, Qt::LeftButton);
    QTest::mouseRelease(a.up, Qt::LeftButton);
    // The sync is expected later, through the event loop, and not from within the release itself.
    EXPECT_EQ(a.syncs.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.syncs.count() >= 1; }, deadline));
    EXPECT_EQ(values(a.ups), QList<int>{1});
}

TEST(UpDownInput, StoppedSyncTimerStaysQuietUntilTheNextRelease)
{
    Arrows a;
    a.input.setIntervals(never, never, 1);
    QTest::mousePress(a.up, Qt::LeftButton);
    a.input.stopSyncTimer();
    // A much later timer of another object shows that the stopped one
    // would have fired by then.
    bool later = false;
    QTimer::singleShot(50, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, deadline));
    EXPECT_EQ(a.syncs.count(), 0);

    // Stopping is not final: the release starts the sync timer again.
    QTest::mouseRelease(a.up, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.syncs.count() >= 1; }, deadline));
}

} // namespace
