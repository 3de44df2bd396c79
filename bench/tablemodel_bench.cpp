// Reading every cell of a large table the way a view paints it, and
// dropping every other run of rows in a sync: DeviceTableModel against
// QStandardItemModel with the same texts.
#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"

#include <QCoreApplication>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int rowCount = 10000;

// The id doubles as the title, and a column without an explicit type is plain text.
TreeItemConfigField field(const QString& id, const QString& type = QStringLiteral("string"))
{
    TreeItemConfigField f;
    f.id = id;
    f.title = id;
    f.type = type;
    return f;
}

// Text, number, select with options, check box, a non-primary text that
// rows inherit from their template rows, and a hex text.
struct Fixture
{
    // Stands before model, which is given its address: members are destroyed in reverse order, so
    // the description is still there while the model is torn down.
    TableDescription description;
    // Owner table of the template rows, kept as long as the model whose rows refer to them.
    DeviceTable source;
    DeviceTableModel model;
    QStandardItemModel plain;

    Fixture()
    {
        description.appendColumn(field(QStringLiteral("name")));
        description.appendColumn(field(QStringLiteral("addr"), QStringLiteral("int")));
        TreeItemConfigField mode = field(QStringLiteral("mode"), QStringLiteral("select"));
        mode.options.setOptionTitles({QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Auto")}, false);
        description.appendColumn(mode);
        description.appendColumn(field(QStringLiteral("enabled"), QStringLiteral("checkbox")));
        TreeItemConfigField note = field(QStringLiteral("note"));
        note.primary = false;
        description.appendColumn(note);
        TreeItemConfigField code = field(QStringLiteral("code"));
        code.format = QStringLiteral("hex");
        description.appendColumn(code);
        model.setTableDescription(&description);

        // Every row follows a row of an owner table, as dependent rows do.
        source.setColumns(description.columnIds());

        DeviceTable& table = model.table();
        plain.setRowCount(rowCount);
        plain.setColumnCount(description.columnCount());
        for (int r = 0; r < rowCount; ++r) {
            const DeviceTableRowPtr row = table.insertRow(-1);
            QMap<int, DataTree> cells;
            cells.insert(0, DataTree(QStringLiteral("point%1").arg(r)));
            cells.insert(1, DataTree(r));
            // Gives 0, 1 and 2 in turn, as many values as there are option titles.
            cells.insert(2, DataTree(r % 3));
            cells.insert(3, DataTree(r % 2 == 0));
            // Only every fourth row, 2,500 of the 10,000, has a note of its own. The others leave
            // column 4 unset, so reading it has to go through the template row.
            if (r % 4 == 0)
                cells.insert(4, DataTree(QStringLiteral("own note")));
            // Padded to two digits, so the text always has six hex digits: row 7 gives 0a0b07 and
            // row 123 gives 0a0b23.
            cells.insert(5, DataTree(QStringLiteral("0a0b%1").arg(r % 100, 2, 10, QLatin1Char('0'))));
            row->setValues(cells);
            const DeviceTableRowPtr templateRow = source.insertRow(-1);
            templateRow->setValue(4, DataTree(QStringLiteral("inherited note")));
            row->setTemplateRow(templateRow);
            for (int c = 0; c < description.columnCount(); ++c) {
                // The text is read back from the model, so both models show the same. This has to
                // come after the values and the template row are set, or the inherited notes would
                // be missing from the copy.
                auto* item = new QStandardItem(model.data(model.index(r, c), Qt::DisplayRole).toString());
                // The check state is a role of its own and does not come with the display text, so
                // it is set separately by the rule used for column 3 above.
                if (c == 3)
                    item->setCheckState(r % 2 == 0 ? Qt::Checked : Qt::Unchecked);
                // The standard model takes ownership of the item.
                plain.setItem(r, c, item);
            }
        }
    }
};

// Built on the first call and shared by the reading benchmarks. They call it before their timed
// loop starts, so the cost of filling both models is not measured.
Fixture& fixture()
{
    // The model's deferred reset wants an application object to time it.
    static int argc = 1;
    static char name[] = "tablemodel_bench";
    static char* argv[] = {name, nullptr};
    // Constructed before the fixture and therefore destroyed after it. The application keeps
    // references to argc and argv, which is why those are static too.
    static QCoreApplication app(argc, argv);
    static Fixture instance;
    return instance;
}

// Reads the cells row by row and asks for all roles of a cell before the next one. Making the
// index is part of the measured work, as it is for a view.
template <typename Model>
void readAll(benchmark::State& state, const Model& model, std::initializer_list<int> roles)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    for (auto _ : state) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model.index(r, c);
                for (int role : roles)
                    benchmark::DoNotOptimize(model.data(index, role));
            }
        }
    }
    // One item is one data() call: 10,000 rows of 6 columns make 60,000 per iteration for the
    // display role alone and 240,000 for the four paint roles.
    state.SetItemsProcessed(state.iterations() * rows * columns * int(roles.size()));
}

void BM_DisplayTableModel(benchmark::State& state)
{
    readAll(state, fixture().model, {Qt::DisplayRole});
}
BENCHMARK(BM_DisplayTableModel)->Unit(benchmark::kMillisecond);

void BM_DisplayStandardModel(benchmark::State& state)
{
    readAll(state, fixture().plain, {Qt::DisplayRole});
}
BENCHMARK(BM_DisplayStandardModel)->Unit(benchmark::kMillisecond);

// The roles a delegate asks for each painted cell.
const std::initializer_list<int> paintRoles = {Qt::DisplayRole, Qt::CheckStateRole, Qt::ForegroundRole,
                                               Qt::BackgroundRole};

void BM_PaintRolesTableModel(benchmark::State& state)
{
    readAll(state, fixture().model, paintRoles);
}
BENCHMARK(BM_PaintRolesTableModel)->Unit(benchmark::kMillisecond);

void BM_PaintRolesStandardModel(benchmark::State& state)
{
    readAll(state, fixture().plain, paintRoles);
}
BENCHMARK(BM_PaintRolesStandardModel)->Unit(benchmark::kMillisecond);

// A sync that keeps runs of four rows and drops the four after each, so
// rows leave in many separate runs, each with its own removal signals.
bool keptInSync(int r)
{
    // Rows 0 to 3 stay, 4 to 7 go, 8 to 11 stay. Of 10,000 rows 5,000 go in 1,250 runs; of 2,500
    // rows 1,248 go in 312 runs.
    return (r / 4) % 2 == 0;
}

void BM_SyncDropRunsTableModel(benchmark::State& state)
{
    fixture(); // the application object
    const int rows = int(state.range(0));
    // Names the rows that are to stay, each with an empty map as its value. It is the same for
    // every iteration, so it is built once outside the timing.
    DataTree wanted;
    wanted.setKind(DataTree::Map);
    for (int r = 0; r < rows; ++r) {
        if (keptInSync(r))
            wanted[QStringLiteral("v%1").arg(r)] = DataTree(DataTree::Map);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A sync leaves the model without the dropped rows, so every iteration needs a new, full
        // one; building it is kept out of the timing.
        auto model = std::make_unique<DeviceTableModel>();
        model->table().setColumns({QStringLiteral("name"), QStringLiteral("value")});
        // The key column is the one passed to syncRows, and its texts v0, v1 and so on match the
        // keys in wanted.
        model->table().setKeyColumns({QStringLiteral("name")});
        for (int r = 0; r < rows; ++r)
            model->table().insertRow(-1)->setValue(0, DataTree(QStringLiteral("v%1").arg(r)));
        state.ResumeTiming();
        model->syncRows(wanted, QStringLiteral("name"));
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        // Destroyed while the timer is paused, so freeing the rows that remain is not counted. The
        // timer must run again before the iteration ends.
        model.reset();
        state.ResumeTiming();
    }
    // Counts the rows the model started with, kept and dropped alike, as the standard model's
    // benchmark does.
    state.SetItemsProcessed(state.iterations() * rows);
}
// Four times the rows: a cost that grows in line with them gives about the same item rate for both
// sizes, a steeper one a lower rate at 10,000.
BENCHMARK(BM_SyncDropRunsTableModel)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SyncDropRunsStandardModel(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<QStandardItemModel>(rows, 2);
        for (int r = 0; r < rows; ++r)
            model->setItem(r, 0, new QStandardItem(QStringLiteral("v%1").arg(r)));
        state.ResumeTiming();
        // Goes from the end to the start, so a removal shifts only rows already dealt with, and
        // the rows ahead keep the numbers that keptInSync judges. Both branches lower last
        // themselves.
        for (int last = rows - 1; last >= 0;) {
            if (keptInSync(last)) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !keptInSync(first - 1))
                --first;
            // Removes a whole run in one call: with 10,000 rows the first covers 9996 to 9999, and
            // the search goes on at 9995.
            model->removeRows(first, last - first + 1);
            last = first - 1;
        }
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SyncDropRunsStandardModel)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
