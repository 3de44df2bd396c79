/*
 * Covers the view's editing commands: filling and repeating values, toggling and clearing cells,
 * moving, adding and removing rows, and undo. A typical test selects cells, runs a command by
 * method or key, and then checks the names, the raw values, the selection or the current cell. The
 * rows start out named N1 to N4, so the list of names shows where each row went. Some tests also
 * count dataChanged, because a command over many cells must reach listeners as one change.
 */
#include "widgets/tests/devicetableview_support.h"

#include <QAction>
#include <QSignalSpy>

namespace {

using namespace viewtest;

class Edits : public ViewFixture
{
protected:
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            addRow();
    }
    // Finds one of the view's actions by its text. ADD_FAILURE() marks the test as failed without
    // ending it, so the caller still receives the null pointer.
    QAction* action(const QString& text) const
    {
        for (QAction* a : view->actions()) {
            if (a->text() == text)
                return a;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }
    // Sorted by row and then column, because selectedIndexes() promises no particular order and
    // the tests compare whole lists.
    QList<QPair<int, int>> selectedCells() const
    {
        QList<QPair<int, int>> cells;
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
            cells.append({index.row(), index.column()});
        std::sort(cells.begin(), cells.end());
        return cells;
    }
};

// Fill and repeat

TEST_P(Edits, FillContinuesEachColumn)
{
    // With a fifth row, the first two are the pattern and three are left to fill, enough to show a
    // pair of texts starting over.
    addRows(1);
    // Column Name: N1, N2 → N3, N4, N5 with the prefix of the second cell.
    model->setData(model->index(1, Name), "M2", DeviceTableRole::copyText);
    model->setData(model->index(0, Note), "A", DeviceTableRole::copyText);
    model->setData(model->index(1, Note), "B", DeviceTableRole::copyText);
    select(0, Name, 4, Count);
    // Numbers go on by the step of the first two rows: 1.5 and 2.5 in Value give 3.5, 4.5 and 5.5.
    // Texts without a number take turns instead, so A and B are followed by A, B, A.
    view->fillValues();
    EXPECT_EQ(names(), QStringList({"N1", "M2", "M3", "M4", "M5"}));
    for (int row = 2; row < 5; ++row) {
        EXPECT_EQ(raw(row, Value), QVariant(row + 1.5)) << row;
        EXPECT_EQ(raw(row, Count), QVariant(double(row + 1))) << row;
    }
    EXPECT_EQ(raw(2, Note), QVariant("A"));
    EXPECT_EQ(raw(3, Note), QVariant("B"));
    EXPECT_EQ(raw(4, Note), QVariant("A"));
}

TEST_P(Edits, FillNeedsThreeRowsAndRepeatTwo)
{
    // Filling takes two rows as its pattern and repeating takes one, so these selections leave no
    // row to write to and nothing changes.
    select(0, Value, 1, Value);
    view->fillValues();
    EXPECT_EQ(raw(1, Value), QVariant(2.5));
    select(2, Name);
    view->repeatValues();
    EXPECT_EQ(names(), QStringList({"N1", "N2", "N3", "N4"}));
}

TEST_P(Edits, FillWritesLargePrefixNumbersInFull)
{
    // The series passes from six digits to seven, where a default number format would give 1e+06
    // instead of 1000000.
    model->setData(model->index(0, Name), "N999998", DeviceTableRole::copyText);
    model->setData(model->index(1, Name), "N999999", DeviceTableRole::copyText);
    select(0, Name, 3, Name);
    view->fillValues();
    EXPECT_EQ(names(), QStringList({"N999998", "N999999", "N1000000", "N1000001"}));
}

TEST_P(Edits, RepeatCopiesTheFirstRowIntoWritableCells)
{
    select(0, Note, 3, Fixed);
    model->setData(model->index(0, Note), "r", DeviceTableRole::copyText);
    // Row 0 is the source for each column of the selection. Count takes its 1 in every row, while
    // Fixed cannot be written and keeps its own f1 to f3.
    view->repeatValues();
    for (int row = 1; row < 4; ++row) {
        EXPECT_EQ(raw(row, Note), QVariant("r"));
        EXPECT_EQ(raw(row, Count), QVariant(1));
        EXPECT_EQ(raw(row, Fixed), QVariant(QStringLiteral("f%1").arg(row)));
    }
}

TEST_P(Edits, FillAndRepeatAreOneBatch)
{
    select(0, Count, 3, Count);
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    view->fillValues();
    view->repeatValues();
    // Each command writes several cells but emits a single dataChanged, which makes two in all.
    EXPECT_EQ(changes.size(), 2);
}

// Check boxes and clearing

TEST_P(Edits, SpaceTogglesEverySelectedCheckBoxByTheFirst)
{
    select(0, On, 2, On); // rows 0 and 2 ticked, row 1 not
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    // The first selected box decides for all. Row 0 is ticked, so this press unticks all three
    // rows, including row 1, which was empty already; the next press ticks them all. Flipping each
    // box by itself would leave row 1 different from the others.
    key(Qt::Key_Space);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(raw(row, On).toBool()) << row;
    key(Qt::Key_Space);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(raw(row, On).toBool()) << row;
    EXPECT_EQ(changes.size(), 2);
    // Row 3 is outside the selection, so it keeps its state.
    EXPECT_FALSE(raw(3, On).toBool());
}

TEST_P(Edits, SpaceWithoutCheckBoxTicksTheOthers)
{
    // The first cell selected has no check box to take a state from. The empty box in On still
    // ends up ticked, and the text in Fixed is left alone.
    select(1, Fixed);
    addToSelection(1, On);
    key(Qt::Key_Space);
    EXPECT_TRUE(raw(1, On).toBool());
    EXPECT_EQ(raw(1, Fixed), QVariant("f1"));
}

TEST_P(Edits, ClearEmptiesWritableCellsOnly)
{
    select(0, Note, 1, Fixed);
    view->clearSelected();
    EXPECT_TRUE(raw(0, Note).toString().isEmpty());
    // A cleared number reads as empty text, unlike an empty field pasted into a numeric cell,
    // which stores 0.
    EXPECT_TRUE(raw(1, Count).toString().isEmpty());
    EXPECT_EQ(raw(0, Fixed), QVariant("f0"));
    EXPECT_EQ(raw(1, Fixed), QVariant("f1"));
}

// Rows

TEST_P(Edits, MovingRowsUpKeepsOneCellPerRowSelected)
{
    addRows(2); // N1 .. N6
    // The current cell is set first because setCurrentIndex() also changes the selection.
    // Selecting through the selection model afterwards leaves the current cell where it is.
    view->setCurrentIndex(at(5, Value));
    view->selectionModel()->select(QItemSelection(at(3, Name), at(5, Value)), QItemSelectionModel::ClearAndSelect);
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    view->moveUp();
    // N4, N5 and N6 each go up one row and N3 drops below them. The six selected cells shrink to
    // three, one per moved row, in the first selected column.
    EXPECT_EQ(names(), QStringList({"N1", "N2", "N4", "N5", "N6", "N3"}));
    EXPECT_EQ(selectedCells(), (QList<QPair<int, int>>{{2, Name}, {3, Name}, {4, Name}}));
    // The current cell is left where it was: on N6, which moved up with
    // its row.
    EXPECT_EQ(view->currentIndex(), at(4, Value));
    EXPECT_EQ(changes.size(), 1);
}

TEST_P(Edits, MovingRowsDownByKey)
{
    // Qt matches shortcuts only in the active window, so the window is activated before the keys
    // are sent.
    activate();
    select(0, Note, 1, Note);
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"N3", "N1", "N2", "N4"}));
    // The selection travels with the rows, so the next key moves the same two rows back up.
    EXPECT_EQ(selectedCells(), (QList<QPair<int, int>>{{1, Note}, {2, Note}}));
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"N1", "N2", "N3", "N4"}));
}

TEST_P(Edits, MovingPastEitherEndChangesNothing)
{
    // Row 0 has nothing above it and row 3 nothing below, so each block stays put as a whole
    // instead of closing up or changing its order.
    select(0, Name, 1, Name);
    view->moveUp();
    select(2, Name, 3, Name);
    view->moveDown();
    EXPECT_EQ(names(), QStringList({"N1", "N2", "N3", "N4"}));
}

TEST_P(Edits, RemovingTheFirstRowMakesRowZeroCurrent)
{
    select(0, Note);
    view->removeRow();
    EXPECT_EQ(names(), QStringList({"N2", "N3", "N4"}));
    EXPECT_EQ(view->currentIndex(), at(0, Note));
}

TEST_P(Edits, RemovingAMiddleRowMakesTheNextRowCurrent)
{
    select(1, Note);
    view->removeRow();
    EXPECT_EQ(names(), QStringList({"N1", "N3", "N4"}));
    EXPECT_EQ(view->currentIndex(), at(1, Note));
}

TEST_P(Edits, RemovingTheLastRowMakesTheNewLastRowCurrent)
{
    select(3, Note);
    view->removeRow();
    EXPECT_EQ(names(), QStringList({"N1", "N2", "N3"}));
    // No row follows the removed one, so the current cell steps back to row 2 and keeps its
    // column.
    EXPECT_EQ(view->currentIndex(), at(2, Note));
}

TEST_P(Edits, RemoveTakesEverySelectedRow)
{
    // Four cells are selected in two rows. Each row is removed once, however many of its cells are
    // selected.
    select(1, Name, 2, Value);
    view->removeRow();
    EXPECT_EQ(names(), QStringList({"N1", "N4"}));
    select(0, Name, 1, Name);
    view->removeRow();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_P(Edits, AddInsertsBelowTheCurrentRowByKey)
{
    activate();
    select(1, Count);
    key(Qt::Key_Insert);
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(names(), QStringList({"N1", "N2", "", "N3", "N4"}));
    EXPECT_EQ(view->currentIndex(), at(2, Count));
    EXPECT_EQ(selectedCells(), (QList<QPair<int, int>>{{2, Count}}));
}

TEST_P(Edits, AddWithoutCurrentCellAppends)
{
    view->selectionModel()->clearCurrentIndex();
    view->insertRow();
    ASSERT_EQ(model->rowCount(), 5);
    // With no current cell there is no row to insert below and no column to keep, so the new row
    // goes to the end and its first column becomes current.
    EXPECT_EQ(view->currentIndex(), at(4, Name));
}

// Undo

TEST_P(Edits, UndoAndRedoFollowEditsMadeAnywhere)
{
    QAction* undo = action("Undo");
    QAction* redo = action("Redo");
    // Written straight into the model, without the view, and yet the view's Undo action has to
    // become enabled.
    model->setData(model->index(0, Name), "x", Qt::EditRole);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(raw(0, Name), QVariant("N1"));
    // A single undo uses up the history: the fixture's own rows are not on it and cannot be undone
    // by accident.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    // An edit after the undo makes Undo possible again.
    model->setData(model->index(1, Name), "y", Qt::EditRole);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(raw(1, Name), QVariant("N2"));
}

INSTANTIATE_TEST_SUITE_P(View, Edits, ::testing::Bool(), viewKind);

} // namespace
