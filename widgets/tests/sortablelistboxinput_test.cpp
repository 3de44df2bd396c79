/*
 * Drives a sortable list box through its public calls and through simulated keys and clicks, then
 * reads the outcome back from the box and its inner list widget. Small helpers turn the widget's
 * rows into plain lists and build the QVariantList arguments that the box takes. Two numberings
 * run side by side: an entry's id, which a move leaves alone, and its row, which a move changes.
 * Order targets are indexed by id, while shown texts and selected rows follow the rows. Each test
 * builds its own boxes, so no state passes between tests.
 */
#include "widgets/inputs/updowninput.h"
#include "widgets/lists/listwidgetmulti.h"
#include "widgets/lists/sortablelistboxinput.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = SortableListBoxInput::ValueKind;

// Goes by row, so a reorder shows up here while itemNames() still gives the names by id.
QStringList displayed(const SortableListBoxInput& box)
{
    QStringList texts;
    for (int row = 0; row < box.listWidget()->count(); ++row)
        texts.append(box.listWidget()->item(row)->text());
    return texts;
}

// The rows come out ascending however they were selected, so expected lists are written in sorted
// order.
QList<int> selectedRows(const SortableListBoxInput& box)
{
    QList<int> rows;
    for (int row = 0; row < box.listWidget()->count(); ++row) {
        if (box.listWidget()->item(row)->isSelected())
            rows.append(row);
    }
    return rows;
}

// Selects item by item and leaves the current row alone; a test that depends on the current entry
// sets it separately.
void selectOnly(SortableListBoxInput& box, const QList<int>& rows)
{
    box.listWidget()->clearSelection();
    for (int row : rows)
        box.listWidget()->item(row)->setSelected(true);
}

// visualItemRect() answers in viewport coordinates, so the click goes to the viewport and not to
// the list itself.
void click(SortableListBoxInput& box, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ListWidgetMulti* list = box.listWidget();
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

QVariantList bools(std::initializer_list<bool> flags)
{
    QVariantList list;
    for (bool flag : flags)
        list.append(flag);
    return list;
}

// As order targets, the value at position i is the row wanted for the entry with id i: {1, 0}
// sends entry 0 to row 1 and entry 1 to row 0.
QVariantList ints(std::initializer_list<int> values)
{
    QVariantList list;
    for (int value : values)
        list.append(value);
    return list;
}

// Pins the method table that moc builds from the declarations, so adding, renaming or reordering a
// signal or slot fails here. The name checkedChanged occurs twice, which is why a spy on it has to
// pick its overload by argument type.
TEST(SortableListBoxInput, SignalsThenSlotsInTheirOrder)
{
    const QMetaObject* meta = &SortableListBoxInput::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset() skips the methods inherited from the base classes.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods.append(QString::fromLatin1(meta->method(i).name()));
    EXPECT_EQ(methods, (QStringList{"itemsChanged", "currentTextChanged", "selectedChanged", "checkedChanged",
                                    "orderChanged", "valueChanged", "itemDoubleClicked", "syncUpdownPosition",
                                    "clickedOnListOfFields", "DblClickedOnListOfFields", "moveUp", "moveDown",
                                    "currentRowChangedList", "checkedChanged", "selectionChanged",
                                    "needSyncUpDown"}));
}

TEST(SortableListBoxInput, ItemsGetTheirPositionAsIdAndReloadKeepsTheCurrentId)
{
    // The first constructor argument turns on ordering with its up/down control, the second the
    // check boxes.
    SortableListBoxInput box(false, true);
    box.setItems(QStringList{"a", "b", "c"});
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(box.listWidget()->item(row)->data(Qt::UserRole).toInt(), row);
        EXPECT_EQ(box.listWidget()->item(row)->checkState(), Qt::Unchecked);
    }
    box.restoreCurrent(1);
    EXPECT_EQ(box.currentText(), "b");

    // The current entry is kept by id, not by text: id 1 was "b" and is "y" after the reload.
    box.setItems(QVariantList{"x", "y", "z", "w"});
    EXPECT_EQ(box.currentId(), 1);
    EXPECT_EQ(box.currentText(), "y");
    EXPECT_EQ(selectedRows(box), QList<int>{1});

    box.setItems(QVariant());
    EXPECT_EQ(box.nameCount(), 4) << "an invalid value changes nothing";
    box.setItems(QStringList{"only"});
    EXPECT_EQ(box.currentId(), -1) << "no entry with id 1 any more";
}

// One entry decides for the whole selection, so a mixed selection ends up uniform instead of
// having each box flipped.
TEST(SortableListBoxInput, SpaceGivesEverySelectedEntryTheOppositeOfTheFirst)
{
    SortableListBoxInput box(false, true);
    box.setItems(QStringList{"a", "b", "c", "d"});
    box.setCheckedFlags(bools({false, true, false, false}));
    QSignalSpy changed(&box, QOverload<QVariant>::of(&SortableListBoxInput::checkedChanged));

    // Row 1 comes first and is checked, so all three are unchecked, including rows 2 and 3 that
    // already were.
    selectOnly(box, {1, 2, 3});
    QTest::keyClick(box.listWidget(), Qt::Key_Space);
    EXPECT_EQ(box.checkedFlags(), bools({false, false, false, false}));
    ASSERT_EQ(changed.count(), 1);

    box.setCheckedFlags(bools({false, true, false, false}));
    // Row 0 comes first and is unchecked, so both become checked and row 1 stays as it was.
    selectOnly(box, {0, 1});
    QTest::keyClick(box.listWidget(), Qt::Key_Space);
    EXPECT_EQ(box.checkedFlags(), bools({true, true, false, false}));

    box.listWidget()->clearSelection();
    QTest::keyClick(box.listWidget(), Qt::Key_Space);
    // Three key presses make three signals, so the setCheckedFlags() call between them added none.
    EXPECT_EQ(changed.count(), 3) << "reported even when nothing qualified";
}

// Entries with a usable target are sorted by it; the others follow in the order they had before.
// For {1, 1, 0, 2, 3} that places c, a, d, e and leaves b, whose target 1 was already taken by a.
TEST(SortableListBoxInput, SetOrderPutsUnusableTargetsAfterThePlacedEntries)
{
    const struct {
        const char* name;
        QVariantList targets;
        QStringList shown;
    } cases[] = {
        {"reverse", ints({4, 3, 2, 1, 0}), {"e", "d", "c", "b", "a"}},
        {"duplicate target: the later entry is unplaced", ints({1, 1, 0, 2, 3}), {"c", "a", "d", "e", "b"}},
        {"negative targets keep their previous order", ints({-1, 0, -5, 1, 2}), {"b", "d", "e", "a", "c"}},
        {"short list: ids beyond it are unplaced", ints({1, 0}), {"b", "a", "c", "d", "e"}},
        {"gaps between targets close up", ints({10, 30, 20, 40, 50}), {"a", "c", "b", "d", "e"}},
        {"huge target still before the unplaced", ints({-1, 5000, -1, -1, -1}), {"b", "a", "c", "d", "e"}},
    };
    for (const auto& c : cases) {
        // A new box for each case, because the place of unplaced entries depends on the order
        // before the call.
        SortableListBoxInput box(true, true);
        box.setItems(QStringList{"a", "b", "c", "d", "e"});
        selectOnly(box, {1});
        box.setOrder(c.targets);
        EXPECT_EQ(displayed(box), c.shown) << c.name;
        // The selection belongs to the entry: "b" stays selected whichever row it lands on.
        EXPECT_EQ(box.selectedNames(), QStringList{"b"}) << c.name;
        EXPECT_EQ(box.itemNames(), (QStringList{"a", "b", "c", "d", "e"})) << c.name << ": ids do not change";
    }
}

TEST(SortableListBoxInput, SetOrderNeedsTheControlAndAChange)
{
    SortableListBoxInput plain(false, false);
    plain.setItems(QStringList{"a", "b"});
    plain.setOrder(ints({1, 0}));
    EXPECT_EQ(displayed(plain), (QStringList{"a", "b"}));

    SortableListBoxInput box(true, false);
    box.setItems(QStringList{"a", "b"});
    box.setOrder(ints({1, 0}));
    EXPECT_EQ(box.order(), ints({1, 0}));
    EXPECT_EQ(box.value(Kind::Order), QVariant(ints({1, 0})));
    // Targets count from the ids and not from the rows now shown, so {0, 1} restores a, b rather
    // than keeping b, a.
    box.setValue(ints({0, 1}), Kind::Order);
    EXPECT_EQ(displayed(box), (QStringList{"a", "b"}));
}

TEST(SortableListBoxInput, GroupAIsNeverCheckedNorPlaced)
{
    SortableListBoxInput box(true, true);
    box.setItems(QStringList{"a", "b"});
    box.setExtraItemsA(QStringList{"x", "y"});
    box.setExtraItemsB(QStringList{"z"});
    EXPECT_EQ(box.itemNames(), (QStringList{"a", "b"}));
    EXPECT_EQ(box.extraNamesA(), (QStringList{"x", "y"}));
    EXPECT_EQ(box.extraNamesB(), QStringList{"z"});
    EXPECT_FALSE(box.listWidget()->item(2)->data(Qt::CheckStateRole).isValid()) << "extra entries have no check box";

    // The ids here are a 0, b 1, x 2, y 3, z 4. Flags for the extra entries are accepted but have
    // no effect.
    box.setCheckedFlags(bools({true, true, true, true, true}));
    EXPECT_EQ(box.checkedNames(), (QStringList{"a", "b"}));

    // x and y ask for the top; they keep their relative order after the rest.
    box.setOrder(ints({2, 3, 0, 1, 4}));
    // The targets were a 2, b 3, x 0, y 1, z 4. Without those of x and y, the order a, b, z
    // remains and closes up.
    EXPECT_EQ(displayed(box), (QStringList{"a", "b", "z", "x", "y"}));

    box.setExtraItemsA(QStringList{"q"});
    EXPECT_EQ(box.extraNamesA(), QStringList{"q"});
    EXPECT_EQ(box.extraNamesB(), QStringList{"z"});
    EXPECT_EQ(box.allNames(), (QVariantList{"a", "b", "z", "q"})) << "ids stay dense after the group is replaced";
}

TEST(SortableListBoxInput, DisplayNamesShowButStoredNamesAreRead)
{
    SortableListBoxInput box(false, true);
    box.setItems(QStringList{"tcp", "udp", "raw"});
    box.setDisplayNames({{"tcp", "TCP stream"}, {"udp", "UDP datagram"}});
    EXPECT_EQ(displayed(box), (QStringList{"TCP stream", "UDP datagram", "raw"}));
    // "TCP stream" is only a shown text, so it checks nothing; names are matched against the
    // stored ones.
    box.setCheckedNames({"udp", "raw", "TCP stream"});
    EXPECT_EQ(box.checkedNames(), (QStringList{"udp", "raw"}));
    EXPECT_EQ(box.value(Kind::CheckedNames), QVariant(QStringList{"udp", "raw"}));
    EXPECT_TRUE(box.setSelectedNames({"tcp"}));
    EXPECT_EQ(box.selectedNames(), QStringList{"tcp"});
    EXPECT_FALSE(box.setSelectedNames({"none"}));
    // This lookup works the other way round and knows only the shown texts.
    EXPECT_EQ(box.rowOfText("UDP datagram"), 1);
    EXPECT_EQ(box.rowOfText("udp"), -1);
    box.setItems(QStringList{"udp"});
    EXPECT_EQ(displayed(box), QStringList{"UDP datagram"}) << "reloads show the display names";
    EXPECT_FALSE(box.value(99).isValid());
}

TEST(SortableListBoxInput, ClicksSelectAloneWithControlOrAsARangeWithShift)
{
    SortableListBoxInput box(false, false);
    box.resize(200, 300);
    box.setItems(QStringList{"a", "b", "c", "d", "e"});
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QSignalSpy selected(&box, &SortableListBoxInput::selectedChanged);

    // With no plain click before it, Shift has no row to start a range from.
    click(box, 3, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(box), QList<int>{3}) << "no anchor yet: only the list's own toggling";

    click(box, 1);
    EXPECT_EQ(selectedRows(box), QList<int>{1});
    // The range runs from the last plain click, row 1, to row 3.
    click(box, 3, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(box), (QList<int>{1, 2, 3}));
    click(box, 0, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(box), (QList<int>{0, 1, 2, 3}));
    click(box, 2, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(box), (QList<int>{0, 1, 3}));
    click(box, 4);
    EXPECT_EQ(selectedRows(box), QList<int>{4});
    // Six clicks were made; the lower bound allows a click to report more than once.
    EXPECT_GE(selected.count(), 6);
    EXPECT_EQ(selected.last().at(0).toList(), bools({false, false, false, false, true}));

    box.setItems(QStringList{"a", "b", "c", "d", "e"});
    box.listWidget()->clearSelection();
    // An anchor left at row 4 by the last plain click would select rows 2 to 4 here.
    click(box, 2, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(box), QList<int>{2}) << "a reload forgets the anchor";
}

TEST(SortableListBoxInput, MovesShiftSelectedEntriesAndKeepTheirSelection)
{
    SortableListBoxInput box(true, false);
    QStringList names;
    for (int i = 0; i < 15; ++i)
        names.append(QString::number(i));
    box.setItems(names);
    QSignalSpy order(&box, &SortableListBoxInput::orderChanged);

    // Far from the top a held control moves by its count.
    selectOnly(box, {12, 14});
    // NoUpdate keeps rows 12 and 14 selected while row 12 becomes current.
    box.listWidget()->setCurrentRow(12, QItemSelectionModel::NoUpdate);
    box.moveUp(3);
    EXPECT_EQ(selectedRows(box), (QList<int>{9, 11}));
    EXPECT_EQ(box.currentText(), "12");
    ASSERT_EQ(order.count(), 1);
    // The reported list is indexed by id: entry 12 is now in row 9.
    EXPECT_EQ(order.last().at(0).toList().at(12).toInt(), 9);

    // Within the first ten rows only one step at a time.
    box.moveUp(5);
    // Both entries move by one, although row 11 lies beyond the first ten, so the gap between them
    // is kept.
    EXPECT_EQ(selectedRows(box), (QList<int>{8, 10}));

    // An entry already on top stays; the one below it cannot pass.
    SortableListBoxInput few(true, false);
    few.setItems(QStringList{"a", "b", "c"});
    selectOnly(few, {0, 2});
    few.moveUp(4);
    EXPECT_EQ(displayed(few), (QStringList{"a", "c", "b"}));
    few.moveDown(7);
    EXPECT_EQ(displayed(few), (QStringList{"b", "a", "c"}));
    // "c" is on the last row and "a" is held up by it, so neither moves.
    few.moveDown(1);
    EXPECT_EQ(displayed(few), (QStringList{"b", "a", "c"})) << "nothing below the last row";
    EXPECT_EQ(selectedRows(few), (QList<int>{1, 2}));
}

TEST(SortableListBoxInput, FloatingControlFollowsTheCurrentEntry)
{
    SortableListBoxInput box(true, false);
    box.resize(200, 400);
    QStringList names;
    for (int i = 0; i < 8; ++i)
        names.append(QString::number(i));
    box.setItems(names);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    UpDownInput* control = box.upDownControl();
    ASSERT_NE(control, nullptr);

    // Starts below zero so that a control at y 0 passes the first comparison.
    int previous = -1;
    for (int row : {0, 3, 6}) {
        box.listWidget()->setCurrentRow(row);
        box.syncUpdownPosition();
        EXPECT_TRUE(control->isVisible());
        EXPECT_GT(control->y(), previous) << row;
        previous = control->y();
        EXPECT_GE(control->y(), 0);
        EXPECT_LE(control->y() + control->height(), box.listWidget()->height());
    }
}

TEST(SortableListBoxInput, AddRemoveAndRenameKeepIdsDense)
{
    SortableListBoxInput box(false, true);
    box.setItems(QStringList{"a", "b", "c"});
    QSignalSpy items(&box, &SortableListBoxInput::itemsChanged);
    box.addItem("d", false, true);
    EXPECT_EQ(box.currentId(), 3);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.last().at(0).toStringList(), (QStringList{"a", "b", "c", "d"}));

    box.restoreCurrent(1);
    // Removing id 1 moves the later entries down by one: "d" goes from id 3 to 2.
    box.removeCurrentItem();
    EXPECT_EQ(box.allNames(), (QVariantList{"a", "c", "d"}));
    EXPECT_EQ(box.listWidget()->item(2)->data(Qt::UserRole).toInt(), 2);

    box.restoreCurrent(0);
    // With true as its second argument, addItem() replaces the current entry instead of appending,
    // so the count stays at three.
    box.addItem("A", true, false);
    box.setCurrentText("A2");
    EXPECT_EQ(box.itemNames(), (QStringList{"A2", "c", "d"}));
}

} // namespace
