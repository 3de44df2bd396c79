/*
 * Checks that HidableTabWidget hides and restores pages by the position addTab returned, and that
 * setTabVisible takes effect at the next updateTabs.
 */
#include "widgets/inputs/hidabletabwidget.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

QStringList labels(const QTabWidget& tabs)
{
    QStringList out;
    for (int i = 0; i < tabs.count(); ++i)
        out << tabs.tabText(i);
    return out;
}

TEST(HidableTabWidget, VisibilityIsKeyedByTheAddedPosition)
{
    HidableTabWidget tabs;
    QPointer<QWidget> b = new QWidget;
    EXPECT_EQ(tabs.addTab(new QWidget, QStringLiteral("A")), 0);
    EXPECT_EQ(tabs.addTab(b, QStringLiteral("B")), 1);
    EXPECT_EQ(tabs.addTab(new QWidget, QStringLiteral("C")), 2);

    tabs.setTabVisible(1, false);
    EXPECT_EQ(labels(tabs), (QStringList{"A", "B", "C"})) << "nothing changes before the update";
    tabs.updateTabs();
    EXPECT_EQ(labels(tabs), (QStringList{"A", "C"}));
    EXPECT_FALSE(b.isNull()) << "a hidden page stays alive";

    // C now stands at index 1 because B is hidden, yet it is still addressed by 2, the position it
    // was added at.
    tabs.setTabVisible(2, false);
    tabs.setTabVisible(1, true);
    tabs.updateTabs();
    EXPECT_EQ(labels(tabs), (QStringList{"A", "B"}));
    EXPECT_EQ(tabs.widget(1), b.data());
}

} // namespace
