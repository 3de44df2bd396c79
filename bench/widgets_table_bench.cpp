// Clipboard exchange of large blocks: DeviceTableView over DeviceTableModel
// (batched writes, selection grid, profiling) against the plain loop a
// QTableView user would write over a QStandardItemModel.
#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "core/qt/profiling.h"
#include "widgets/table/devicetableview.h"

#include "tablebench.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>


namespace {

// Together 100000 cells, the item count of each pass.
constexpr int rowCount = 10000;
constexpr int columnCount = 10;

using tablebench::ensureApplication;

// rowCount lines of columnCount fields, each field tagged with `tag`.
QString block(int tag)
{
    QString text;
    // Twelve characters per field are enough: the longest, such as "v0_9999_9", has nine, plus a
    // tab or the two characters of the line end.
    text.reserve(rowCount * columnCount * 12);
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += QStringLiteral("v%1_%2_%3").arg(tag).arg(r).arg(c);
        }
        // The last line ends this way too, so splitting the text at line ends gives 10001 pieces,
        // the last one empty.
        text += QStringLiteral("\r\n");
    }
    return text;
}

TreeItemConfigField textField(int i)
{
    TreeItemConfigField f;
    f.id = QStringLiteral("c%1").arg(i);
    f.title = f.id;
    f.type = QStringLiteral("string");
    return f;
}

// Member order matters: the model is given the description's address and the view the model's, and
// members are destroyed in reverse, so the view goes first and the description last.
struct DeviceFixture
{
    TableDescription description;
    DeviceTableModel model;
    DeviceTableView view;

    DeviceFixture()
    {
        for (int c = 0; c < columnCount; ++c)
            description.appendColumn(textField(c));
        // The description has all its columns by now, and the rows go in before the view is
        // attached, so the view takes no part in the filling.
        model.setTableDescription(&description);
        for (int r = 0; r < rowCount; ++r)
            model.table().insertRow(-1);
        view.setModel(&model);
    }

    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        // sendEvent returns only when the view has handled the key, so timing this call covers the
        // whole paste or copy, with no event loop needed.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view, &event);
    }
};

struct PlainFixture
{
    QStandardItemModel model{rowCount, columnCount};
    QTableView view;

    PlainFixture()
    {
        for (int r = 0; r < rowCount; ++r) {
            // Gives each cell an item up front, so a paste changes existing items instead of
            // creating them. The model takes ownership of the items.
            for (int c = 0; c < columnCount; ++c)
                model.setItem(r, c, new QStandardItem());
        }
        view.setModel(&model);
    }

    // The usual hand-written paste: split, then one setData per cell from
    // the current cell on.
    void paste()
    {
        // A current cell has to be set beforehand: an invalid index has row and column -1, which
        // would shift the block up and left by one.
        const QModelIndex start = view.currentIndex();
        const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        for (int r = 0; r < lines.size(); ++r) {
            if (lines.at(r).isEmpty())
                continue;
            const QStringList fields = lines.at(r).split(QLatin1Char('\t'));
            // Cells past the model's edge get an invalid index, and setData leaves the model
            // unchanged for those.
            for (int c = 0; c < fields.size(); ++c)
                model.setData(model.index(start.row() + r, start.column() + c), fields.at(c));
        }
    }

    void copy() { tablebench::copySelected(view); }
};

// The tag must be 0 or 1. Both texts are built on the first call, which the benchmarks make while
// timing is paused or before their loop.
const QString& blockText(int tag)
{
    static const QString blocks[2] = {block(0), block(1)};
    return blocks[tag];
}

void DeviceTableView_Paste10kx10(benchmark::State& state)
{
    // Has to come before the fixture, because Qt aborts when a widget is made without a
    // QApplication.
    ensureApplication();
    DeviceFixture f;
    int tag = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::clipboard()->setText(blockText(tag));
        tag = 1 - tag; // every write changes the cell
        // Drops the selection left by the pass before, so each paste starts from the top left cell
        // alone.
        f.view.selectionModel()->clear();
        f.view.setCurrentIndex(f.model.index(0, 0));
        state.ResumeTiming();
        f.press(Qt::Key_V, Qt::ControlModifier);
    }
    benchmark::DoNotOptimize(f.model.table().rowAt(rowCount - 1));
    state.SetItemsProcessed(state.iterations() * rowCount * columnCount);
}
BENCHMARK(DeviceTableView_Paste10kx10)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same writes straight into the model, one batch, no view: what the
// view itself adds to a paste is the difference to DeviceTableView_Paste.
void DeviceTableModel_SetData10kx10(benchmark::State& state)
{
    ensureApplication();
    DeviceFixture f;
    int tag = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Splitting into lines is not timed, but splitting each line into fields is, inside the
        // loop below.
        const QStringList lines = blockText(tag).split(QStringLiteral("\r\n"));
        tag = 1 - tag;
        state.ResumeTiming();
        // The batch is opened and closed through setData with an invalid index and a special role.
        // Both calls belong to each pass, so the cost of closing the batch is measured too.
        f.model.setData(QModelIndex(), QVariant(), DeviceTableRole::beginChanges);
        // Counts to rowCount and not to the number of lines, which leaves out the empty piece
        // after the last line end.
        for (int r = 0; r < rowCount; ++r) {
            const QStringList fields = lines.at(r).split(QLatin1Char('\t'));
            for (int c = 0; c < columnCount; ++c)
                f.model.setData(f.model.index(r, c), fields.at(c), DeviceTableRole::copyText);
        }
        f.model.setData(QModelIndex(), QVariant(), DeviceTableRole::endChanges);
    }
    state.SetItemsProcessed(state.iterations() * rowCount * columnCount);
}
BENCHMARK(DeviceTableModel_SetData10kx10)->Unit(benchmark::kMillisecond)->Iterations(4);

void QStandardItemModel_Paste10kx10(benchmark::State& state)
{
    ensureApplication();
    PlainFixture f;
    int tag = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::clipboard()->setText(blockText(tag));
        // Switches between the two texts, so each pass writes values that differ from those
        // already in the cells.
        tag = 1 - tag;
        f.view.setCurrentIndex(f.model.index(0, 0));
        state.ResumeTiming();
        f.paste();
    }
    state.SetItemsProcessed(state.iterations() * rowCount * columnCount);
}
BENCHMARK(QStandardItemModel_Paste10kx10)->Unit(benchmark::kMillisecond)->Iterations(4);

void DeviceTableView_CopyWholeTable(benchmark::State& state)
{
    ensureApplication();
    DeviceFixture f;
    QApplication::clipboard()->setText(blockText(0));
    f.view.setCurrentIndex(f.model.index(0, 0));
    f.press(Qt::Key_V, Qt::ControlModifier);
    // Selected once, before timing starts; the passes repeat the same copy and rely on the
    // selection staying in place.
    f.view.selectAll();
    for (auto _ : state)
        f.press(Qt::Key_C, Qt::ControlModifier);
    state.SetItemsProcessed(state.iterations() * rowCount * columnCount);
}
BENCHMARK(DeviceTableView_CopyWholeTable)->Unit(benchmark::kMillisecond)->Iterations(4);

void QStandardItemModel_CopyWholeTable(benchmark::State& state)
{
    ensureApplication();
    PlainFixture f;
    QApplication::clipboard()->setText(blockText(0));
    f.view.setCurrentIndex(f.model.index(0, 0));
    // Fills the plain model with the same text the device table gets, so both copy benchmarks
    // handle equal content.
    f.paste();
    f.view.selectAll();
    for (auto _ : state)
        f.copy();
    state.SetItemsProcessed(state.iterations() * rowCount * columnCount);
}
BENCHMARK(QStandardItemModel_CopyWholeTable)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
