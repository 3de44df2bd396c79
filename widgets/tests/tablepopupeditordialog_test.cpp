/*
 * Checks how TablePopupEditorDialog turns a value, made of a list of titles and a list of rows,
 * into a table model and a chart, and reads the model back as doubles. Column 0 supplies the x of
 * the points, and each further column is a series in the colour of its cells. Changes travel both
 * ways between cells and points. Tests that need a laid-out table, such as those of the row
 * actions and shortcuts, go through ShownDialog, which fills the dialog before showing it.
 */
#include "widgets/popup/customtablemodel.h"
#include "widgets/popup/popuptablechart.h"
#include "widgets/popup/tablepopupeditordialog.h"
#include "widgets/tests/popup_support.h"

#include <QAction>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

using popuptest::tableValue;
using namespace QtCharts;

namespace {

// Series index i belongs to table column i + 1. An index out of range gives a null series and so
// an empty list, which makes the caller's comparison fail instead of crashing.
QList<QPointF> seriesPoints(TablePopupEditorDialog& dialog, int index)
{
    const auto all = dialog.chart()->series();
    auto* series = qobject_cast<QXYSeries*>(all.value(index));
    return series ? series->points() : QList<QPointF>();
}

// The titles fix the number of columns: under three titles the row {1} comes back as {1.0, 0.0,
// 0.0}, and under one title {1, 2, 3} comes back as {1.0}. With no titles a row survives but has
// no cells. A value that is not a list of two parts gives an empty table.
TEST(TablePopupEditorDialog, ValueRoundTrips)
{
    struct Case
    {
        const char* what;
        QVariant given;
        QVariant taken;
    };
    const Case cases[] = {
        {"numbers come back as doubles",
         tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1, 2}, {3, 4.5}}),
         tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1.0, 2.0}, {3.0, 4.5}})},
        {"texts of numbers become doubles, other texts 0",
         tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{QStringLiteral("1.5"), QStringLiteral("abc")}}),
         tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1.5, 0.0}})},
        {"titles keep their type", tableValue({7, QStringLiteral("y"), 2.5}, {{1, 2, 3}}),
         tableValue({7, QStringLiteral("y"), 2.5}, {{1.0, 2.0, 3.0}})},
        {"a short row is filled with 0",
         tableValue({QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")}, {{1}, {}, {5, 6, 7}}),
         tableValue({QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")},
                    {{1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {5.0, 6.0, 7.0}})},
        {"cells beyond the titles are dropped", tableValue({QStringLiteral("x")}, {{1, 2, 3}}),
         tableValue({QStringLiteral("x")}, {{1.0}})},
        {"a row that is no list is a row of 0",
         QVariantList{QVariantList{QStringLiteral("x"), QStringLiteral("y")}, QVariantList{QVariant(5)}},
         tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{0.0, 0.0}})},
        {"no titles, no cells", tableValue({}, {{1, 2}}), tableValue({}, {{}})},
        {"not a list", QVariant(QStringLiteral("(1; 2)")), tableValue({}, {})},
        {"a list of three", QVariantList{QVariantList{}, QVariantList{}, QVariantList{}}, tableValue({}, {})},
        {"invalid", QVariant(), tableValue({}, {})},
    };
    for (const Case& c : cases) {
        TablePopupEditorDialog dialog;
        dialog.setValue(c.given);
        EXPECT_EQ(dialog.getValue(), c.taken) << c.what;
        // QVariant's == converts, so the types are compared apart.
        const QVariantList givenTitles = c.taken.toList().value(0).toList();
        const QVariantList titles = dialog.getValue().toList().value(0).toList();
        // A differing number of titles has already failed above without ending the test, so the
        // shorter length keeps at() within both lists.
        for (int t = 0; t < std::min(titles.size(), givenTitles.size()); ++t)
            EXPECT_EQ(titles.at(t).userType(), givenTitles.at(t).userType()) << c.what;
        const QVariantList rows = dialog.getValue().toList().value(1).toList();
        for (const QVariant& row : rows)
            for (const QVariant& cell : row.toList())
                EXPECT_EQ(cell.userType(), QMetaType::Double) << c.what;
    }
}

TEST(TablePopupEditorDialog, EachFurtherColumnIsASeriesInItsColumnsColour)
{
    TablePopupEditorDialog dialog;
    // Three columns make two series. The first row {0, 1, 9} gives the point (0, 1) to "up" and
    // (0, 9) to "down".
    dialog.setValue(tableValue({QStringLiteral("t"), QStringLiteral("up"), QStringLiteral("down")},
                               {{0, 1, 9}, {1, 2, 8}, {2, 4, 7}}));
    const auto all = dialog.chart()->series();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0)->name(), QStringLiteral("up"));
    EXPECT_EQ(all.at(1)->name(), QStringLiteral("down"));
    EXPECT_EQ(seriesPoints(dialog, 0), (QList<QPointF>{{0, 1}, {1, 2}, {2, 4}}));
    EXPECT_EQ(seriesPoints(dialog, 1), (QList<QPointF>{{0, 9}, {1, 8}, {2, 7}}));

    CustomTableModel* model = dialog.model();
    // The x column has no series of its own and so stays white.
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    // Column c is drawn by series c - 1, because column 0 holds only x.
    for (int c = 1; c <= 2; ++c) {
        const QColor pen = qobject_cast<QXYSeries*>(all.at(c - 1))->pen().color();
        EXPECT_EQ(model->data(model->index(1, c), Qt::BackgroundRole).value<QColor>(), pen) << c;
    }
    // The loop above would also pass if both series shared one colour, so the two columns are
    // compared directly.
    EXPECT_NE(model->data(model->index(0, 1), Qt::BackgroundRole),
              model->data(model->index(0, 2), Qt::BackgroundRole));

    // Both series share a single pair of axes; a pair made for each series would give a size of 2
    // here.
    EXPECT_EQ(dialog.chart()->axes(Qt::Horizontal).size(), 1);
    EXPECT_EQ(dialog.chart()->axes(Qt::Vertical).size(), 1);
}

// A lone column holds x values with no y to pair them with, so there is nothing to plot and no
// axis to scale.
TEST(TablePopupEditorDialog, OneColumnShowsNoSeriesAndNoAxes)
{
    TablePopupEditorDialog dialog;
    dialog.setValue(tableValue({QStringLiteral("x")}, {{1}, {2}}));
    EXPECT_TRUE(dialog.chart()->series().isEmpty());
    EXPECT_TRUE(dialog.chart()->axes().isEmpty());
}

TEST(TablePopupEditorDialog, CellEditsMoveThePointAndBack)
{
    TablePopupEditorDialog dialog;
    dialog.setValue(tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1, 2}, {3, 4}}));
    CustomTableModel* model = dialog.model();
    // The cell in row 1, column 1 is the y of the second point, which moves from (3, 4) to (3,
    // 10).
    model->setData(model->index(1, 1), 10);
    EXPECT_EQ(seriesPoints(dialog, 0), (QList<QPointF>{{1, 2}, {3, 10}}));
    auto* series = qobject_cast<QXYSeries*>(dialog.chart()->series().at(0));
    // Replacing a point in the series stands for a change made in the chart. It must reach both
    // cells of row 0, x as well as y.
    series->replace(QPointF(1, 2), QPointF(1.5, -2));
    // value() takes the column first and the row second, the reverse of index(), so value(1, 0) is
    // the y of the first row.
    EXPECT_EQ(model->value(0, 0), QVariant(1.5));
    EXPECT_EQ(model->value(1, 0), QVariant(-2.0));
}

// The dialog as the user meets it: shown, with its table laid out.
struct ShownDialog
{
    TablePopupEditorDialog dialog;

    // The waits let the tests rely on real header counts, focus and key delivery. They use EXPECT
    // because the ASSERT macros return from the function, which a constructor does not allow.
    explicit ShownDialog(const QVariant& value)
    {
        dialog.setValue(value);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(popuptest::tableLaidOut(dialog));
    }

    // Reads the model from top to bottom as doubles, so that a column can be compared with a plain
    // list of numbers.
    std::vector<double> column(int c) const
    {
        std::vector<double> cells;
        const CustomTableModel* model = dialog.model();
        for (int r = 0; r < model->rowCount(); ++r)
            cells.push_back(model->value(c, r).toDouble());
        return cells;
    }

    // Finds an action by its visible text and gives null when none matches, so a caller must check
    // the result before using it.
    QAction* action(const QString& text) const
    {
        for (QAction* a : dialog.tableView()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

TEST(TablePopupEditorDialog, TableShowsTheValue)
{
    ShownDialog shown(tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1, 2}, {3, 4}, {5, 6}}));
    QTableView* view = shown.dialog.tableView();
    EXPECT_EQ(view->horizontalHeader()->count(), 2);
    EXPECT_EQ(view->verticalHeader()->count(), 3);
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal), QVariant(QStringLiteral("y")));
    // Hiding the vertical header does not empty it: its count still follows the rows, and the
    // tests use it to see what the view knows.
    EXPECT_TRUE(view->verticalHeader()->isHidden());
    // Under this policy the view builds its context menu from its own list of actions, the same
    // list that action() searches.
    EXPECT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_NE(shown.action(QStringLiteral("Insert row")), nullptr);
    ASSERT_NE(shown.action(QStringLiteral("Delete row")), nullptr);
    EXPECT_EQ(shown.action(QStringLiteral("Insert row"))->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(shown.action(QStringLiteral("Delete row"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
}

TEST(TablePopupEditorDialog, InsertAndDeleteRowsFollowTheCurrentRow)
{
    const QVariant value = tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1, 10}, {2, 20}, {3, 30}});
    struct Case
    {
        const char* what;
        int currentRow; // -1: none
        bool insert;
        std::vector<double> column1;
    };
    // A new row of zeros lands one place below the current row. Current row 0 puts it at 1, the
    // last row 2 puts it at 3, the end, and no current row, -1, puts it at 0. Deleting has no such
    // fallback: without a current row the table stays as it is.
    const Case cases[] = {
        {"insert with no current row: at the top", -1, true, {0, 10, 20, 30}},
        {"insert below the current row", 0, true, {10, 0, 20, 30}},
        {"insert below the last row", 2, true, {10, 20, 30, 0}},
        {"delete the current row", 1, false, {10, 30}},
        {"delete with no current row: nothing", -1, false, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        ShownDialog shown(value);
        QTableView* view = shown.dialog.tableView();
        // An invalid index clears the current row the view took on focus.
        view->setCurrentIndex(view->model()->index(c.currentRow, 1));
        // An invalid index reports row -1, so this one check covers the cases with and without a
        // current row. It stops the test before a wrong start could blur the result.
        ASSERT_EQ(view->currentIndex().row(), c.currentRow) << c.what;
        (c.insert ? shown.dialog.insertRow() : shown.dialog.deleteRow());
        EXPECT_EQ(shown.column(1), c.column1) << c.what;
        // The header count shows that the view was told of the change, which the model's own cells
        // cannot prove.
        EXPECT_EQ(view->verticalHeader()->count(), static_cast<int>(c.column1.size())) << c.what;
    }
}

TEST(TablePopupEditorDialog, FirstRowOfAnEmptyTable)
{
    ShownDialog shown(tableValue({QStringLiteral("x"), QStringLiteral("y")}, {}));
    // Deleting from a table without rows must do nothing and leave it ready for the insertions
    // that follow.
    shown.dialog.deleteRow();
    shown.dialog.insertRow();
    shown.dialog.insertRow();
    EXPECT_EQ(shown.dialog.getValue(),
              tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{0.0, 0.0}, {0.0, 0.0}}));
    // The number of series follows the columns, so "y" has exactly one, however many rows come and
    // go.
    EXPECT_EQ(shown.dialog.chart()->series().size(), 1);
}

TEST(TablePopupEditorDialog, ShortcutsReachTheRowActions)
{
    ShownDialog shown(tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1, 10}, {2, 20}}));
    // Shortcuts are matched only in the active window, so the keys must wait until activation is
    // confirmed.
    shown.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.dialog));
    QTableView* view = shown.dialog.tableView();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(shown.column(1), (std::vector<double>{10, 0, 20}));
    // After the insertion column 1 holds 10, 0, 20. Row 2 is therefore the old second row, and
    // deleting it leaves 10, 0.
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(shown.column(1), (std::vector<double>{10, 0}));
}

TEST(TablePopupEditorDialog, RowActionsReachTheChartAndKeepItsAxes)
{
    ShownDialog shown(tableValue({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                                 {{1, 10, 7}, {2, 20, 8}}));
    QTableView* view = shown.dialog.tableView();
    CustomTableModel* model = shown.dialog.model();
    view->setCurrentIndex(model->index(1, 0));
    // The current row is 1, so the new row becomes row 2, the one edited next.
    shown.dialog.insertRow();
    model->setData(model->index(2, 0), 5);
    model->setData(model->index(2, 1), 50);
    EXPECT_EQ(seriesPoints(shown.dialog, 0), (QList<QPointF>{{1, 10}, {2, 20}, {5, 50}}));
    // Only x and "y" were edited in the new row. Its "z" cell keeps the 0 it was inserted with,
    // and the second series ends in (5, 0).
    EXPECT_EQ(seriesPoints(shown.dialog, 1), (QList<QPointF>{{1, 7}, {2, 8}, {5, 0}}));
    view->setCurrentIndex(model->index(0, 0));
    shown.dialog.deleteRow();
    EXPECT_EQ(seriesPoints(shown.dialog, 0), (QList<QPointF>{{2, 20}, {5, 50}}));
    // Every series keeps one value axis each way, which dragging needs.
    EXPECT_EQ(shown.dialog.chart()->axes(Qt::Horizontal).size(), 1);
    EXPECT_EQ(shown.dialog.chart()->axes(Qt::Vertical).size(), 1);
    for (QAbstractSeries* s : shown.dialog.chart()->series()) {
        const auto attached = s->attachedAxes();
        // The two are the horizontal and the vertical axis. A series that lost one while rows
        // changed would stop the test here.
        ASSERT_EQ(attached.size(), 2);
        for (QAbstractAxis* axis : attached)
            EXPECT_EQ(axis->type(), QAbstractAxis::AxisTypeValue);
    }
}

TEST(TablePopupEditorDialog, RowActionsOnATableWithoutColumnsChangeNothing)
{
    // Text is not a list, so the dialog gets no columns. Inserting must then not leave a row
    // without cells, which would show up in the row count and in the value read back.
    ShownDialog shown(QVariant(QStringLiteral("not a table")));
    shown.dialog.insertRow();
    shown.dialog.deleteRow();
    EXPECT_EQ(shown.dialog.model()->rowCount(), 0);
    EXPECT_EQ(shown.dialog.getValue(), tableValue({}, {}));
}

TEST(TablePopupEditorDialog, DelegateGoesToTheTable)
{
    TablePopupEditorDialog dialog;
    QAbstractItemDelegate* standard = dialog.tableView()->itemDelegate();
    ASSERT_NE(standard, nullptr);
    dialog.setDelegate(nullptr);
    EXPECT_EQ(dialog.tableView()->itemDelegate(), standard) << "a view needs some delegate to paint";
    // A view does not own the delegate set on it, so this one can live on the stack.
    QStyledItemDelegate delegate;
    dialog.setDelegate(&delegate);
    EXPECT_EQ(dialog.tableView()->itemDelegate(), &delegate);
}

} // namespace
