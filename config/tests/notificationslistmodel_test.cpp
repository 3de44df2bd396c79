/*
 * Exercises a two-level list model in which groups are the top rows and notifications the rows
 * below them. A test writes the notifications into the model's own list and then sends RebuildRole
 * through setData(), which forms the groups; rebuild() does both steps. Texts, icons and flags are
 * read through model indexes as a view would read them, while a model tester watches the changes.
 */
#include "config/tree/notificationslistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Role = NotificationsListModel::Role;

struct NotificationsFixture : ::testing::Test
{
    NotificationsListModel model;
    // Declared after the model because it takes its address, so it is also destroyed first. Fatal
    // mode ends the program on a breach of the item model rules.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    void rebuild(const QList<Notification>& list)
    {
        model.notifications() = list;
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
        // checks.
        ASSERT_TRUE(model.setData(QModelIndex(), QVariant(), Role::RebuildRole));
    }
    // Without an item the text of the group itself is returned.
    QString text(int group, int item = -1)
    {
        QModelIndex g = model.index(group, 0);
        if (item < 0)
            return g.data().toString();
        return model.index(item, 0, g).data().toString();
    }
};

// Node and level together make the group: a and b share both, c has another level, and d another
// node.
TEST_F(NotificationsFixture, GroupsByNodeAndLevel)
{
    rebuild({Notification("a").setNode("/plc1/dev1"), Notification("b").setNode("/plc1/dev1"),
             Notification("c").setNode("/plc1/dev1").setLevel(2), Notification("d").setNode("/plc1/dev2")});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(0), "/plc1/dev1");
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
    EXPECT_EQ(text(1), "/plc1/dev1");
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 1);
    EXPECT_EQ(text(2), "/plc1/dev2");
    // Level 2 does not count as an error, so this comes from the level a notification has by
    // default.
    EXPECT_TRUE(model.hasErrors());
}

// With placeholders and outer spaces removed, the first two texts are equal and share a group. The
// third has the same text but another level, which keeps it apart.
TEST_F(NotificationsFixture, GroupsNodelessFindingsByMessageWithoutPlaceholders)
{
    rebuild({Notification("Value already used in %1"), Notification("Value already used in %2 "),
             Notification("Value already used in %1").setLevel(1), Notification("Other")});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(0), "Value already used in");
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
    // The item keeps its placeholder; only the trailing space is gone.
    EXPECT_EQ(text(0, 1), "Value already used in %2");
    EXPECT_EQ(model.index(1, 0).data().toString(), "Value already used in");
    EXPECT_EQ(text(2), "Other");
}

// The parts are node, subobject and text. An empty part adds no line, so no blank line or trailing
// break remains.
TEST_F(NotificationsFixture, DisplayTextHasOneLinePerPart)
{
    struct Case { Notification n; QString shown; } cases[] = {
        {Notification("msg").setNode("/a").setSubobject("/a%table-master"), "/a\r\n/a%table-master\r\nmsg"},
        {Notification("msg").setNode("/a"), "/a\r\nmsg"},
        {Notification("  msg  "), "msg"},
        {Notification("").setNode("/a").setSubobject("params"), "/a\r\nparams"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotificationsListModel::displayText(c.n), c.shown);
    rebuild({cases[0].n});
    EXPECT_EQ(text(0, 0), cases[0].shown);
}

TEST_F(NotificationsFixture, RebuildIsRepeatableAndClearEmptiesBoth)
{
    const QList<Notification> list{Notification("x").setNode("/a"), Notification("y").setLevel(0)};
    rebuild(list);
    const int groups = model.rowCount();
    // A second rebuild from the same list must replace the groups, not add to them.
    ASSERT_TRUE(model.setData(QModelIndex(), QVariant(), Role::RebuildRole));
    EXPECT_EQ(model.rowCount(), groups);
    EXPECT_EQ(model.groups().size(), 2);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.notifications().isEmpty());
    // Rebuilding after clear() shows that the source list is empty too; otherwise the groups would
    // return.
    ASSERT_TRUE(model.setData(QModelIndex(), QVariant(), Role::RebuildRole));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasErrors());
}

TEST_F(NotificationsFixture, LevelIconsAndErrors)
{
    rebuild({Notification("i").setLevel(0), Notification("w").setLevel(2)});
    EXPECT_FALSE(model.hasErrors());
    EXPECT_TRUE(model.index(0, 0).data(Qt::DecorationRole).canConvert<QIcon>());
    // The icon belongs to the group, and the items below have none.
    EXPECT_FALSE(model.index(0, 0, model.index(0, 0)).data(Qt::DecorationRole).isValid());

    // A level outside the known ones counts as an error and still gets a group, but no icon.
    rebuild({Notification("odd").setLevel(5)});
    EXPECT_TRUE(model.hasErrors());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isValid());
}

// A group or an invalid index is refused without a signal; an item sends text, subobject and
// parameter.
TEST_F(NotificationsFixture, HighlightOnlyForItems)
{
    rebuild({Notification("bad").setNode("/p/d").setSubobject("/p/d%table-soft").setParam("addr")});
    QSignalSpy spy(&model, &NotificationsListModel::highlight);
    EXPECT_FALSE(model.setData(model.index(0, 0), QVariant(), Role::HighlightRole));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(model.setData(QModelIndex(), QVariant(), Role::HighlightRole));

    ASSERT_TRUE(model.setData(model.index(0, 0, model.index(0, 0)), QVariant(), Role::HighlightRole));
    ASSERT_EQ(spy.count(), 1);
    // The first argument has several lines, and the node is the first of them.
    EXPECT_EQ(spy[0][0].toString().split("\r\n").first(), "/p/d");
    EXPECT_EQ(spy[0][1].toString(), "/p/d%table-soft");
    EXPECT_EQ(spy[0][2].toString(), "addr");
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::EditRole));
}

TEST_F(NotificationsFixture, FlagsAndShape)
{
    rebuild({Notification("x").setNode("/a")});
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QModelIndex item = model.index(0, 0, model.index(0, 0));
    EXPECT_EQ(model.rowCount(item), 0);
    // The tree ends at the items: they have no rows and give no child index.
    EXPECT_FALSE(model.index(0, 0, item).isValid());
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_EQ(model.parent(item), model.index(0, 0));
}

} // namespace
