// What a user does to a 100,000 x 6 table, driven by keys and the mouse:
// DeviceTableView over DeviceTableModel beside what a Qt user would pick
// instead, a QTableView over a QStandardItemModel of the same cells. Where
// QTableView has no such action (paste, fill, undo), the anchor is the
// model's own work: the same writes straight into DeviceTableModel.
//
// Every case measures a first run on a fresh table: the fixture is built
// with the clock paused, then the action runs once, with the event
// processing and painting it causes. Run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true to interleave the pairs.
#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "widgets/table/devicetableview.h"

#include "tablebench.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int rowCount = 100000;
constexpr int columnCount = 6;
// Rows of the change that the undo case takes back: 100,002 cells.
constexpr int undoRows = 16667;

using tablebench::ensureApplication;

// Column kinds: a name, an integer, a double, three texts. Rows are not in
// the order of any column, so a sort moves them.
QVariant cellValue(int row, int column, int tag = 0)
{
    const int shuffled = int((qint64(row) * 7919 + tag) % rowCount);
    switch (column) {
    case 0:
        return QStringLiteral("N%1").arg(shuffled);
    case 1:
        return shuffled;
    case 2:
        return shuffled / 8.0;
    default:
        return QStringLiteral("t%1_%2_%3").arg(tag).arg(column).arg(shuffled);
    }
}

const QString& blockText(int rows, int tag)
{
    static QMap<QPair<int, int>, QString> texts;
    QString& text = texts[qMakePair(rows, tag)];
    if (text.isEmpty()) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columnCount; ++c) {
                if (c > 0)
                    text += QLatin1Char('\t');
                text += cellValue(r, c, tag + 1).toString();
            }
            text += QStringLiteral("\r\n");
        }
    }
    return text;
}

TreeItemConfigField field(int column)
{
    static const char* const types[] = {"string", "int", "double", "string", "string", "string"};
    TreeItemConfigField f;
    f.id = QStringLiteral("c%1").arg(column);
    f.title = f.id;
    f.type = QLatin1String(types[column]);
    return f;
}

void showAndPaint(QAbstractItemView& view)
{
    view.resize(1000, 700);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qFatal("the view was never shown");
    QApplication::processEvents();
    view.viewport()->repaint();
}

// Lets the view react to what an action changed, then paints it.
void settle(QAbstractItemView& view)
{
    QApplication::processEvents();
    view.viewport()->repaint();
}

void clickHeader(QHeaderView* header, int section)
{
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

QAction* actionNamed(QWidget& view, const QString& text)
{
    for (QAction* action : view.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// setModel, straight or behind a new sorting proxy, then show and paint.
void attachAndShow(QAbstractItemView& view, QAbstractItemModel* model, std::unique_ptr<QSortFilterProxyModel>& proxy,
                   bool viaProxy)
{
    QAbstractItemModel* shown = model;
    if (viaProxy) {
        proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setSourceModel(model);
        shown = proxy.get();
    }
    view.setModel(shown);
    showAndPaint(view);
}

struct DeviceSide
{
    TableDescription description;
    DeviceTableModel model;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    DeviceTableView view; // goes first: its header still reads the model

    DeviceSide()
    {
        for (int c = 0; c < columnCount; ++c)
            description.appendColumn(field(c));
        model.setTableDescription(&description);
        for (int r = 0; r < rowCount; ++r) {
            model.insertRows(r, 1);
            QMap<int, DataTree> cells;
            for (int c = 0; c < columnCount; ++c)
                cells.insert(c, DataTree(cellValue(r, c)));
            model.table().rowAt(r)->setValues(cells);
        }
    }

    void show(bool viaProxy = false) { attachAndShow(view, &model, proxy, viaProxy); }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(&view, Qt::Key(k), modifiers);
    }
};

struct PlainSide
{
    QStandardItemModel model{rowCount, columnCount};
    std::unique_ptr<QSortFilterProxyModel> proxy;
    QTableView view;

    PlainSide()
    {
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columnCount; ++c) {
                auto* item = new QStandardItem;
                item->setData(cellValue(r, c), Qt::DisplayRole);
                model.setItem(r, c, item);
            }
        }
    }

    void show(bool viaProxy = false) { attachAndShow(view, &model, proxy, viaProxy); }

    void copy() { tablebench::copySelected(view); }
};

// One fresh fixture per iteration, built with the clock stopped.
template <typename Side, typename Prepare, typename Act>
void firstRun(benchmark::State& state, Prepare prepare, Act act)
{
    ensureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        auto side = std::make_unique<Side>();
        prepare(*side);
        state.ResumeTiming();
        act(*side);
        state.PauseTiming();
        side.reset();
        state.ResumeTiming();
    }
}

const auto nothing = [](auto&) {};

// setModel + show + first paint

void TableView_Show(benchmark::State& state)
{
    firstRun<DeviceSide>(state, nothing, [](DeviceSide& s) { s.show(); });
}
void QTableView_Show(benchmark::State& state)
{
    firstRun<PlainSide>(state, nothing, [](PlainSide& s) { s.show(); });
}

// Ctrl+A

void TableView_SelectAll(benchmark::State& state)
{
    firstRun<DeviceSide>(state, [](DeviceSide& s) { s.show(); }, [](DeviceSide& s) {
        s.key(Qt::Key_A);
        settle(s.view);
    });
}
void QTableView_SelectAll(benchmark::State& state)
{
    firstRun<PlainSide>(state, [](PlainSide& s) { s.show(); }, [](PlainSide& s) {
        QTest::keyClick(&s.view, Qt::Key_A, Qt::ControlModifier);
        settle(s.view);
    });
}

// One whole column

void TableView_SelectColumn(benchmark::State& state)
{
    firstRun<DeviceSide>(state, [](DeviceSide& s) { s.show(); }, [](DeviceSide& s) {
        s.view.selectColumn(2);
        settle(s.view);
    });
}
void QTableView_SelectColumn(benchmark::State& state)
{
    firstRun<PlainSide>(state, [](PlainSide& s) { s.show(); }, [](PlainSide& s) {
        s.view.selectColumn(2);
        settle(s.view);
    });
}

// Copy of the whole table

void TableView_Copy(benchmark::State& state)
{
    firstRun<DeviceSide>(
        state,
        [](DeviceSide& s) {
            s.show();
            s.key(Qt::Key_A);
        },
        [](DeviceSide& s) { s.key(Qt::Key_C); });
}
void QTableView_Copy(benchmark::State& state)
{
    firstRun<PlainSide>(
        state,
        [](PlainSide& s) {
            s.show();
            s.view.selectAll();
        },
        [](PlainSide& s) { s.copy(); });
}

// Paste of a whole-table block at the first cell

// The clipboard's first rows split and written in one batch.
void writeClipboard(DeviceTableModel& model, int rows)
{
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    model.setData(QModelIndex(), QVariant(), DeviceTableRole::beginChanges);
    for (int r = 0; r < rows; ++r) {
        const QStringList fields = lines.at(r).split(QLatin1Char('\t'));
        for (int c = 0; c < columnCount; ++c)
            model.setData(model.index(r, c), fields.at(c), DeviceTableRole::copyText);
    }
    model.setData(QModelIndex(), QVariant(), DeviceTableRole::endChanges);
}

void TableView_Paste(benchmark::State& state)
{
    firstRun<DeviceSide>(
        state,
        [](DeviceSide& s) {
            s.show();
            QApplication::clipboard()->setText(blockText(rowCount, 0));
            s.view.setCurrentIndex(s.model.index(0, 0));
        },
        [](DeviceSide& s) {
            s.key(Qt::Key_V);
            settle(s.view);
        });
}
// The model's own work: the same texts split and written in one batch.
void Model_PasteWrites(benchmark::State& state)
{
    firstRun<DeviceSide>(state, [](DeviceSide&) { QApplication::clipboard()->setText(blockText(rowCount, 0)); },
                         [](DeviceSide& s) { writeClipboard(s.model, rowCount); });
}

// Fill of the whole table from its first two rows

void TableView_Fill(benchmark::State& state)
{
    firstRun<DeviceSide>(
        state,
        [](DeviceSide& s) {
            s.show();
            s.key(Qt::Key_A);
        },
        [](DeviceSide& s) {
            actionNamed(s.view, QStringLiteral("Fill values"))->trigger();
            settle(s.view);
        });
}
// The model's own work: the values the fill writes, in one batch.
void Model_FillWrites(benchmark::State& state)
{
    std::vector<QVariant> values;
    firstRun<DeviceSide>(
        state,
        [&](DeviceSide& s) {
            values.clear();
            for (int r = 2; r < rowCount; ++r) {
                for (int c = 0; c < columnCount; ++c)
                    values.push_back(s.model.index(r % 2, c).data(DeviceTableRole::copyText));
            }
        },
        [&](DeviceSide& s) {
            s.model.setData(QModelIndex(), QVariant(), DeviceTableRole::beginChanges);
            size_t k = 0;
            for (int r = 2; r < rowCount; ++r) {
                for (int c = 0; c < columnCount; ++c)
                    s.model.setData(s.model.index(r, c), values[k++], DeviceTableRole::copyText);
            }
            s.model.setData(QModelIndex(), QVariant(), DeviceTableRole::endChanges);
        });
}

// A click on a header, behind a sorting proxy

void TableView_Sort(benchmark::State& state)
{
    firstRun<DeviceSide>(state, [](DeviceSide& s) { s.show(true); }, [](DeviceSide& s) {
        clickHeader(s.view.horizontalHeader(), 0);
        settle(s.view);
    });
}
void QTableView_Sort(benchmark::State& state)
{
    firstRun<PlainSide>(
        state,
        [](PlainSide& s) {
            s.show(true);
            // Unsorted at the start, as the table view is: the click then
            // sorts the same shuffled rows.
            s.view.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
            s.view.setSortingEnabled(true);
        },
        [](PlainSide& s) {
            clickHeader(s.view.horizontalHeader(), 0);
            settle(s.view);
        });
}

// A filter text set on the proxy

void TableView_Filter(benchmark::State& state)
{
    firstRun<DeviceSide>(state, [](DeviceSide& s) { s.show(true); }, [](DeviceSide& s) {
        s.proxy->setFilterFixedString(QStringLiteral("N1"));
        settle(s.view);
    });
}
void QTableView_Filter(benchmark::State& state)
{
    firstRun<PlainSide>(state, [](PlainSide& s) { s.show(true); }, [](PlainSide& s) {
        s.proxy->setFilterFixedString(QStringLiteral("N1"));
        settle(s.view);
    });
}

// Undo, step by step, of a pasted block of 100,002 cells

void pasteUndoBlock(DeviceSide& s)
{
    s.show();
    QApplication::clipboard()->setText(blockText(undoRows, 1));
    s.view.setCurrentIndex(s.model.index(0, 0));
    s.key(Qt::Key_V);
    QApplication::processEvents();
}

void TableView_Undo(benchmark::State& state)
{
    firstRun<DeviceSide>(state, pasteUndoBlock, [](DeviceSide& s) {
        QAction* undo = actionNamed(s.view, QStringLiteral("Undo"));
        while (s.model.canUndo())
            undo->trigger();
        settle(s.view);
    });
}
// The model's own work: the same undo steps with no view.
void Model_Undo(benchmark::State& state)
{
    firstRun<DeviceSide>(
        state,
        [](DeviceSide& s) {
            QApplication::clipboard()->setText(blockText(undoRows, 1));
            writeClipboard(s.model, undoRows);
        },
        [](DeviceSide& s) {
            while (s.model.canUndo())
                s.model.setData(QModelIndex(), 1, DeviceTableRole::undo);
        });
}

#define TABLE_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)

TABLE_BENCH(TableView_Show);
TABLE_BENCH(QTableView_Show);
TABLE_BENCH(TableView_SelectAll);
TABLE_BENCH(QTableView_SelectAll);
TABLE_BENCH(TableView_SelectColumn);
TABLE_BENCH(QTableView_SelectColumn);
TABLE_BENCH(TableView_Copy);
TABLE_BENCH(QTableView_Copy);
TABLE_BENCH(TableView_Paste);
TABLE_BENCH(Model_PasteWrites);
TABLE_BENCH(TableView_Fill);
TABLE_BENCH(Model_FillWrites);
TABLE_BENCH(TableView_Sort);
TABLE_BENCH(QTableView_Sort);
TABLE_BENCH(TableView_Filter);
TABLE_BENCH(QTableView_Filter);
TABLE_BENCH(TableView_Undo);
TABLE_BENCH(Model_Undo);

} // namespace
