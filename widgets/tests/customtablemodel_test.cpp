/*
 * Checks a table model that keeps one double per cell, addressed as row then column through
 * index() but as column then row through value(). Most cases start from a fresh SmallModel, whose
 * cells encode their own position, so a lost or shifted row shows in the numbers that column()
 * reads back. Signal spies are attached after the setup and therefore count only what the step
 * under test emits. The row cases are tables of calls and expected results, each run on its own
 * model because a successful call changes it.
 */
#include "widgets/popup/customtablemodel.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Two columns by three rows: column c, row r holds 10 * c + r.
struct SmallModel
{
    CustomTableModel model;

    SmallModel()
    {
        // setData() refuses an invalid index, so both counts must be in place before index() is
        // asked for a cell.
        model.setColumnCount(2);
        model.setRowCount(3);
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 3; ++r)
                model.setData(model.index(r, c), 10 * c + r);
    }

    // Reads column c from top to bottom through data(). The loop follows the model's own row
    // count, so the length of the result also reveals a row too many or too few.
    std::vector<double> column(int c) const
    {
        std::vector<double> cells;
        for (int r = 0; r < model.rowCount(); ++r)
            cells.push_back(model.data(model.index(r, c)).toDouble());
        return cells;
    }
};

TEST(CustomTableModel, StartsEmpty)
{
    CustomTableModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.value(0, 0).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
}

TEST(CustomTableModel, CountsResizeSilentlyAndFillWithZero)
{
    CustomTableModel model;
    // All three spies must still be empty at the end: changing a count announces neither a new
    // layout nor inserted rows or columns, so a view already attached would not learn of the new
    // size from these signals.
    QSignalSpy anySignal(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy columnsInserted(&model, &QAbstractItemModel::columnsInserted);
    // Rows may be set before any column exists. The count of 2 is kept, and columns added later
    // start with that many cells.
    model.setRowCount(2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 0);
    model.setColumnCount(3);
    EXPECT_EQ(model.columnCount(), 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(model.value(c, r), QVariant(0.0)) << c << "," << r;
    model.setData(model.index(1, 2), 7.5);
    // Growing from two rows to four keeps the 7.5 in column 2, row 1, and gives the new rows 0.0.
    model.setRowCount(4);
    EXPECT_EQ(model.value(2, 1), QVariant(7.5));
    EXPECT_EQ(model.value(2, 3), QVariant(0.0));
    // Shrinking drops the cells of columns 1 and 2 for good. Asking for one of them gives an
    // invalid variant, not 0, and the row count of 4 is unaffected.
    model.setColumnCount(1);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_FALSE(model.value(2, 1).isValid());
    model.setColumnCount(3);
    EXPECT_EQ(model.value(2, 1), QVariant(0.0)) << "a column that comes back starts at 0";
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(anySignal.isEmpty());
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(columnsInserted.isEmpty());
}

TEST(CustomTableModel, NegativeCountsCountAsZero)
{
    SmallModel fixture;
    fixture.model.setRowCount(-5);
    EXPECT_EQ(fixture.model.rowCount(), 0);
    fixture.model.setColumnCount(-1);
    EXPECT_EQ(fixture.model.columnCount(), 0);
    EXPECT_FALSE(fixture.model.value(0, 0).isValid());
}

TEST(CustomTableModel, CellsAreDoubles)
{
    struct Case
    {
        QVariant given;
        double stored;
    };
    // Text is read as a number, so "-4e2" is stored as -400. Text that is no number, empty text
    // and an invalid variant are stored as 0, and setData() still returns true for them.
    const Case cases[] = {
        {QVariant(3), 3.0},
        {QVariant(2.25), 2.25},
        {QVariant(QStringLiteral("1.5")), 1.5},
        {QVariant(QStringLiteral("-4e2")), -400.0},
        {QVariant(QStringLiteral("abc")), 0.0},
        {QVariant(QStringLiteral("")), 0.0},
        {QVariant(), 0.0},
        {QVariant(true), 1.0},
    };
    for (const Case& c : cases) {
        SmallModel fixture;
        // This cell starts at 10 * 1 + 1 = 11, a value that no case stores, so a write that was
        // ignored would show.
        const QModelIndex cell = fixture.model.index(1, 1);
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        EXPECT_TRUE(fixture.model.setData(cell, c.given)) << c.given.toString().toStdString();
        // Asserted because the next two lines read the first recorded signal. Its top left and
        // bottom right are both the written cell.
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), cell);
        EXPECT_EQ(changed.at(0).at(1).toModelIndex(), cell);
        for (int role : {Qt::DisplayRole, Qt::EditRole}) {
            const QVariant out = fixture.model.data(cell, role);
            EXPECT_EQ(out.userType(), QMetaType::Double);
            EXPECT_EQ(out.toDouble(), c.stored) << c.given.toString().toStdString();
        }
        EXPECT_EQ(fixture.model.value(1, 1), QVariant(c.stored));
    }
}

TEST(CustomTableModel, SetDataRefusesOtherRolesAndForeignIndexes)
{
    SmallModel fixture;
    CustomTableModel other;
    // Five by five is larger than the fixture's table, so the index (4, 4) taken from here lies
    // outside the fixture's cells.
    other.setColumnCount(5);
    other.setRowCount(5);
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(fixture.model.setData(fixture.model.index(0, 0), 9, Qt::DisplayRole));
    EXPECT_FALSE(fixture.model.setData(QModelIndex(), 9));
    EXPECT_FALSE(fixture.model.setData(other.index(4, 4), 9)) << "a cell this model does not hold";
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(fixture.column(0), (std::vector<double>{0, 1, 2}));
}

TEST(CustomTableModel, Headers)
{
    SmallModel fixture;
    CustomTableModel& model = fixture.model;
    // A row's title is its number counted from 1, as text, and is given for the display role only.
    EXPECT_EQ(model.headerData(0, Qt::Vertical), QVariant(QStringLiteral("1")));
    EXPECT_EQ(model.headerData(2, Qt::Vertical), QVariant(QStringLiteral("3")));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::EditRole).isValid());

    EXPECT_TRUE(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("x"), Qt::EditRole));
    EXPECT_TRUE(model.setHeaderData(1, Qt::Horizontal, 42, Qt::DisplayRole)) << "any role stores";
    // Only sections 0 and 1 exist in a table of two columns, and vertical titles cannot be set at
    // all.
    EXPECT_FALSE(model.setHeaderData(2, Qt::Horizontal, QStringLiteral("z")));
    EXPECT_FALSE(model.setHeaderData(-1, Qt::Horizontal, QStringLiteral("z")));
    EXPECT_FALSE(model.setHeaderData(0, Qt::Vertical, QStringLiteral("z")));
    // Reading is narrower than storing: the title stored with the edit role comes back through the
    // display role, and asking with the edit role gives nothing.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant(QStringLiteral("x")));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), QVariant(42)) << "a title keeps its type";
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::EditRole).isValid());
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
}

TEST(CustomTableModel, ColumnColoursPaintCells)
{
    SmallModel fixture;
    CustomTableModel& model = fixture.model;
    // The mapping ties a colour to column 1. Column 0 has none, so its cells stay white.
    model.addMapping(QStringLiteral("#209FDF"), 1);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model.data(model.index(2, 1), Qt::BackgroundRole).value<QColor>(), QColor(0x20, 0x9F, 0xDF));
    // A second mapping for the same column takes the place of the first.
    model.addMapping(QStringLiteral("#99CA53"), 1);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::BackgroundRole).value<QColor>(), QColor(0x99, 0xCA, 0x53));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// One call of insertRows() or removeRows() with what it must leave behind. A refused call leaves
// column 1 at 10, 11, 12.
struct RowCase
{
    const char* what;
    int row;
    int count;
    // The expected return value, which also decides whether one signal or none is expected.
    bool done;
    std::vector<double> column1; // afterwards
};

TEST(CustomTableModel, InsertRows)
{
    // Row 3 equals the row count and is the last position that can be inserted at; 4 is refused.
    // New cells hold 0, and a count of 0 is refused rather than reported as done.
    const RowCase cases[] = {
        {"at the top", 0, 1, true, {0, 10, 11, 12}},
        {"in the middle, two at once", 1, 2, true, {10, 0, 0, 11, 12}},
        {"at the end", 3, 1, true, {10, 11, 12, 0}},
        {"past the end", 4, 1, false, {10, 11, 12}},
        {"before the start", -1, 1, false, {10, 11, 12}},
        {"no rows", 0, 0, false, {10, 11, 12}},
    };
    for (const RowCase& c : cases) {
        SmallModel fixture;
        QSignalSpy inserted(&fixture.model, &QAbstractItemModel::rowsInserted);
        EXPECT_EQ(fixture.model.insertRows(c.row, c.count), c.done) << c.what;
        EXPECT_EQ(fixture.column(1), c.column1) << c.what;
        EXPECT_EQ(fixture.model.rowCount(), static_cast<int>(c.column1.size())) << c.what;
        EXPECT_EQ(fixture.column(0).size(), c.column1.size()) << c.what << ": every column grows";
        ASSERT_EQ(inserted.size(), c.done ? 1 : 0) << c.what;
        if (c.done) {
            EXPECT_EQ(inserted.at(0).at(1).toInt(), c.row) << c.what;
            // The last row in the signal is inclusive: two rows inserted at 1 are reported as 1 to
            // 1 + 2 - 1 = 2.
            EXPECT_EQ(inserted.at(0).at(2).toInt(), c.row + c.count - 1) << c.what;
        }
    }
}

TEST(CustomTableModel, RemoveRows)
{
    // The whole range must exist, or nothing is removed: row 2 with count 2 would reach row 3, so
    // row 2 stays as well. In the overflow case 1 + 0x7fffffff does not fit an int, so a range
    // check that adds the two as ints could not be relied on.
    const RowCase cases[] = {
        {"the first", 0, 1, true, {11, 12}},
        {"two in the middle", 1, 2, true, {10}},
        {"all", 0, 3, true, {}},
        {"no current row", -1, 1, false, {10, 11, 12}},
        {"beyond the end", 2, 2, false, {10, 11, 12}},
        {"a count that would overflow", 1, 0x7fffffff, false, {10, 11, 12}},
        {"no rows", 1, 0, false, {10, 11, 12}},
    };
    for (const RowCase& c : cases) {
        SmallModel fixture;
        QSignalSpy removed(&fixture.model, &QAbstractItemModel::rowsRemoved);
        EXPECT_EQ(fixture.model.removeRows(c.row, c.count), c.done) << c.what;
        EXPECT_EQ(fixture.column(1), c.column1) << c.what;
        // Several rows removed by one call are announced by one signal, and a refused call
        // announces nothing.
        EXPECT_EQ(removed.size(), c.done ? 1 : 0) << c.what;
    }
}

TEST(CustomTableModel, RowsNeedAColumn)
{
    CustomTableModel model;
    // The row count is 2, yet without a column there are no cells to insert or remove, so both
    // calls refuse and leave the count alone.
    model.setRowCount(2);
    EXPECT_FALSE(model.insertRows(0, 1));
    EXPECT_FALSE(model.removeRows(0, 1));
    EXPECT_EQ(model.rowCount(), 2);
}

} // namespace
