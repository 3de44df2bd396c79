/*
 * Exercises the table delegate inside a shown view: which editor a cell gets, how its keys reach
 * the model and where the current cell goes afterwards. The fixture reads a description, fills a
 * model of three rows from it and then attaches the view and the delegate. A typical test opens an
 * editor through the view, sends it keys, and compares the value in the source model and the
 * view's current index with what is expected. Each test runs twice, once for each way of attaching
 * the model.
 */
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "widgets/delegate/tabledelegate.h"
#include "widgets/editors/customeventscombobox.h"
#include "widgets/editors/customeventslineedit.h"
#include "widgets/editors/customeventsspinbox.h"
#include "widgets/inputs/folderinput.h"
#include "widgets/table/devicetableview.h"
#include "widgets/tests/delegate_support.h"
#include "widgets/tests/devicetableview_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace delegatetest;

// The real model of a package-shaped table in a DeviceTableView with the
// delegate, directly or (parameter true) behind a proxy.
class DelegateInView : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        readDescription(description);
        model = std::make_unique<DeviceTableModel>();
        model->setTableDescription(&description);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(model->insertRows(i, 1));
            // Row 1, for example, becomes pkg1 with priority 100001. Options count from 0, so
            // channel 1 is Testing, and active 1 shows as Yes.
            DataTree cells;
            cells[QStringLiteral("name")] = DataTree(QStringLiteral("pkg%1").arg(i));
            cells[QStringLiteral("active")] = DataTree(QVariant(1));
            cells[QStringLiteral("channel")] = DataTree(QVariant(1));
            cells[QStringLiteral("priority")] = DataTree(QVariant(100000 + i));
            cells[QStringLiteral("ratio")] = DataTree(QVariant(2.5));
            model->table().rowAt(i)->setValues(cells);
        }
        view = std::make_unique<DeviceTableView>();
        viewtest::attachModel(*view, model.get(), proxy, GetParam());
        view->setDelegate(&delegate);
        view->resize(900, 300);
        view->show();
        // The tests may only start once the window is active, because an editor opened in an
        // inactive window does not get the keyboard focus.
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    void TearDown() override
    {
        // Users go before what they use: the view refers to the proxy or the model, and the proxy
        // reads from the model.
        view.reset();
        proxy.reset();
        model.reset();
    }

    // Gives an index of whatever model the view shows. The view's own calls need such an index;
    // one of the source model would be foreign to a view behind a proxy.
    QModelIndex at(int row, int column) const { return view->model()->index(row, column); }
    // Reads the source model past any proxy, so a value seen here has really been committed. Using
    // the same row numbers as at() relies on the proxy keeping the model's order.
    QVariant stored(int row, Column column) const
    {
        return model->data(model->index(row, column), DeviceTableRole::copyText);
    }

    // Opens the cell's editor through the view, as a double click would.
    template <class Editor>
    Editor* open(int row, int column)
    {
        view->setCurrentIndex(at(row, column));
        view->edit(at(row, column));
        Editor* editor = nullptr;
        // An editor closed earlier can remain a child of the viewport until the event loop deletes
        // it, so only a visible one counts. The result is null if no visible editor has the
        // requested type.
        for (Editor* candidate : view->viewport()->findChildren<Editor*>()) {
            if (candidate->isVisible())
                editor = candidate;
        }
        return editor;
    }

    // The description and the delegate are handed out by address and stay owned by the fixture, so
    // they must outlive the model and the view. TearDown() sees to that by resetting those two
    // first.
    TableDescription description;
    TableDelegate delegate;
    std::unique_ptr<DeviceTableModel> model;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    std::unique_ptr<DeviceTableView> view;
};

TEST_P(DelegateInView, EachColumnGetsTheEditorItsFieldAsksFor)
{
    // Indexed by Column, so the entries must follow the order of the enum. The null entry is the
    // check box column, for which createEditor() must return no widget.
    const char* expected[] = {nullptr,
                              "CustomEventsLineEdit",
                              "FolderInput",
                              "CustomEventsComboBox",
                              "CustomEventsComboBox",
                              "CustomEventsSpinBox",
                              "CustomEventsLineEdit",
                              "CustomEventsLineEdit"};
    for (int column = Use; column <= Secret; ++column) {
        // Called directly, so the view neither opens nor tracks this editor. The pointer owns it
        // and deletes it before the next column, although the viewport is its parent.
        std::unique_ptr<QWidget> editor(delegate.createEditor(view->viewport(), QStyleOptionViewItem(), at(0, column)));
        if (!expected[column]) {
            EXPECT_EQ(editor, nullptr) << column;
            continue;
        }
        ASSERT_NE(editor, nullptr) << column;
        EXPECT_STREQ(editor->metaObject()->className(), expected[column]) << column;
    }
}

TEST_P(DelegateInView, ReturnCommitsAndMovesDownRightMovesRight)
{
    auto* name = open<CustomEventsLineEdit>(0, Name);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "pkg0");
    name->selectAll();
    QTest::keyClicks(name, "new/name");
    EXPECT_EQ(name->text(), "newname") << "the name filter refuses a slash";
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(stored(0, Name).toString(), "newname");
    EXPECT_EQ(view->currentIndex(), at(1, Name));

    auto* priority = open<CustomEventsSpinBox>(1, Priority);
    ASSERT_NE(priority, nullptr);
    EXPECT_EQ(priority->value(), 100001) << "an unbounded int keeps values beyond 99";
    // Right leaves the spin box for the next column of the same row. Nothing was typed, so the
    // stored value must still be 100001 and not a number cut to some default range.
    QTest::keyClick(priority, Qt::Key_Right);
    EXPECT_EQ(view->currentIndex(), at(1, Ratio));
    EXPECT_EQ(stored(1, Priority).toInt(), 100001);
}

TEST_P(DelegateInView, SelectOpensItsListAndStoresTheOptionValue)
{
    auto* channel = open<CustomEventsComboBox>(0, Channel);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->currentText(), "Testing");
    EXPECT_TRUE(channel->view()->isVisible()) << "the list opens at once in a cell";
    channel->hidePopup();
    // Index 2 is Nightly. The cell stores the number 2, not the option's text.
    channel->setCurrentIndex(2);
    QTest::keyClick(channel, Qt::Key_Return);
    EXPECT_EQ(stored(0, Channel).toInt(), 2);

    auto* active = open<CustomEventsComboBox>(1, Active);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->currentText(), "Yes");
    active->hidePopup();
    active->setCurrentIndex(0);
    QTest::keyClick(active, Qt::Key_Return);
    EXPECT_EQ(stored(1, Active).toInt(), 0);
}

TEST_P(DelegateInView, BoundedDoubleRefusesValuesOutside)
{
    // The ratio must lie between 0 and 10. "11" is refused and the cell keeps 2.5, "7.5" is
    // stored, and "1e1" is 10, the bound itself, which is allowed. The refused text has to come
    // first, since 2.5 is in the cell only until another value is stored.
    for (const auto& c : {std::make_pair("11", 2.5), std::make_pair("7.5", 7.5), std::make_pair("1e1", 10.0)}) {
        // Not the last row: there Return has no row to move to, and the
        // commit waits for the event loop.
        auto* ratio = open<CustomEventsLineEdit>(1, Ratio);
        ASSERT_NE(ratio, nullptr);
        ratio->selectAll();
        QTest::keyClicks(ratio, c.first);
        QTest::keyClick(ratio, Qt::Key_Return);
        EXPECT_EQ(stored(1, Ratio).toDouble(), c.second) << c.first;
        // Return moves down a row even when the value was refused.
        EXPECT_EQ(view->currentIndex(), at(2, Ratio));
        view->setCurrentIndex(at(0, Name));
    }
}

TEST_P(DelegateInView, CheckBoxCellOpensNoEditor)
{
    view->setCurrentIndex(at(0, Use));
    view->edit(at(0, Use));
    // Looks at child widgets of every class, so an editor of an unexpected type would be caught
    // too.
    for (QWidget* child : view->viewport()->findChildren<QWidget*>())
        EXPECT_FALSE(child->isVisible()) << child->metaObject()->className();
}

TEST_P(DelegateInView, DelegateSignalsMoveTheCurrentCell)
{
    view->setCurrentIndex(at(0, Name));
    // Emitted by hand with no editor open: the view alone has to turn the delegate's signals into
    // moves.
    emit delegate.goNextRow();
    EXPECT_EQ(view->currentIndex(), at(1, Name));
    emit delegate.rightPressed();
    EXPECT_EQ(view->currentIndex(), at(1, Path));

    // Installing again does not double the moves.
    view->setDelegate(&delegate);
    view->setCurrentIndex(at(0, Path));
    // Were the signal connected twice, this one emission would move from row 0 to row 2 instead of
    // row 1.
    emit delegate.goNextRow();
    EXPECT_EQ(view->currentIndex(), at(1, Path));
    EXPECT_EQ(view->itemDelegate(), &delegate);
}

INSTANTIATE_TEST_SUITE_P(Views, DelegateInView, ::testing::Bool(), viewtest::viewKind);

} // namespace
