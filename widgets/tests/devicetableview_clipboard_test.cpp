/*
 * Checks how the table view copies cells as tab separated text and writes such text back. The
 * cases send keys or use the paste helper, then look at the clipboard, the raw values in the model
 * or the selection. A paste starts at the top left of the selection; the size of the block and of
 * the selection together decide which cells are written. The last test builds its own model,
 * sorting proxy and view, because there each write can move the row it lands in.
 */
#include "config/tree/configurationitem.h"
#include "core/qt/profiling.h"
#include "widgets/tests/devicetableview_support.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using namespace viewtest;

// Adds nothing to the fixture. A class of its own gives these tests their suite name and lets them
// be instantiated separately.
class Clipboard : public ViewFixture
{
};

// Copy

TEST_P(Clipboard, CopyWritesDecimalCommaOnlyForDoubles)
{
    // Value holds the double 1.5 and is written with a comma, while the point in the text a.b
    // stays.
    select(0, Value, 0, Note);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "1,5\ta.b\r\n");

    // Shift puts a line with the column titles in front of the cells.
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard(), "Value\tNote\r\n1,5\ta.b\r\n");

    // Cleared so that the text checked next can only come from Ctrl+Insert.
    QApplication::clipboard()->clear();
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "1,5\ta.b\r\n");
}

TEST_P(Clipboard, CopyOfAGapGivesEmptyFields)
{
    select(0, Name);
    addToSelection(1, Note);
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The grid spans rows 0-1 and columns Name and Note; Value lies between
    // them unselected and so is no grid column.
    EXPECT_EQ(clipboard(), "Name\t\r\nN1\t\r\n\ta.b\r\n");
}

TEST_P(Clipboard, CopyLeavesHiddenColumnsOutAndGivesCheckStatesAsNumbers)
{
    // The selection spans On, Fixed and Secret. Secret is hidden and left out although selected,
    // and the tick in On becomes 0 in row 1 and 1 in row 2.
    select(1, On, 2, Secret);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "0\tf1\r\n1\tf2\r\n");
}

TEST_P(Clipboard, CopyWithoutSelectionIsEmptyText)
{
    // The old text shows that copying nothing replaces the clipboard with empty text instead of
    // leaving it alone.
    QApplication::clipboard()->setText("old");
    view->selectionModel()->clearSelection();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "");
}

// Paste

TEST_P(Clipboard, PasteIntoOneCellSelectsAndWritesTheBlock)
{
    select(1, Name);
    // The final line break ends the second line and does not begin a third; otherwise the name in
    // row 3 would be overwritten as well.
    paste("X\t2,5\tq\r\nY\tz\t1,5\r\n");
    EXPECT_EQ(raw(1, Name), QVariant("X"));
    EXPECT_EQ(raw(1, Value), QVariant(2.5));
    EXPECT_EQ(raw(1, Note), QVariant("q"));
    EXPECT_EQ(raw(2, Name), QVariant("Y"));
    EXPECT_EQ(raw(2, Value), QVariant(0.0)); // no number in a numeric cell
    EXPECT_EQ(raw(2, Note), QVariant("1,5")); // text cells keep the comma
    EXPECT_EQ(names(), QStringList({"N1", "X", "Y", "N4"}));

    QModelIndexList selected = view->selectionModel()->selectedIndexes();
    // A single selected cell only marks the start: the selection grows to the block of two lines
    // by three fields.
    EXPECT_EQ(selected.size(), 6);
    for (const QModelIndex& index : selected) {
        EXPECT_TRUE(index.row() >= 1 && index.row() <= 2);
        EXPECT_TRUE(index.column() >= Name && index.column() <= Note);
    }
}

TEST_P(Clipboard, PasteKeepsFieldsInTheirColumns)
{
    select(0, Name);
    // The leading tab means an empty first field. It empties Name and keeps 7 in Value; trimming
    // the line would shift every field one column to the left. The blanks around n survive in a
    // text cell.
    paste("\t7\t n \r\n");
    EXPECT_EQ(raw(0, Name), QVariant(""));
    EXPECT_EQ(raw(0, Value), QVariant(7.0));
    EXPECT_EQ(raw(0, Note), QVariant(" n "));
}

TEST_P(Clipboard, PasteOfShiftInsertWritesIntegerCellsAsNumbers)
{
    select(2, Count);
    QApplication::clipboard()->setText("1,5");
    key(Qt::Key_Insert, Qt::ShiftModifier);
    // The comma is read as the decimal sign, and 1.5 is stored without rounding.
    EXPECT_EQ(raw(2, Count), QVariant(1.5));
}

TEST_P(Clipboard, EmptyClipboardWritesOneEmptyField)
{
    select(1, Name);
    // Empty text counts as one line with one empty field, which empties a text cell and sets a
    // numeric one to 0. The neighbouring cells are not touched.
    paste("");
    EXPECT_EQ(raw(1, Name), QVariant(""));
    select(1, Count);
    paste("");
    EXPECT_EQ(raw(1, Count), QVariant(0.0));
    EXPECT_EQ(raw(1, Value), QVariant(2.5));
}

TEST_P(Clipboard, PastePastTheLastRowAppendsRows)
{
    // Row 3 is the last of four. The first line overwrites N4, and the other two need rows 4 and
    // 5, which the paste appends.
    select(3, Name);
    paste("A\r\nB\r\nC\r\n");
    EXPECT_EQ(names(), QStringList({"N1", "N2", "N3", "A", "B", "C"}));
}

TEST_P(Clipboard, PastePastTheLastRowWritesNothingWhenRowsMayNotBeAdded)
{
    // When the missing row may not be added, the whole paste is dropped: even the line that would
    // fit into row 3 is not written, and no selection remains.
    description.canInsert = false;
    select(3, Name);
    paste("A\r\nB\r\n");
    EXPECT_EQ(names(), QStringList({"N1", "N2", "N3", "N4"}));
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
}

TEST_P(Clipboard, PasteIntoALargerSelectionWritesOnlyTheBlock)
{
    // One field for nine selected cells fills the top left cell only. It is not repeated, and all
    // nine stay selected.
    select(0, Name, 2, Note);
    paste("Z");
    EXPECT_EQ(names(), QStringList({"Z", "N2", "N3", "N4"}));
    EXPECT_EQ(raw(0, Note), QVariant("a.b"));
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 9);
}

TEST_P(Clipboard, PasteIntoASmallerSelectionIsCutToIt)
{
    // With more than one cell selected, the selection is the limit. Two rows by one column drop
    // the third line and every second field, so Value keeps 1.5.
    select(0, Name, 1, Name);
    paste("A\tx\r\nB\ty\r\nC\tz\r\n");
    EXPECT_EQ(names(), QStringList({"A", "B", "N3", "N4"}));
    EXPECT_EQ(raw(0, Value), QVariant(1.5));
}

TEST_P(Clipboard, PasteSkipsCellsThatCannotBeWritten)
{
    // The three fields fall on Count, On and Fixed. Fixed cannot be written and is passed over
    // without spoiling the other two.
    select(0, Count);
    paste("9\t0\tzz\r\n");
    EXPECT_EQ(raw(0, Count), QVariant(9.0));
    EXPECT_FALSE(raw(0, On).toBool()); // check boxes take pasted values too
    EXPECT_EQ(raw(0, Fixed), QVariant("f0"));
}

TEST_P(Clipboard, PasteIsOneBatchAndTimesItsWrites)
{
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    int dependents = 0;
    QObject::connect(model.get(), &DeviceTableModel::dependentDataChanged, [&dependents] { ++dependents; });
    select(0, Name);
    paste("A\tB\r\nC\tD\r\n");
    // Four cells are written but listeners hear one change, and its range is the whole table
    // rather than the block.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changes.at(0).at(1).toModelIndex(), model->index(3, model->columnCount() - 1));
    EXPECT_EQ(dependents, 1);

    // The number in brackets counts the timed runs: one paste and four cell writes. The times
    // themselves vary, so the patterns accept any digits.
    const QString report = Profiling::reportText();
    EXPECT_TRUE(report.contains(QRegularExpression(R"(\[pasteTable\]:\d+ ms \(1\))"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QRegularExpression(R"(\[setData\]:\d+ ms \(4\))"))) << report.toStdString();
}

TEST_P(Clipboard, CopyThenPasteGivesTheSameValues)
{
    // Copying writes 1.5 as "1,5", so Value only survives if pasting reads the comma back as a
    // decimal sign.
    select(0, Name, 1, Count);
    key(Qt::Key_C, Qt::ControlModifier);
    select(2, Name);
    key(Qt::Key_V, Qt::ControlModifier);
    for (int column : {Name, Value, Note}) {
        EXPECT_EQ(raw(2, column), raw(0, column)) << column;
        EXPECT_EQ(raw(3, column), raw(1, column)) << column;
    }
    // Compared by value, because pasting stores a double where the copied cell may have held an
    // int.
    EXPECT_EQ(raw(3, Count).toDouble(), 2.0);
}

// Paste behind a sorting proxy: a row it adds sorts in among the others at
// once, wherever its empty values belong (at the top in descending order).

struct SortedPasteCase
{
    int sortColumn;
    Qt::SortOrder order;
    // A row of the proxy in sorted order, not of the model: with names descending, row 3 shows N1,
    // which is row 0 of the model.
    int startRow;
    int lines;
};

// Collects the names of rows first to last, both included, in the order of the given model. The
// range is cut at the last row, and a last below first gives an empty list, as for the rows above
// row 0.
QStringList shownNames(const QAbstractItemModel& model, int first, int last)
{
    QStringList names;
    for (int row = first; row <= last && row < model.rowCount(); ++row)
        names.append(model.index(row, Name).data().toString());
    return names;
}

TEST(DeviceTableViewSortedPaste, WritesEveryPastedCellIntoTheRowsItCreatedOrCovered)
{
    // There are four rows to begin with. Start 3 with 3 lines covers one row and adds two, start 1
    // with 5 covers three and adds two, start 1 with 2 adds none, and start 2 with 4 covers two
    // and adds two.
    const SortedPasteCase cases[] = {
        {Name, Qt::DescendingOrder, 3, 3}, // at the end
        {Name, Qt::DescendingOrder, 1, 5}, // from the middle past the end
        {Name, Qt::DescendingOrder, 1, 2}, // inside the table
        {Count, Qt::AscendingOrder, 2, 4},
        {Name, Qt::AscendingOrder, 3, 3},
    };
    for (const SortedPasteCase& c : cases) {
        const auto where = testing::Message() << "sorted by " << c.sortColumn << " order " << c.order << " start "
                                              << c.startRow << " lines " << c.lines;
        TableDescription description;
        readDescription(description);
        DeviceTableModel model;
        model.setTableDescription(&description);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(model.insertRows(i, 1));
            model.setData(model.index(i, Name), QStringLiteral("N%1").arg(i + 1));
            model.setData(model.index(i, Count), i + 1);
        }
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        // The proxy re-sorts on every change by default, so a row may move as soon as its sort
        // column is written. Row numbers noted before a write need not fit afterwards.
        proxy.sort(c.sortColumn, c.order);
        DeviceTableView view;
        view.setModel(&proxy);
        view.setCurrentIndex(proxy.index(c.startRow, Name));
        // Noted before the paste: the names above the start must survive it, and the covered ones
        // must be gone.
        const QStringList above = shownNames(proxy, 0, c.startRow - 1);
        const QStringList covered = shownNames(proxy, c.startRow, c.startRow + c.lines - 1);

        QString text;
        // Line k holds Zk, k and notek, so the three fields found in a row can be matched to a
        // single line.
        for (int k = 0; k < c.lines; ++k)
            text += QStringLiteral("Z%1\t%1\tnote%1\r\n").arg(k);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);

        ASSERT_EQ(model.rowCount(), std::max(4, c.startRow + c.lines)) << where;
        // Read from the source model, and each pasted row is looked up by its name, since its
        // position is not known in advance. A name found twice would mean that a line was written
        // twice.
        const QStringList names = shownNames(model, 0, model.rowCount() - 1);
        for (int k = 0; k < c.lines; ++k) {
            const int row = names.indexOf(QStringLiteral("Z%1").arg(k));
            ASSERT_GE(row, 0) << where << " line " << k;
            EXPECT_EQ(names.count(names.at(row)), 1) << where;
            EXPECT_EQ(model.index(row, Value).data(DeviceTableRole::copyText).toDouble(), double(k)) << where;
            EXPECT_EQ(model.index(row, Note).data().toString(), QStringLiteral("note%1").arg(k)) << where;
        }
        for (const QString& name : above)
            EXPECT_TRUE(names.contains(name)) << where << " kept " << name.toStdString();
        for (const QString& name : covered)
            EXPECT_FALSE(names.contains(name)) << where << " covered " << name.toStdString();
        // The block is what is selected.
        EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 3 * c.lines) << where;
        // Rows that moved while sorting must have kept their selection: each selected cell lies in
        // a pasted row and no further right than Note.
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) {
            EXPECT_TRUE(index.siblingAtColumn(Name).data().toString().startsWith(QLatin1Char('Z'))) << where;
            EXPECT_LE(index.column(), int(Note)) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(View, Clipboard, ::testing::Bool(), viewKind);

} // namespace
