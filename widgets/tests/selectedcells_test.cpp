// The selection read from its ranges against the list of every selected
// index that the view's commands once walked: the same cells, in the same
// order, with the same effects on actions and the clipboard.
#include "widgets/table/selectedcells.h"
#include "widgets/table/tabseparatedtext.h"
#include "widgets/tests/devicetableview_support.h"

#include <QAction>
#include <QHeaderView>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace viewtest;

// A sorting proxy under which the Note column takes no selection.
class NoteUnselectable : public QSortFilterProxyModel
{
public:
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        return index.column() == Note ? flags & ~Qt::ItemIsSelectable : flags;
    }
};

// The clipboard text of the old copy: a grid over the distinct visual rows
// and visible visual columns of the listed indexes.
QString copiedFromList(const QTableView& view)
{
    QModelIndexList kept;
    std::vector<int> rows;
    std::vector<int> columns;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) {
        if (view.isColumnHidden(index.column()))
            continue;
        kept.append(index);
        rows.push_back(view.verticalHeader()->visualIndex(index.row()));
        columns.push_back(view.horizontalHeader()->visualIndex(index.column()));
    }
    for (std::vector<int>* positions : {&rows, &columns}) {
        std::sort(positions->begin(), positions->end());
        positions->erase(std::unique(positions->begin(), positions->end()), positions->end());
    }
    const auto place = [](const std::vector<int>& positions, int position) {
        return int(std::lower_bound(positions.begin(), positions.end(), position) - positions.begin());
    };
    QVector<QVector<QModelIndex>> grid(int(rows.size()), QVector<QModelIndex>(int(columns.size())));
    for (const QModelIndex& index : kept) {
        grid[place(rows, view.verticalHeader()->visualIndex(index.row()))]
            [place(columns, view.horizontalHeader()->visualIndex(index.column()))] = index;
    }
    QString text;
    for (const QVector<QModelIndex>& line : grid) {
        QStringList fields;
        for (const QModelIndex& cell : line) {
            QString value = cell.data(DeviceTableRole::copyText).toString();
            if (cell.data(Qt::DisplayRole).userType() == QMetaType::Double)
                value = TabSeparatedText::withDecimalComma(value);
            fields.append(value);
        }
        text += TabSeparatedText::line(fields);
    }
    return text;
}

// Rows in the order of their first listed cell, each with that cell.
QModelIndexList rowLeadersFromList(const QModelIndexList& indexes)
{
    QModelIndexList leaders;
    QSet<int> seen;
    for (const QModelIndex& index : indexes) {
        if (!seen.contains(index.row())) {
            seen.insert(index.row());
            leaders.append(index);
        }
    }
    return leaders;
}

struct SelectionCase
{
    const char* name;
    std::function<void(QItemSelectionModel&, const QAbstractItemModel&)> select;
};

const SelectionCase selections[] = {
    {"Empty", [](QItemSelectionModel&, const QAbstractItemModel&) {}},
    {"OneCell",
     [](QItemSelectionModel& s, const QAbstractItemModel& m) { s.select(m.index(2, Value), QItemSelectionModel::Select); }},
    {"OnlyUnselectable",
     [](QItemSelectionModel& s, const QAbstractItemModel& m) { s.select(m.index(1, Note), QItemSelectionModel::Select); }},
    {"WholeTable",
     [](QItemSelectionModel& s, const QAbstractItemModel& m) {
         s.select(QItemSelection(m.index(0, 0), m.index(m.rowCount() - 1, m.columnCount() - 1)),
                  QItemSelectionModel::Select);
     }},
    {"BlockWithAHoleAndStrayCells",
     [](QItemSelectionModel& s, const QAbstractItemModel& m) {
         s.select(QItemSelection(m.index(0, Name), m.index(3, On)), QItemSelectionModel::Select);
         s.select(QItemSelection(m.index(1, Value), m.index(2, Note)), QItemSelectionModel::Deselect);
         s.select(m.index(3, Fixed), QItemSelectionModel::Select);
         s.select(m.index(1, Secret), QItemSelectionModel::Select);
     }},
    {"ColumnsApartCheckBoxesLast",
     [](QItemSelectionModel& s, const QAbstractItemModel& m) {
         s.select(QItemSelection(m.index(2, Count), m.index(3, Count)), QItemSelectionModel::Select);
         s.select(QItemSelection(m.index(0, Name), m.index(1, Name)), QItemSelectionModel::Select);
         s.select(QItemSelection(m.index(1, On), m.index(3, On)), QItemSelectionModel::Select);
     }},
};

class RangesMatchTheList : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        sorter = std::make_unique<NoteUnselectable>();
        sorter->setSourceModel(model.get());
        // Rows shown in the reverse of their stored order.
        sorter->sort(Name, Qt::DescendingOrder);
        view->setModel(sorter.get());
        view->hideColumn(Value);
    }
    void TearDown() override
    {
        view.reset();
        sorter.reset();
        ViewFixture::TearDown();
    }

    std::unique_ptr<NoteUnselectable> sorter;
};

// Compares what the view and SelectedCells make of the current selection
// with what the list of selected indexes gives.
void expectRangesMatchTheList(DeviceTableView& view)
{
    QItemSelectionModel& selection = *view.selectionModel();
    const QModelIndexList listed = selection.selectedIndexes();
    const SelectedCells cells(selection.selection());

    QModelIndexList visited;
    cells.forEach([&visited](const QModelIndex& index) { visited.append(index); });
    EXPECT_EQ(visited, listed);
    EXPECT_EQ(cells.count(), listed.size());
    EXPECT_EQ(cells.isEmpty(), listed.isEmpty());
    EXPECT_EQ(cells.first(), listed.value(0));
    const bool anyCheckBox = std::any_of(listed.begin(), listed.end(), [](const QModelIndex& index) {
        return index.data(Qt::CheckStateRole).isValid();
    });
    EXPECT_EQ(cells.anyHasCheckState(), anyCheckBox);
    EXPECT_EQ(cells.rowLeaders(view.model()->rowCount()), rowLeadersFromList(listed));

    // The view's own use of them.
    view.updateActions();
    view.selectionChanged();
    EXPECT_EQ(actionNamed(view, "Fill values")->isEnabled(), listed.size() >= 2);
    EXPECT_EQ(actionNamed(view, "Select\tSpace")->isEnabled(), anyCheckBox);
    QApplication::clipboard()->setText("old");
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), copiedFromList(view));
}

TEST_P(RangesMatchTheList, CellsOrderActionsAndCopy)
{
    for (const SelectionCase& c : selections) {
        SCOPED_TRACE(c.name);
        view->selectionModel()->clear();
        sorter->sort(Name, Qt::DescendingOrder);
        c.select(*view->selectionModel(), *sorter);
        expectRangesMatchTheList(*view);
        // Rows that move or leave change the ranges without a selection
        // signal.
        sorter->sort(Name, Qt::AscendingOrder);
        expectRangesMatchTheList(*view);
        model->moveRow(1, 1);
        expectRangesMatchTheList(*view);
    }
    model->removeRows(1, 1);
    expectRangesMatchTheList(*view);
}

// The fixture's own model goes straight in; the test puts its proxy between.
INSTANTIATE_TEST_SUITE_P(View, RangesMatchTheList, ::testing::Values(false), viewKind);

} // namespace
