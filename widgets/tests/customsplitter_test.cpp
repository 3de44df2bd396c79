/*
 * Checks how the splitter decorates its handles and how it saves and restores the sizes of its
 * panes. Handles are judged by their child lines, their fixed thickness and the pixels drawn.
 * Sizes travel as a list of number strings, through sizesState() and restoreSizes() directly or
 * through a settings file. Because a splitter shares out its room itself, the size tests use a
 * shown splitter with panes laid out.
 */
#include "widgets/splitter/customsplitter.h"

#include <QFrame>
#include <QImage>
#include <QSettings>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct HandleCase
{
    Qt::Orientation orientation;
    bool decorated;
    int thickness;
    QFrame::Shape lines;
};

// The share of a drawn handle's pixels that show the decorated colour.
double handleColourShare(CustomSplitter& splitter, QSplitterHandle* grip)
{
    splitter.resize(300, 200);
    splitter.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    // As the window shows it: the splitter drawn whole, the handle cut out.
    const QImage picture = splitter.grab(grip->geometry()).toImage();
    // Only the colour bits are compared below, so the alpha of the grabbed picture has no effect.
    const QRgb wanted = qRgb(0x99, 0xb4, 0xd1);
    int matching = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            matching += (picture.pixel(x, y) & 0xffffff) == (wanted & 0xffffff) ? 1 : 0;
    }
    const int all = picture.width() * picture.height();
    // An empty picture counts as no match instead of dividing by zero.
    return all > 0 ? double(matching) / all : 0.0;
}

TEST(CustomSplitter, HandlesAreDecoratedAsPanesAreAdded)
{
    // A decorated handle is 4 thick, a plain one 10. The lines follow the splitter's orientation:
    // HLine in a horizontal one, VLine in a vertical one.
    const HandleCase cases[] = {
        {Qt::Horizontal, true, 4, QFrame::HLine},
        {Qt::Horizontal, false, 10, QFrame::HLine},
        {Qt::Vertical, true, 4, QFrame::VLine},
        {Qt::Vertical, false, 10, QFrame::VLine},
    };
    for (const HandleCase& c : cases) {
        const auto where = testing::Message() << "orientation " << c.orientation << " decorated " << c.decorated;
        CustomSplitter splitter(nullptr, c.decorated);
        splitter.setOrientation(c.orientation);
        splitter.addWidget(new QWidget);
        // Handle 0 lies before the first pane and is kept hidden by QSplitter; the first visible
        // handle comes with the second pane.
        EXPECT_TRUE(splitter.handle(0)->findChildren<QFrame*>().isEmpty()) << where;
        splitter.addWidget(new QWidget);

        QSplitterHandle* grip = splitter.handle(1);
        const auto lines = grip->findChildren<QFrame*>();
        ASSERT_EQ(lines.size(), 3) << where;
        for (QFrame* line : lines) {
            EXPECT_EQ(line->frameShape(), c.lines) << where;
            EXPECT_EQ(line->frameShadow(), QFrame::Sunken) << where;
        }
        // The handle of a horizontal splitter stands upright, so its thickness is its width; equal
        // minimum and maximum fix it.
        if (c.orientation == Qt::Horizontal) {
            EXPECT_EQ(grip->minimumWidth(), c.thickness) << where;
            EXPECT_EQ(grip->maximumWidth(), c.thickness) << where;
        } else {
            EXPECT_EQ(grip->minimumHeight(), c.thickness) << where;
            EXPECT_EQ(grip->maximumHeight(), c.thickness) << where;
        }
        // The lines cover part of the handle, so more than half the pixels is enough. A plain
        // handle must stay at or below that share.
        EXPECT_EQ(handleColourShare(splitter, grip) > 0.5, c.decorated) << where;
    }
}

struct ThreePanes
{
    CustomSplitter splitter;

    ThreePanes()
    {
        for (int i = 0; i < 3; ++i)
            splitter.addWidget(new QWidget);
        splitter.resize(620, 100);
        splitter.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    }
};

TEST(CustomSplitter, SizesRoundTrip)
{
    ThreePanes panes;
    // Sizes that fill the panes' room exactly come back as they were set.
    int room = 0;
    // The room is measured because the handles take part of the 620 pixels. If it came to 600, the
    // wanted sizes would be 100, 200 and 300.
    for (int size : panes.splitter.sizes())
        room += size;
    ASSERT_GT(room, 300);
    const QList<int> wanted{100, 200, room - 300};
    QStringList state;
    for (int size : wanted)
        state << QString::number(size);

    panes.splitter.restoreSizes(state);
    EXPECT_EQ(panes.splitter.sizes(), wanted);
    EXPECT_EQ(panes.splitter.sizesState(), QVariant(state));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after the directory, the settings are destroyed first and can write their file
    // before the directory is removed.
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    panes.splitter.saveSizes(&settings, QStringLiteral("panes"));

    // A fresh splitter of the same size has the same room, so the stored sizes fit without being
    // scaled.
    ThreePanes other;
    other.splitter.restoreSizes(settings.value(QStringLiteral("panes")));
    EXPECT_EQ(other.splitter.sizes(), wanted);
}

TEST(CustomSplitter, BadStatesLeaveTheSizes)
{
    ThreePanes panes;
    panes.splitter.setSizes({150, 250, 200});
    // Read back instead of assumed, since the splitter may adjust the sizes to its room.
    const QList<int> before = panes.splitter.sizes();
    panes.splitter.restoreSizes(QVariant());
    EXPECT_EQ(panes.splitter.sizes(), before);
    panes.splitter.restoreSizes(QStringList());
    EXPECT_EQ(panes.splitter.sizes(), before);

    // The bad entry does not reject the whole list: it becomes 0 and collapses the middle pane.
    panes.splitter.restoreSizes(QStringList{"300", "x", "300"});
    EXPECT_EQ(panes.splitter.sizes().at(1), 0) << "not a number gives 0";
}

TEST(CustomSplitter, CollapsedFirstPaneIsNotSaved)
{
    ThreePanes panes;
    // A first pane of size 0 makes the state invalid.
    panes.splitter.setSizes({0, 300, 300});
    EXPECT_FALSE(panes.splitter.sizesState().isValid());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    // The value stored beforehand must survive, which shows that saveSizes() writes nothing for an
    // invalid state.
    settings.setValue(QStringLiteral("panes"), QStringList{"1", "2", "3"});
    panes.splitter.saveSizes(&settings, QStringLiteral("panes"));
    EXPECT_EQ(settings.value(QStringLiteral("panes")).toStringList(), (QStringList{"1", "2", "3"}));

    // A splitter without panes has no sizes to report, so its state is invalid as well.
    CustomSplitter empty;
    EXPECT_FALSE(empty.sizesState().isValid());
}

} // namespace
